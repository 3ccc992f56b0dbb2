// The vertex colour tinted by "color".
uniform vec4 color;

void main() {
    gl_FragColor = gl_Color * color;
}
