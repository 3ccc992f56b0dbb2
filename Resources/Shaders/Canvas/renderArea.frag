// Composites the tiles of one batch side by side, tile k in the k-th
// TILE_SIZE wide column of the target: for each, the chunk's slices of that
// tile, bottom entry first, over the background (or, for a later chunk of a
// tall layer stack, over the previous chunk's result in backdropTexture),
// with the same integer arithmetic as the CPU compositing so both give the
// same bytes.
//
// Macros: DRAWLAYER_MODE, BACKGROUND_COLOR, EXTERIOR_COLOR, TILE_SIZE,
// CANVAS_SIZE, PREV_COLORIZATION, NEXT_COLORIZATION, LIGHT_BOX_DESATURATE,
// LIGHT_BOX_OPACITY; HAS_BACKDROP; ENTRY_COUNT and ENTRY_0 ... ENTRY_15, the
// chunk's entries from the bottom up, each its blend mode + 256 x its type.
// Blend mode and type are compile-time constants so that every entry runs
// only its own blend code: a mode read per pixel makes a software renderer
// run every mode's code for every pixel.

uniform sampler2DArray tileTextures;
uniform sampler2DArray drawingTileTextures;
uniform sampler2D backdropTexture;
// Canvas pixel of each batch tile's corner, and each entry's opacity (from
// the bottom up, as the ENTRY_ macros).
uniform ivec2 tilePos[8];
uniform float entryOpacity[16];
uniform float drawingOpacity;

out vec4 fragColor;

const uint kFullAlpha16 = 65280u;
const uint kFullOpacity16 = 65535u;

// Conversions go through int: every value converted here is far below
// 2^31, and a software renderer has no vector conversion between float and
// unsigned int, only a slow emulation of one.
float toFloat(uint v) {
    return float(int(v));
}

uint toUint(float v) {
    return uint(int(v));
}

// c is a texel of an 8-bit normalised texture, so within 0 to 1.
uvec4 toBytes(vec4 c) {
    return uvec4(ivec4(c * 255.0 + 0.5));
}

// n / d for d > 0, given fn, n as a float: exact while the quotient stays
// below 100000, some value of at least 100000 above that (every caller
// clamps at 65535). A float estimate corrected by its remainder, since an
// integer divide is not vectorised on a software renderer; inverse is
// 1 / d, shared by divisions by the same d.
uint quotient(uint n, float fn, uint d, float inverse) {
    uint q = toUint(min(fn * inverse, 100000.0));
    int r = int(n - q * d);
    return r < 0 ? q - 1u : (r >= int(d) ? q + 1u : q);
}

// n = high x 65536.
uint quotient65536(uint high, uint d) {
    return quotient(high * 65536u, toFloat(high) * 65536.0, d, 1.0 / toFloat(d));
}

uint colorburn16(uint a, uint b) {
    if (b == 0u)
        return 0u;
    uint q = quotient65536(65535u - a, b);
    return q <= 65535u ? 65535u - q : 0u;
}

uint vividLight16(uint a, uint b) {
    if (b <= 32767u)
        return colorburn16(a, 2u * b);
    return min(65535u, quotient65536(a, 131071u - 2u * b));
}

