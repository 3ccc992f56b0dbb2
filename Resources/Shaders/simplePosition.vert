// The magic transform's position pass: the world position of the surface.
attribute vec3 positions;
uniform mat4 g3d_ObjectToScreenMatrix;
uniform mat4 modelMat;
varying vec3 worldPosition;

void main() {
    worldPosition = (modelMat * vec4(positions, 1.0)).xyz;
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
}
