// Writes the scene's depth into the bound target's depth buffer:
// gl_FragDepth = depth texel; the colour buffer is masked off by the caller.
#if HAS_TEXTURE
uniform sampler2D textureMap;
varying vec2 uv;
#endif

void main() {
#if HAS_TEXTURE
    gl_FragDepth = texture2D(textureMap, uv).r;
#else
    gl_FragDepth = 1.0;
#endif
    gl_FragColor = vec4(0.0);
}