// The 16-bit channel functions of the layer blend modes; a is the backdrop.
uint blendChannel(int mode, uint a, uint b) {
    switch (mode) {
    case 1: return min(a, b);
    case 2: return (a * b) >> 16;
    case 3: return colorburn16(a, b);
    case 4: return a + b >= 65535u ? a + b - 65535u : 0u;
    case 5: return max(a, b);
    case 6: return (4294967295u - (65535u - a) * (65535u - b)) >> 16;
    case 7: return b == 65535u ? 65535u : min(65535u, quotient65536(a, 65535u - b));
    case 8:
        if (a <= 32767u)
            return (a * b * 2u) >> 16;
        return (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16;
    case 9:
        if (b <= 32767u)
            return (a * (b + 32768u)) >> 16;
        return 65535u - (((98303u - b) * (65535u - a)) >> 16);
    case 10:
        if (b <= 32767u)
            return (a * b * 2u) >> 16;
        return (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16;
    case 11: return vividLight16(a, b);
    case 12:
        if (b <= 32767u)
            return a + 2u * b >= 65535u ? a + 2u * b - 65535u : 0u;
        return min(65535u, a + 2u * b - 65536u);
    case 13:
        if (b <= 32767u)
            return min(a, 2u * b);
        return max(a, 2u * b - 65536u);
    case 14:
        if (b == 0u)
            return 0u;
        return vividLight16(a, b) > 32767u ? 65535u : 0u;
    case 15: return a > b ? a - b : b - a;
    case 16: return a + b - 2u * ((a * b) >> 16);
    case 17: return a >= b ? a - b : 0u;
    }
    return b;
}

// Source-over of one pixel; the blend mode picks the colour the source brings.
uvec4 alphaComp(uvec4 dst, uvec4 src, uint opacity16, int mode) {
    opacity16 = min(opacity16, kFullOpacity16);
    uint as = (src.a * 256u * opacity16) / kFullOpacity16;
    if (dst.a == 0u)
        return uvec4(src.rgb, as >= 65536u ? 255u : (as >> 8));
    uint ab = (dst.a * 256u * (kFullAlpha16 - as)) / kFullAlpha16;
    uint ao = as + ab;
    if (ao == 0u)
        return uvec4(dst.rgb, 0u);
    float inverse = 1.0 / toFloat(ao);
    uvec4 result;
    for (int c = 0; c < 3; ++c) {
        uint d = dst[c] * 256u;
        uint s = src[c] * 256u;
        uint blended = mode == 0 ? s : blendChannel(mode, d, s);
        float estimate = toFloat(blended) * toFloat(as) + toFloat(d) * toFloat(ab);
        result[c] = (quotient(blended * as + d * ab, estimate, ao, inverse) >> 8) & 255u;
    }
    result.a = ao >= 65536u ? 255u : (ao >> 8);
    return result;
}

uvec4 composite(uvec4 dst, uvec4 src, float opacity, int mode) {
    if (src.a == 0u || !(opacity > 0.0) || mode > 17)
        return dst;
    opacity = min(opacity, 1.0);
    if (mode == 0 && opacity == 1.0 && (dst.a == 0u || src.a == 255u))
        return src;
    return alphaComp(dst, src, toUint(65535.0 * opacity), mode);
}

// The source put behind the existing pixel.
uvec4 compositeBehind(uvec4 dst, uvec4 src, float opacity) {
    if (src.a == 0u)
        return dst;
    float d = toFloat(dst.a) / 255.0;
    float e = (1.0 - d) * ((toFloat(src.a) / 255.0) * opacity);
    float total = d + e;
    if (!(total > 0.0))
        return dst;
    uvec3 rgb = uvec3(ivec3((vec3(ivec3(src.rgb)) * e + vec3(ivec3(dst.rgb)) * d) / total));
    return uvec4(rgb, toUint(min(total * 255.0, 255.0)));
}

// Entry i of the chunk (from the bottom) of batch tile k over dst; code is
// a constant, so only this entry's blend and type code is compiled in.
uvec4 compositeEntry(uvec4 dst, ivec2 p, int k, int i, int code) {
    int mode = code & 255;
    int type = code >> 8;
    int slot = k * ENTRY_COUNT + (ENTRY_COUNT - 1 - i);
    float opacity = entryOpacity[i];
    uvec4 src = toBytes(texelFetch(tileTextures, ivec3(p, slot), 0));
#if DRAWLAYER_MODE != 0 && DRAWLAYER_MODE != 4
    if (type == 1) {
        uvec4 drawing = toBytes(texelFetch(drawingTileTextures, ivec3(p, k), 0));
#if DRAWLAYER_MODE == 1
        src = composite(src, drawing, drawingOpacity, 0);
#elif DRAWLAYER_MODE == 2
        src = compositeBehind(src, drawing, drawingOpacity);
#else
        float keep = 1.0 - (toFloat(drawing.a) / 255.0) * clamp(drawingOpacity, 0.0, 1.0);
        src.a = toUint(toFloat(src.a) * keep);
#endif
    }
#endif
    if (type == 2 || type == 3) {
        vec4 tint = type == 2 ? PREV_COLORIZATION : NEXT_COLORIZATION;
        src.rgb = uvec3(ivec3(floor(mix(vec3(ivec3(src.rgb)), tint.rgb * 255.0, tint.a) + 0.5)));
    } else if (type == 4) {
        vec3 rgb = vec3(ivec3(src.rgb));
        float luminance = dot(rgb, vec3(0.299, 0.587, 0.114));
        src.rgb = uvec3(ivec3(floor(mix(rgb, vec3(luminance), LIGHT_BOX_DESATURATE) + 0.5)));
        opacity *= LIGHT_BOX_OPACITY;
    }
    return composite(dst, src, opacity, mode);
}

void main() {
    ivec2 f = ivec2(gl_FragCoord.xy);
    int k = f.x / TILE_SIZE;
    ivec2 p = ivec2(f.x - k * TILE_SIZE, f.y);
    ivec2 c = tilePos[k] + p;
    if (c.x < 0 || c.y < 0 || c.x >= CANVAS_SIZE.x || c.y >= CANVAS_SIZE.y) {
        fragColor = EXTERIOR_COLOR;
        return;
    }
#if HAS_BACKDROP
    uvec4 dst = toBytes(texelFetch(backdropTexture, f, 0));
#else
    uvec4 dst = uvec4(toBytes(vec4(BACKGROUND_COLOR.rgb, 1.0)).rgb, 255u);
#endif

#if ENTRY_COUNT > 0
    dst = compositeEntry(dst, p, k, 0, ENTRY_0);
#endif
#if ENTRY_COUNT > 1
    dst = compositeEntry(dst, p, k, 1, ENTRY_1);
#endif
#if ENTRY_COUNT > 2
    dst = compositeEntry(dst, p, k, 2, ENTRY_2);
#endif
#if ENTRY_COUNT > 3
    dst = compositeEntry(dst, p, k, 3, ENTRY_3);
#endif
#if ENTRY_COUNT > 4
    dst = compositeEntry(dst, p, k, 4, ENTRY_4);
#endif
#if ENTRY_COUNT > 5
    dst = compositeEntry(dst, p, k, 5, ENTRY_5);
#endif
#if ENTRY_COUNT > 6
    dst = compositeEntry(dst, p, k, 6, ENTRY_6);
#endif
#if ENTRY_COUNT > 7
    dst = compositeEntry(dst, p, k, 7, ENTRY_7);
#endif
#if ENTRY_COUNT > 8
    dst = compositeEntry(dst, p, k, 8, ENTRY_8);
#endif
#if ENTRY_COUNT > 9
    dst = compositeEntry(dst, p, k, 9, ENTRY_9);
#endif
#if ENTRY_COUNT > 10
    dst = compositeEntry(dst, p, k, 10, ENTRY_10);
#endif
#if ENTRY_COUNT > 11
    dst = compositeEntry(dst, p, k, 11, ENTRY_11);
#endif
#if ENTRY_COUNT > 12
    dst = compositeEntry(dst, p, k, 12, ENTRY_12);
#endif
#if ENTRY_COUNT > 13
    dst = compositeEntry(dst, p, k, 13, ENTRY_13);
#endif
#if ENTRY_COUNT > 14
    dst = compositeEntry(dst, p, k, 14, ENTRY_14);
#endif
#if ENTRY_COUNT > 15
    dst = compositeEntry(dst, p, k, 15, ENTRY_15);
#endif
    fragColor = vec4(ivec4(dst)) / 255.0;
}
