#pragma once
// Whole-image pixel operations on interleaved 8-bit images: copies, mirror,
// channel swaps, grey to RGBA, linear and antialiased resizes and set.
// Every image is given as a pointer to its first pixel, a row step in bytes
// (rows may be padded), a width and a height in pixels. Source and
// destination never overlap unless an operation says it works in place.
// Functions taking a channel count accept only the counts they name and do
// nothing (returning false where they return a value) for any other.

#include "Base/Platform.h"

#include <cstddef>
#include <vector>

namespace ImageOps {

enum class MirrorAxis {
    Horizontal, // about the horizontal axis: the rows are reversed
    Vertical,   // about the vertical axis: the columns are reversed
};

// Copies a width x height region of 1, 3 or 4 channels.
bool copy(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height, int channels);

// Copies byte `channel` (0..3) of each 4-channel source pixel into a 1-channel destination.
bool copyChannel4To1(const G3D::uint8* src, size_t srcStep, int channel, G3D::uint8* dst, size_t dstStep, int width,
                     int height);

// Mirrors a 1-, 3- or 4-channel image in place.
bool mirror(G3D::uint8* data, size_t step, int width, int height, int channels, MirrorAxis axis);

// Reorders the channels of a 3- or 4-channel image: destination channel k
// takes source channel order[k] (order holds `channels` indices).
bool swapChannels(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height,
                  int channels, const int* order);

// Each grey value g becomes (g, g, g, alpha).
void greyToRgba(const G3D::uint8* src, size_t srcStep, G3D::uint8* dst, size_t dstStep, int width, int height,
                G3D::uint8 alpha);

// Sets every pixel of a 1-, 3- or 4-channel region to value (`channels` bytes).
bool set(const G3D::uint8* value, G3D::uint8* dst, size_t dstStep, int width, int height, int channels);

// Bilinear resize of 1, 3 or 4 channels, pixel centres mapped onto pixel
// centres, borders replicated; each result is rounded to the nearest byte.
bool resizeLinear(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst, size_t dstStep,
                  int dstWidth, int dstHeight, int channels);

// Like resizeLinear, but when shrinking along an axis the tent filter is
// widened to cover every source pixel that falls under the destination pixel
// (area-weighted antialiasing), so no source pixel is skipped.
bool resizeAntialiased(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst,
                       size_t dstStep, int dstWidth, int dstHeight, int channels);

// --- Affine warps of 8-bit single-channel images ---------------------------
// coeffs is a forward transform from source to destination coordinates:
// x' = c[0][0] x + c[0][1] y + c[0][2], y' = c[1][0] x + c[1][1] y + c[1][2].
// Coordinates are continuous: pixel (i, j) covers [i, i + 1) x [j, j + 1),
// its centre at (i + 0.5, j + 0.5).

// The bounding box of the source rectangle (0, 0) to (width, height) under
// coeffs: bound[0] = (xmin, ymin), bound[1] = (xmax, ymax).
void affineBound(int srcWidth, int srcHeight, const double coeffs[2][3], double bound[2][2]);

// Bilinear warp of a single-channel image by coeffs. A destination pixel
// whose centre maps back outside the source rectangle is left untouched (a
// transparent border); inside, the four nearest source centres are blended
// with weights in steps of 1/256, the image edge replicated, and the result
// rounded to the nearest byte. False, with nothing written, for an empty
// image, a source side above 4194304 or a transform that cannot be inverted.
bool warpAffineLinear1(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, G3D::uint8* dst,
                       size_t dstStep, int dstWidth, int dstHeight, const double coeffs[2][3]);

// The same warp prepared once and read a span of one destination row at a
// time, so that a caller can sample only the part it needs, where it needs
// it, without a destination image. warpAffineLinear1 runs through this for
// every row, so both give the same bytes. Holds the source pointer, which
// must outlive it; sampling is read-only and may run on many threads.
class AffineLinearWarp1 {
public:
    // Prepares the warp of a source into a destination dstWidth wide; false
    // (and nothing to sample) in the cases warpAffineLinear1 refuses.
    // padded, when given, is the same source made by padReplicated1; the
    // warp then reads it instead, which spares it the edge tests. quads,
    // when given, is the same source made by neighbourQuads1, read in place
    // of both: one word for the four pixels each blend takes.
    bool init(const G3D::uint8* src, size_t srcStep, int srcWidth, int srcHeight, int dstWidth,
              const double coeffs[2][3], const G3D::uint8* padded = nullptr, const G3D::uint32* quads = nullptr);
    // The destination columns first to first + count - 1 of one row.
    struct Run {
        int first = 0;
        int count = 0;
    };
    // Destination row v, columns first to first + count - 1, into out[0] to
    // out[count - 1]: the pixels whose centre maps inside the source are
    // written, the others left as they are. Those written are one run, which
    // is returned. Columns outside the destination width are never written.
    Run sampleRow(int v, int first, int count, G3D::uint8* out) const;

