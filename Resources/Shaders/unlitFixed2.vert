// Manipulator handles drawn in immediate mode: the fixed-function matrices
// and colour, as G3D::Draw loads them.
void main() {
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
