// colour = color (times the texture with HAS_TEXTURE).
uniform vec4 color;
#if HAS_TEXTURE
uniform sampler2D textureMap;
varying vec2 uv;
#endif

void main() {
#if HAS_TEXTURE
    gl_FragColor = texture2D(textureMap, uv) * color;
#else
    gl_FragColor = color;
#endif
}
