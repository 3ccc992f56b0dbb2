// Marquee outline: positions in the device's current space.
//   gl_Position = g3d_ObjectToScreenMatrix * p
attribute vec3 positions;
#if HAS_TEXTURE
attribute vec2 texCoords;
#endif
uniform mat4 g3d_ObjectToScreenMatrix;

void main() {
    gl_Position = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
}
