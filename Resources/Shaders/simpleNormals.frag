// Alpha 1 marks a drawn normal (0.5 would tell the reader to ignore it).
varying vec3 worldNormal;

void main() {
    gl_FragColor = vec4(normalize(worldNormal), 1.0);
}
