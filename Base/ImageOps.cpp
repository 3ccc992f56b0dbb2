#include "Base/ImageOps.h"
#include "Base/VectorClones.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace ImageOps {

namespace {

bool supportedChannels(int channels) { return channels == 1 || channels == 3 || channels == 4; }

// The source taps of one destination pixel along one axis, weights summing to 1.
struct Taps {
    std::vector<int> index;
    std::vector<float> weight;
};

// Tent filter around the destination pixel's centre mapped into the source.
// filterScale 1 is plain linear interpolation; below 1 the tent is widened
// by 1 / filterScale source pixels. Taps beyond the border are folded onto
// the border pixel (replication).
std::vector<Taps> makeTaps(int srcCount, int dstCount, bool antialias) {
    std::vector<Taps> taps(static_cast<size_t>(dstCount));
    const float scale = static_cast<float>(dstCount) / static_cast<float>(srcCount);
    const float filterScale = antialias ? std::min(scale, 1.0f) : 1.0f;
    const float radius = 1.0f / filterScale;
    for (int i = 0; i < dstCount; ++i) {
        const float centre = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
        const int first = static_cast<int>(std::floor(centre - radius));
        const int last = static_cast<int>(std::ceil(centre + radius));
        Taps& t = taps[static_cast<size_t>(i)];
        float sum = 0.0f;
        for (int j = first; j <= last; ++j) {
            const float w = 1.0f - std::fabs(static_cast<float>(j) - centre) * filterScale;
            if (w <= 0.0f)
                continue;
            const int clamped = std::clamp(j, 0, srcCount - 1);
            if (!t.index.empty() && t.index.back() == clamped) {
                t.weight.back() += w;
            } else {
                t.index.push_back(clamped);
                t.weight.push_back(w);
            }
            sum += w;
        }
        for (float& w : t.weight)
            w /= sum;
    }
    return taps;
}

G3D::uint8 toByte(float v) {
    const float r = v + 0.5f;
    if (r <= 0.0f)
        return 0;
    if (r >= 255.0f)
        return 255;
    return static_cast<G3D::uint8>(r);
}

// The horizontal pass of one source row into floats, for C channels known at
// compile time so that the channels of a pixel accumulate side by side.
template <size_t C>
void resizeRow(const G3D::uint8* s, float* r, const std::vector<Taps>& across) {
    for (size_t x = 0; x < across.size(); ++x) {
        const Taps& t = across[x];
        float acc[C] = {};
        for (size_t n = 0; n < t.index.size(); ++n) {
            const G3D::uint8* p = s + static_cast<size_t>(t.index[n]) * C;
            const float w = t.weight[n];
            for (size_t k = 0; k < C; ++k)
                acc[k] += w * static_cast<float>(p[k]);
        }
        for (size_t k = 0; k < C; ++k)
            r[x * C + k] = acc[k];
    }
}

bool resizeSeparable(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst,
                     size_t dstStep, int dstWidth, int dstHeight, int channels, bool antialias) {
    if (!supportedChannels(channels) || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return false;
    const std::vector<Taps> across = makeTaps(srcWidth, dstWidth, antialias);
    const std::vector<Taps> down = makeTaps(srcHeight, dstHeight, antialias);
    const size_t rowFloats = static_cast<size_t>(dstWidth) * static_cast<size_t>(channels);

    // Horizontal pass over every source row.
    std::vector<float> rows(rowFloats * static_cast<size_t>(srcHeight));
    for (int y = 0; y < srcHeight; ++y) {
        const G3D::uint8* s = src + static_cast<size_t>(y) * srcStep;
        float* r = rows.data() + static_cast<size_t>(y) * rowFloats;
        if (channels == 1)
            resizeRow<1>(s, r, across);
        else if (channels == 3)
            resizeRow<3>(s, r, across);
        else
            resizeRow<4>(s, r, across);
    }

    // Vertical pass: whole rows weighted and summed, then rounded.
    std::vector<float> sum(rowFloats);
    for (int y = 0; y < dstHeight; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t n = 0; n < t.index.size(); ++n) {
            const float* r = rows.data() + static_cast<size_t>(t.index[n]) * rowFloats;
            const float w = t.weight[n];
            for (size_t i = 0; i < rowFloats; ++i)
                sum[i] += w * r[i];
        }
        G3D::uint8* d = dst + static_cast<size_t>(y) * dstStep;
        for (size_t i = 0; i < rowFloats; ++i)
            d[i] = toByte(sum[i]);
    }
    return true;
}

} // namespace

