// The depth copy: a quad in the device's 2-D space.
attribute vec3 positions;
#if HAS_TEXTURE
attribute vec2 texCoords;
varying vec2 uv;
#endif
uniform mat4 g3d_ObjectToScreenMatrix;

void main() {
#if HAS_TEXTURE
    uv = texCoords;
#endif
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
}