    // Where the pixel centres of destination row v fall in the source:
    // column u at (x + xStep u, y + yStep u), each product and sum taken in
    // floats, as sampleRow takes them. Only after a successful init.
    struct RowOrigin {
        float x = 0.0f;
        float xStep = 0.0f;
        float y = 0.0f;
        float yStep = 0.0f;
    };
    // Inline: a brush samples it once for each row of every dab.
    RowOrigin rowOrigin(int v) const {
        const double ry = double(v) + 0.5 - m_ty;
        RowOrigin origin;
        origin.x = float(m_i00 * (0.5 - m_tx) + m_i01 * ry);
        origin.xStep = float(m_i00);
        origin.y = float(m_i10 * (0.5 - m_tx) + m_i11 * ry);
        origin.yStep = float(m_i10);
        return origin;
    }
    // The neighbour words given to init, at the source's pixel (0, 0) in
    // rows of sourceWidth() + 2 words; null when sampleRow does not read them.
    const G3D::uint32* quads() const { return m_quads; }
    int sourceWidth() const { return m_srcWidth; }
    int sourceHeight() const { return m_srcHeight; }

private:
    const G3D::uint8* m_src = nullptr;
    size_t m_srcStep = 0;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_dstWidth = 0;
    // The inverse of the linear part, and the forward translation.
    double m_i00 = 0.0;
    double m_i01 = 0.0;
    double m_i10 = 0.0;
    double m_i11 = 0.0;
    double m_tx = 0.0;
    double m_ty = 0.0;
    // The reciprocals of the per-column source steps, 0 where those are 0.
    float m_inverseSxu = 0.0f;
    float m_inverseSyu = 0.0f;
    // Every source offset fits an int, which the block loop relies on.
    bool m_smallSource = false;
    // The padded source at its pixel (0, 0), or null.
    const G3D::uint8* m_padded = nullptr;
    // The neighbour words at the source's pixel (0, 0), or null.
    const G3D::uint32* m_quads = nullptr;
};

// A single-channel image with its edge pixels repeated one pixel out all
// round: (width + 2) x (height + 2) bytes in rows of width + 2, into dst
// (resized to fit), for AffineLinearWarp1::init.
void padReplicated1(const G3D::uint8* src, size_t srcStep, int width, int height, std::vector<G3D::uint8>& dst);

// For every pixel of a single-channel image padded as padReplicated1 pads
// it, that pixel and its right, lower and lower-right neighbours in one word,
// from its low byte up (the last column and row of words repeat the padding):
// (width + 2) x (height + 2) words in rows of width + 2, into dst (resized to
// fit), for AffineLinearWarp1::init.
void neighbourQuads1(const G3D::uint8* src, size_t srcStep, int width, int height, std::vector<G3D::uint32>& dst);

} // namespace ImageOps
