// colour = color * (ambientColor + lightColor * max(0, N . L)), L = (0, 0, 1)
// in camera space; alpha 1.
uniform vec3 color;
uniform vec3 lightColor;
uniform vec3 ambientColor;
varying vec3 cameraNormal;

void main() {
    float nDotL = max(0.0, normalize(cameraNormal).z);
    gl_FragColor = vec4(color * (ambientColor + lightColor * nDotL), 1.0);
}
