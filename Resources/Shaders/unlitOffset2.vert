// Unlit overlay geometry pulled towards the eye so that it wins the depth
// test against the surface it outlines:
//   clip = g3d_ObjectToScreenMatrix * p;  clip.z -= depthOffset * clip.w
// with depthOffset 0.0005 of the normalised depth range unless set.
attribute vec3 positions;
#if HAS_TEXTURE
attribute vec2 texCoords;
varying vec2 uv;
#endif
uniform mat4 g3d_ObjectToScreenMatrix;
uniform float depthOffset;

void main() {
#if HAS_TEXTURE
    uv = texCoords;
#endif
    vec4 clip = g3d_ObjectToScreenMatrix * vec4(positions, 1.0);
    float offset = depthOffset > 0.0 ? depthOffset : 0.0005;
    clip.z -= offset * clip.w;
    gl_Position = clip;
}
