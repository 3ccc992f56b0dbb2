// G-buffer fill: world-space position and normal of each vertex, the
// camera-space normal and the texture coordinates of the material images.
//   wsPosition = ObjectToWorld * p,  wsNormal = mat3(ObjectToWorldNormal) * n
// (the normal matrix keeps normals square to scaled surfaces)
//   csNormal = mat3(WorldToCamera) * wsNormal,  uv = texCoord
attribute vec3 vertex;
attribute vec3 normal;
attribute vec2 texCoord;
uniform mat4 g3d_ObjectToScreenMatrix;
uniform mat4 g3d_ObjectToWorldMatrix;
uniform mat4 g3d_ObjectToWorldNormalMatrix;
uniform mat4 g3d_WorldToCameraMatrix;
varying vec3 wsPosition;
varying vec3 wsNormal;
varying vec3 csNormal;
varying vec2 uv;

void main() {
    wsPosition = (g3d_ObjectToWorldMatrix * vec4(vertex, 1.0)).xyz;
    wsNormal = mat3(g3d_ObjectToWorldNormalMatrix) * normal;
    csNormal = mat3(g3d_WorldToCameraMatrix) * wsNormal;
    uv = texCoord;
    gl_Position = g3d_ObjectToScreenMatrix * vec4(vertex, 1.0);
}