bool copy(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height, int channels) {
    if (!supportedChannels(channels))
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * dstStep, src + static_cast<size_t>(y) * srcStep, rowBytes);
    return true;
}

bool copyChannel4To1(const G3D::uint8* src, size_t srcStep, int channel, G3D::uint8* dst, size_t dstStep, int width,
                     int height) {
    if (channel < 0 || channel > 3)
        return false;
    for (int y = 0; y < height; ++y) {
        const G3D::uint8* s = src + static_cast<size_t>(y) * srcStep + channel;
        G3D::uint8* d = dst + static_cast<size_t>(y) * dstStep;
        for (int x = 0; x < width; ++x)
            d[x] = s[static_cast<size_t>(x) * 4];
    }
    return true;
}

bool mirror(G3D::uint8* data, size_t step, int width, int height, int channels, MirrorAxis axis) {
    if (!supportedChannels(channels))
        return false;
    if (width <= 0 || height <= 0)
        return true;
    const size_t c = static_cast<size_t>(channels);
    const size_t rowBytes = static_cast<size_t>(width) * c;
    if (axis == MirrorAxis::Horizontal) {
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(data + static_cast<size_t>(top) * step, data + static_cast<size_t>(top) * step + rowBytes,
                             data + static_cast<size_t>(bottom) * step);
    } else {
        for (int y = 0; y < height; ++y) {
            G3D::uint8* row = data + static_cast<size_t>(y) * step;
            for (size_t left = 0, right = static_cast<size_t>(width) - 1; left < right; ++left, --right)
                std::swap_ranges(row + left * c, row + left * c + c, row + right * c);
        }
    }
    return true;
}

bool swapChannels(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height,
                  int channels, const int* order) {
    if (channels != 3 && channels != 4)
        return false;
    for (int k = 0; k < channels; ++k)
        if (order[k] < 0 || order[k] >= channels)
            return false;
    const size_t c = static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) {
        const G3D::uint8* s = src + static_cast<size_t>(y) * srcStep;
        G3D::uint8* d = dst + static_cast<size_t>(y) * dstStep;
        for (int x = 0; x < width; ++x) {
            const G3D::uint8* sp = s + static_cast<size_t>(x) * c;
            G3D::uint8* dp = d + static_cast<size_t>(x) * c;
            // Through a copy so that src == dst works too.
            G3D::uint8 pixel[4];
            std::memcpy(pixel, sp, c);
            for (size_t k = 0; k < c; ++k)
                dp[k] = pixel[order[k]];
        }
    }
    return true;
}

void greyToRgba(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height,
                G3D::uint8 alpha) {
    for (int y = 0; y < height; ++y) {
        const G3D::uint8* s = src + static_cast<size_t>(y) * srcStep;
        G3D::uint8* d = dst + static_cast<size_t>(y) * dstStep;
        for (int x = 0; x < width; ++x) {
            d[4 * x + 0] = s[x];
            d[4 * x + 1] = s[x];
            d[4 * x + 2] = s[x];
            d[4 * x + 3] = alpha;
        }
    }
}

bool set(const G3D::uint8* value, G3D::uint8* dst, size_t dstStep, int width, int height, int channels) {
    if (!supportedChannels(channels))
        return false;
    const size_t c = static_cast<size_t>(channels);
    for (int y = 0; y < height; ++y) {
        G3D::uint8* d = dst + static_cast<size_t>(y) * dstStep;
        for (int x = 0; x < width; ++x)
            for (size_t k = 0; k < c; ++k)
                d[static_cast<size_t>(x) * c + k] = value[k];
    }
    return true;
}

