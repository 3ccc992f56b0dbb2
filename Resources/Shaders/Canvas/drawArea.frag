// A tile texture; zoomed far in, its pixels stay sharp squares. The tiles
// of the last row and column reach past the page: nothing of them is drawn
// outside it.
uniform sampler2D textureMap;
uniform vec2 pageSize;
in vec2 uv;
in vec2 canvasPosition;
out vec4 fragColor;

void main() {
    if (canvasPosition.x < 0.0 || canvasPosition.y < 0.0 || canvasPosition.x >= pageSize.x ||
        canvasPosition.y >= pageSize.y)
        discard;
#if NEAREST_NEIGHBOUR
    ivec2 size = textureSize(textureMap, 0);
    ivec2 texel = clamp(ivec2(floor(uv * vec2(size))), ivec2(0), size - 1);
    fragColor = texelFetch(textureMap, texel, 0);
#else
    fragColor = texture(textureMap, uv);
#endif
}
