// The magic transform's normal pass: the world normal of the surface.
attribute vec3 positions;
attribute vec3 normals;
uniform mat4 g3d_ObjectToScreenMatrix;
// The surface's normal matrix (Matrix4::normalMatrix).
uniform mat4 modelNormalMat;
varying vec3 worldNormal;

void main() {
    worldNormal = mat3(modelNormalMat) * normals;
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
}