bool resizeLinear(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst, size_t dstStep,
                  int dstWidth, int dstHeight, int channels) {
    return resizeSeparable(src, srcStep, srcWidth, srcHeight, dst, dstStep, dstWidth, dstHeight, channels, false);
}

bool resizeAntialiased(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst,
                       size_t dstStep, int dstWidth, int dstHeight, int channels) {
    return resizeSeparable(src, srcStep, srcWidth, srcHeight, dst, dstStep, dstWidth, dstHeight, channels, true);
}

void affineBound(int srcWidth, int srcHeight, const double coeffs[2][3], double bound[2][2]) {
    const double corners[4][2] = {
        {0.0, 0.0}, {double(srcWidth), 0.0}, {0.0, double(srcHeight)}, {double(srcWidth), double(srcHeight)}};
    for (int i = 0; i < 4; ++i) {
        const double x = coeffs[0][0] * corners[i][0] + coeffs[0][1] * corners[i][1] + coeffs[0][2];
        const double y = coeffs[1][0] * corners[i][0] + coeffs[1][1] * corners[i][1] + coeffs[1][2];
        if (i == 0) {
            bound[0][0] = bound[1][0] = x;
            bound[0][1] = bound[1][1] = y;
            continue;
        }
        bound[0][0] = std::min(bound[0][0], x);
        bound[0][1] = std::min(bound[0][1], y);
        bound[1][0] = std::max(bound[1][0], x);
        bound[1][1] = std::max(bound[1][1], y);
    }
}

namespace {

// The first and second of two bytes read together as one 16-bit word.
constexpr int pairFirst(uint16_t pair) { return std::endian::native == std::endian::little ? pair & 255 : pair >> 8; }
constexpr int pairSecond(uint16_t pair) { return std::endian::native == std::endian::little ? pair >> 8 : pair & 255; }

// Beyond this the fixed-point source coordinates of the warp would overflow.
constexpr int kMaxWarpSide = 1 << 22;

} // namespace

bool warpAffineLinear1(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst,
                       size_t dstStep, int dstWidth, int dstHeight, const double coeffs[2][3]) {
    if (!dst || dstHeight <= 0)
        return false;
    AffineLinearWarp1 warp;
    if (!warp.init(src, srcStep, srcWidth, srcHeight, dstWidth, coeffs))
        return false;
    for (int v = 0; v < dstHeight; ++v)
        warp.sampleRow(v, 0, dstWidth, dst + size_t(v) * dstStep);
    return true;
}

void padReplicated1(const G3D::uint8* src, size_t srcStep, int width, int height, std::vector<G3D::uint8>& dst) {
    if (!src || width <= 0 || height <= 0) {
        dst.clear();
        return;
    }
    const size_t step = size_t(width) + 2;
    dst.resize(step * (size_t(height) + 2));
    for (int y = -1; y <= height; ++y) {
        const G3D::uint8* s = src + size_t(std::clamp(y, 0, height - 1)) * srcStep;
        G3D::uint8* d = dst.data() + size_t(y + 1) * step;
        d[0] = s[0];
        std::memcpy(d + 1, s, size_t(width));
        d[step - 1] = s[width - 1];
    }
}

void neighbourQuads1(const G3D::uint8* src, size_t srcStep, int width, int height, std::vector<G3D::uint32>& dst) {
    if (!src || width <= 0 || height <= 0) {
        dst.clear();
        return;
    }
    const size_t step = size_t(width) + 2;
    dst.resize(step * (size_t(height) + 2));
    auto word = [](G3D::uint32 a, G3D::uint32 b, G3D::uint32 c, G3D::uint32 d) {
        return a | (b << 8) | (c << 16) | (d << 24);
    };
    // Padded row y is source row y - 1 held to the image, and so is padded
    // column x; the last words repeat the padding.
    for (int y = 0; y < height + 2; ++y) {
        const G3D::uint8* top = src + size_t(std::clamp(y - 1, 0, height - 1)) * srcStep;
        const G3D::uint8* bottom = src + size_t(std::clamp(y, 0, height - 1)) * srcStep;
        G3D::uint32* d = dst.data() + size_t(y) * step;
        d[0] = word(top[0], top[0], bottom[0], bottom[0]);
        for (int x = 1; x < width; ++x)
            d[x] = word(top[x - 1], top[x], bottom[x - 1], bottom[x]);
        const int last = width - 1;
        d[width] = d[width + 1] = word(top[last], top[last], bottom[last], bottom[last]);
    }
}

