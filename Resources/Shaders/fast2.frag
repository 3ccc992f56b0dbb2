// colour = color * (ambientColor + lightColor * |N . L|), L towards the eye
// in camera space; alpha 1.
uniform vec3 color;
uniform vec3 lightColor;
uniform vec3 ambientColor;
varying vec3 cameraNormal;
varying vec3 toEye;

void main() {
    float nDotL = abs(dot(normalize(cameraNormal), normalize(toEye)));
    gl_FragColor = vec4(color * (ambientColor + lightColor * nDotL), 1.0);
}
