// One tile quad, placed at its canvas position; the object-to-world matrix
// takes canvas space to the view.
in vec2 positions;
in vec2 texCoords;
uniform vec2 offset;
uniform mat4 g3d_ObjectToScreenMatrix;
out vec2 uv;
out vec2 canvasPosition;

void main() {
    uv = texCoords;
    canvasPosition = positions + offset;
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions + offset, 0.0, 1.0);
}
