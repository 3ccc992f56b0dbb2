// Fast stage shading, one headlight along the view:
//   colour = color * (ambientColor + lightColor * max(0, N . L))
// N is the vertex normal turned into camera space; L is the camera's +z
// axis (from the surface towards the eye, parallel to the view axis), so a
// face square to the view gets the full light everywhere on it.
attribute vec3 vertex;
attribute vec3 normal;
uniform mat4 g3d_ObjectToScreenMatrix;
uniform mat4 g3d_ObjectToWorldNormalMatrix;
uniform mat4 g3d_WorldToCameraMatrix;
varying vec3 cameraNormal;

void main() {
    cameraNormal = mat3(g3d_WorldToCameraMatrix) * (mat3(g3d_ObjectToWorldNormalMatrix) * normal);
    gl_Position = g3d_ObjectToScreenMatrix * vec4(vertex, 1.0);
}