bool AffineLinearWarp1::init(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, int dstWidth,
                             const double coeffs[2][3], const G3D::uint8* padded, const G3D::uint32* quads) {
    m_src = nullptr;
    m_padded = nullptr;
    m_quads = nullptr;
    if (!src || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || srcWidth > kMaxWarpSide || srcHeight > kMaxWarpSide)
        return false;
    const double det = coeffs[0][0] * coeffs[1][1] - coeffs[0][1] * coeffs[1][0];
    if (!std::isfinite(det) || det == 0.0 || !std::isfinite(coeffs[0][2]) || !std::isfinite(coeffs[1][2]))
        return false;
    // The inverse carries each destination centre back into the source.
    m_i00 = coeffs[1][1] / det;
    m_i01 = -coeffs[0][1] / det;
    m_i10 = -coeffs[1][0] / det;
    m_i11 = coeffs[0][0] / det;
    m_tx = coeffs[0][2];
    m_ty = coeffs[1][2];
    m_inverseSxu = float(m_i00) != 0.0f ? 1.0f / float(m_i00) : 0.0f;
    m_inverseSyu = float(m_i10) != 0.0f ? 1.0f / float(m_i10) : 0.0f;
    m_smallSource = uint64_t(srcStep) * uint64_t(srcHeight) <= uint64_t(INT_MAX) &&
                    (uint64_t(srcWidth) + 2) * (uint64_t(srcHeight) + 2) <= uint64_t(INT_MAX);
    if (padded && m_smallSource)
        m_padded = padded + size_t(srcWidth) + 3;
    if (quads && m_smallSource)
        m_quads = quads + size_t(srcWidth) + 3;
    m_src = src;
    m_srcStep = srcStep;
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_dstWidth = dstWidth;
    return true;
}

QUARVEL_WIDE_VECTOR_CLONES AffineLinearWarp1::Run AffineLinearWarp1::sampleRow(int v, int firstColumn, int count,
                                                                               G3D::uint8* out) const {
    if (!m_src || count <= 0)
        return Run();
    // Source coordinates of this row: base + slope x u.
    const RowOrigin origin = rowOrigin(v);
    const float bx = origin.x, sxu = origin.xStep;
    const float by = origin.y, syu = origin.yStep;
    const float w = float(m_srcWidth);
    const float h = float(m_srcHeight);
    const int lo = std::max(firstColumn, 0);
    const int hi = int(std::min<long long>((long long)firstColumn + count, m_dstWidth));
    if (lo >= hi)
        return Run();
    // Each source coordinate runs monotonically along the row (so does its
    // float evaluation), so the columns where it lies inside its limit are
    // one run, and so are those where both do. Where the coordinate crosses
    // each limit gives a guess at each end, held to the span; a test of the
    // coordinate itself then moves each end to the exact column, a step or
    // two unless the run misses the span, where the walk stops at its edge.
    int first = lo;
    int last = hi;
    // The first column in the span from which rises holds (it holds from
    // some column on, or from none: hi), starting from guess.
    auto rising = [&](auto rises, float guess) QUARVEL_ALWAYS_INLINE {
        int u = guess >= float(lo) ? (guess <= float(hi) ? int(guess) : hi) : lo;
        while (u > lo && rises(u - 1))
            --u;
        while (u < hi && !rises(u))
            ++u;
        return u;
    };
    auto narrow = [&](float base, float slope, float inverse, float limit) QUARVEL_ALWAYS_INLINE {
        auto notBelow = [&](int u) QUARVEL_ALWAYS_INLINE { return base + slope * float(u) >= 0.0f; };
        auto below = [&](int u) QUARVEL_ALWAYS_INLINE { return base + slope * float(u) < limit; };
        if (slope == 0.0f) {
            // NaN fails too and leaves nothing.
            if (!(notBelow(lo) && below(lo)))
                last = first;
            return;
        }
        const float atZero = (0.0f - base) * inverse;
        const float atLimit = (limit - base) * inverse;
        if (slope > 0.0f) {
            first = std::max(first, rising(notBelow, atZero));
            last = std::min(last, rising([&](int u) QUARVEL_ALWAYS_INLINE { return !below(u); }, atLimit));
        } else {
            first = std::max(first, rising(below, atLimit));
            last = std::min(last, rising([&](int u) QUARVEL_ALWAYS_INLINE { return !notBelow(u); }, atZero));
        }
    };
    narrow(bx, sxu, m_inverseSxu, w);
    narrow(by, syu, m_inverseSyu, h);
    last = std::max(last, first);

    const G3D::uint8* src = m_src;
    const int maxX = m_srcWidth - 1;
    const int maxY = m_srcHeight - 1;
    G3D::uint8* row = out + (first - firstColumn);
    // Blend between source centres, which sit half a pixel in, with weights
    // in 1/256 steps: (s + 0.5) x 256 is positive, so its truncation is the
    // floor and no floor call is needed. a x (256 - f) + b x f is computed
    // as a x 256 + (b - a) x f, the same integers.
    if (!m_smallSource) {
        const size_t srcStep = m_srcStep;
        for (int u = first; u < last; ++u, ++row) {
            const float fu = float(u);
            const int fixedX = int((bx + sxu * fu + 0.5f) * 256.0f);
            const int fixedY = int((by + syu * fu + 0.5f) * 256.0f);
            const int left = (fixedX >> 8) - 1;
            const int up = (fixedY >> 8) - 1;
            const int fx = fixedX & 255;
            const int fy = fixedY & 255;
            const int x0 = std::max(left, 0);
            const int x1 = std::min(left + 1, maxX);
            const G3D::uint8* top = src + size_t(std::max(up, 0)) * srcStep;
            const G3D::uint8* bottom = src + size_t(std::min(up + 1, maxY)) * srcStep;
            const int upper = int(top[x0]) * 256 + (int(top[x1]) - int(top[x0])) * fx;
            const int lower = int(bottom[x0]) * 256 + (int(bottom[x1]) - int(bottom[x0])) * fx;
            *row = static_cast<G3D::uint8>((upper * 256 + (lower - upper) * fy + 32768) >> 16);
        }
    } else if (m_padded || m_quads) {
        // As below, but the padding stands in for the edge tests: the
        // columns read, left and left + 1, lie in -1 to width, and the rows
        // likewise, where the padding repeats the edge.
        const G3D::uint8* padded = m_padded;
        const G3D::uint32* quads = m_quads;
        const int step = m_srcWidth + 2;
        // Columns u to u + kBlock - 1, of which the first n are stored;
        // inlined so that it is built in each version of this function.
        auto block = [&]<int kBlock, bool kQuads>(int u, int n, G3D::uint8* into) QUARVEL_ALWAYS_INLINE {
            int index[kBlock], fx[kBlock], fy[kBlock];
            for (int k = 0; k < kBlock; ++k) {
                const float fu = float(std::min(u + k, last - 1));
                const int fixedX = int((bx + sxu * fu + 0.5f) * 256.0f);
                const int fixedY = int((by + syu * fu + 0.5f) * 256.0f);
                fx[k] = fixedX & 255;
                fy[k] = fixedY & 255;
                index[k] = ((fixedY >> 8) - 1) * step + (fixedX >> 8) - 1;
            }
            // Every lane reads inside the padding, those past the run too;
            // each pair of neighbours in one read, or all four in one.
            uint16_t topPair[kBlock], bottomPair[kBlock];
            G3D::uint32 quad[kBlock];
            if constexpr (kQuads) {
                for (int k = 0; k < kBlock; ++k)
                    quad[k] = quads[index[k]];
            } else {
                for (int k = 0; k < kBlock; ++k) {
                    const G3D::uint8* p = padded + index[k];
                    std::memcpy(&topPair[k], p, 2);
                    std::memcpy(&bottomPair[k], p + step, 2);
                }
            }
            G3D::uint8 bytes[kBlock];
            for (int k = 0; k < kBlock; ++k) {
                int t00, t01, t10, t11;
                if constexpr (kQuads) {
                    t00 = int(quad[k] & 255u);
                    t01 = int((quad[k] >> 8) & 255u);
                    t10 = int((quad[k] >> 16) & 255u);
                    t11 = int(quad[k] >> 24);
                } else {
                    t00 = pairFirst(topPair[k]);
                    t01 = pairSecond(topPair[k]);
                    t10 = pairFirst(bottomPair[k]);
                    t11 = pairSecond(bottomPair[k]);
                }
                const int upper = t00 * 256 + (t01 - t00) * fx[k];
                const int lower = t10 * 256 + (t11 - t10) * fx[k];
                bytes[k] = static_cast<G3D::uint8>((upper * 256 + (lower - upper) * fy[k] + 32768) >> 16);
            }
            std::memcpy(into, bytes, size_t(n));
        };
        // Long blocks while the run lasts, then the shortest that covers
        // the rest, so that few lanes are wasted.
        auto blocks = [&]<bool kQuads>() QUARVEL_ALWAYS_INLINE {
            int u = first;
            for (; last - u >= 32; u += 32, row += 32)
                block.template operator()<32, kQuads>(u, 32, row);
            const int rest = last - u;
            if (rest > 16)
                block.template operator()<32, kQuads>(u, rest, row);
            else if (rest > 8)
                block.template operator()<16, kQuads>(u, rest, row);
            else if (rest > 0)
                block.template operator()<8, kQuads>(u, rest, row);
        };
        if (quads)
            blocks.template operator()<true>();
        else
            blocks.template operator()<false>();
    } else {
        // A block at a time: the coordinates and weights, then the blend, in
        // loops of fixed length that the compiler turns into vector
        // instructions; only the reads of the four source pixels go one by
        // one. Lanes past the run repeat its last column and are not stored.
        const int step = int(m_srcStep);
        constexpr int kBlock = 16;
        for (int u = first; u < last; u += kBlock, row += kBlock) {
            const int n = std::min(kBlock, last - u);
            int x0[kBlock], x1[kBlock], top[kBlock], bottom[kBlock], fx[kBlock], fy[kBlock];
            for (int k = 0; k < kBlock; ++k) {
                const float fu = float(std::min(u + k, last - 1));
                const int fixedX = int((bx + sxu * fu + 0.5f) * 256.0f);
                const int fixedY = int((by + syu * fu + 0.5f) * 256.0f);
                const int left = (fixedX >> 8) - 1;
                const int up = (fixedY >> 8) - 1;
                fx[k] = fixedX & 255;
                fy[k] = fixedY & 255;
                x0[k] = std::max(left, 0);
                x1[k] = std::min(left + 1, maxX);
                top[k] = std::max(up, 0) * step;
                bottom[k] = std::min(up + 1, maxY) * step;
            }
            int t00[kBlock], t01[kBlock], t10[kBlock], t11[kBlock];
            for (int k = 0; k < n; ++k) {
                t00[k] = src[top[k] + x0[k]];
                t01[k] = src[top[k] + x1[k]];
                t10[k] = src[bottom[k] + x0[k]];
                t11[k] = src[bottom[k] + x1[k]];
            }
            for (int k = n; k < kBlock; ++k)
                t00[k] = t01[k] = t10[k] = t11[k] = 0;
            G3D::uint8 bytes[kBlock];
            for (int k = 0; k < kBlock; ++k) {
                const int upper = t00[k] * 256 + (t01[k] - t00[k]) * fx[k];
                const int lower = t10[k] * 256 + (t11[k] - t10[k]) * fx[k];
                bytes[k] = static_cast<G3D::uint8>((upper * 256 + (lower - upper) * fy[k] + 32768) >> 16);
            }
            std::memcpy(row, bytes, size_t(n));
        }
    }
    Run run;
    run.first = first;
    run.count = std::max(last - first, 0);
    return run;
}

} // namespace ImageOps
