// The binary-image operations of SimpleImage: masks, thinning, skeleton
// tracing, pruning and gap closing. A binary image is one channel of 0 and 1.

#include "Core/SimpleImage.h"

#include "Base/Dispatch.h"
#include "Base/Random.h"
#include "Base/Rect2D.h"
#include "Base/System.h"
#include "Base/Vector2.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <queue>
#include <vector>

namespace {

// A set of neighbour weights (0..255) for constant-time membership tests.
using WeightSet = std::array<bool, 256>;

WeightSet makeSet(std::initializer_list<int> values) {
    WeightSet set{};
    for (int v : values)
        set[static_cast<size_t>(v)] = true;
    return set;
}

// Neighbour weights: row above 128 1 2, same row 64 (pixel) 4, row below 32 16 8.
struct Neighbour {
    int dx, dy, weight;
};
constexpr Neighbour kNeighbours[8] = {
    {-1, -1, 128}, {0, -1, 1}, {1, -1, 2}, {1, 0, 4}, {1, 1, 8}, {0, 1, 16}, {-1, 1, 32}, {-1, 0, 64},
};

const WeightSet kKMMSticking =
    makeSet({3, 6, 7, 12, 14, 15, 24, 28, 30, 48, 56, 60, 96, 112, 120, 129, 131, 135, 192, 193, 195, 224, 225, 240});
const WeightSet kKMMDeletion =
    makeSet({3,   5,   7,   12,  13,  14,  15,  20,  21,  22,  23,  28,  29,  30,  31,  48,  52,  53,  54,  55,
             56,  60,  61,  62,  63,  65,  67,  69,  71,  77,  79,  80,  81,  83,  84,  85,  86,  87,  88,  89,
             91,  92,  93,  94,  95,  97,  99,  101, 103, 109, 111, 112, 113, 115, 116, 117, 118, 119, 120, 121,
             123, 124, 125, 126, 127, 131, 133, 135, 141, 143, 149, 151, 157, 159, 181, 183, 189, 191, 192, 193,
             195, 197, 199, 205, 207, 208, 209, 211, 212, 213, 214, 215, 216, 217, 219, 220, 221, 222, 223, 224,
             225, 227, 229, 231, 237, 239, 240, 241, 243, 244, 245, 246, 247, 248, 249, 251, 252, 253, 254, 255});

// K3M: A0 (border marking) and A1pix (final one-pixel phase) share their values.
const WeightSet kK3MA0 = makeSet({3,   6,   7,   12,  14,  15,  24,  28,  30,  31,  48,  56,  60,  62,  63,  96,
                                  112, 120, 124, 126, 127, 129, 131, 135, 143, 159, 191, 192, 193, 195, 199, 207,
                                  223, 224, 225, 227, 231, 239, 240, 241, 243, 247, 248, 249, 251, 252, 253, 254});
const WeightSet& kK3MA1pix = kK3MA0;
const WeightSet kK3MPhases[5] = {
    makeSet({7, 14, 28, 56, 112, 131, 193, 224}),
    makeSet({7, 14, 15, 28, 30, 56, 60, 112, 120, 131, 135, 193, 195, 224, 225, 240}),
    makeSet(
        {7, 14, 15, 28, 30, 31, 56, 60, 62, 112, 120, 124, 131, 135, 143, 193, 195, 199, 224, 225, 227, 240, 241, 248}),
    makeSet({7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120, 124, 126, 131, 135,
             143, 159, 193, 195, 199, 207, 224, 225, 227, 231, 240, 241, 243, 248, 249, 252}),
    makeSet({7,   14,  15,  28,  30,  31,  56,  60,  62,  63,  112, 120, 124, 126, 131, 135, 143, 159,
             191, 193, 195, 199, 207, 224, 225, 227, 231, 239, 240, 241, 243, 248, 249, 251, 252, 254}),
};

// Seed of the skeleton colours, so that the colours repeat from call to call.
constexpr G3D::uint32 kSkeletonColourSeed = 0xF018A4D2;
// Larger than any distance between two pixels of an image.
constexpr int kNoDistance = 9999999;
// How many points along a polyline give the direction of its end.
constexpr int kDirectionPoints = 5;

// Weight of the interior pixel at index i; a neighbour counts when it is non-zero
// (onlyOnes false) or exactly 1 (onlyOnes true).
int weightAt(const unsigned char* pixels, int width, size_t i, bool onlyOnes) {
    int weight = 0;
    for (const Neighbour& n : kNeighbours) {
        const unsigned char v = pixels[static_cast<ptrdiff_t>(i) + n.dy * width + n.dx];
        if (onlyOnes ? v == 1 : v != 0)
            weight += n.weight;
    }
    return weight;
}

// The Bresenham line from (x0, y0) to (x1, y1), both ends included.
template <typename Visit>
void walkLine(int x0, int y0, int x1, int y1, Visit visit) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0;
    int y = y0;
    for (;;) {
        visit(x, y);
        if (x == x1 && y == y1)
            break;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

// --- Masks and per-pixel operations ------------------------------------------------------

void SimpleImage::greyToBinary(unsigned char threshold) {
    const size_t n = std::min(pixelCount(), static_cast<size_t>(size));
    for (size_t i = 0; data && i < n; ++i)
        data[i] = data[i] >= threshold ? 1 : 0;
}

void SimpleImage::binaryToGrey() {
    const size_t n = std::min(pixelCount(), static_cast<size_t>(size));
    for (size_t i = 0; data && i < n; ++i)
        if (data[i] != 0)
            data[i] = 255;
}

void SimpleImage::binaryAnd(SimpleImage& other) {
    const size_t n = std::min({pixelCount(), static_cast<size_t>(size), static_cast<size_t>(other.size)});
    for (size_t i = 0; data && other.data && i < n; ++i)
        data[i] &= other.data[i];
}

void SimpleImage::binaryOr(SimpleImage& other) {
    const size_t n = std::min({pixelCount(), static_cast<size_t>(size), static_cast<size_t>(other.size)});
    for (size_t i = 0; data && other.data && i < n; ++i)
        data[i] |= other.data[i];
}

void SimpleImage::greyMaskWithBinary(const SimpleImage& mask, bool keepInside) {
    const size_t n = std::min({pixelCount(), static_cast<size_t>(size), static_cast<size_t>(mask.size)});
    for (size_t i = 0; data && mask.data && i < n; ++i)
        if ((mask.data[i] == 0) == keepInside)
            data[i] = 0;
}

void SimpleImage::rgbaColorizeWithMask(const SimpleImage& mask, bool invert, bool clearOutside, unsigned char r,
                                       unsigned char g, unsigned char b) {
    const size_t n = pixelCount();
    if (!data || !mask.data || channels() != 4 || mask.size < n)
        return;
    for (size_t i = 0; i < n; ++i) {
        unsigned char* p = data + 4 * i;
        if ((mask.data[i] != 0) != invert) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        } else if (clearOutside) {
            p[3] = 0;
        }
    }
}

void SimpleImage::fastGreyAntiAliasFilter() {
    const size_t n = pixelCount();
    if (!data || size < n || n == 0)
        return;
    unsigned char* out = static_cast<unsigned char*>(G3D::System::malloc(n));
    if (!out)
        return;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const int centre = data[i];
            // A neighbour outside the image is replaced by the centre.
            const int left = x > 0 ? data[i - 1] : centre;
            const int right = x + 1 < width ? data[i + 1] : centre;
            const int up = y > 0 ? data[i - size_t(width)] : centre;
            const int down = y + 1 < height ? data[i + size_t(width)] : centre;
            out[i] = static_cast<unsigned char>(left / 8 + up / 8 + right / 8 + down / 8 + centre / 2);
        }
    }
    replaceData(out, n);
}

void SimpleImage::fastBinaryDilateFilter(size_t iterations) {
    const size_t n = pixelCount();
    if (!data || size < n || n == 0 || iterations == 0)
        return;
    std::vector<unsigned char> source(data, data + n);
    for (size_t round = 0; round < iterations; ++round) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                unsigned char v = source[i];
                if (x > 0)
                    v |= source[i - 1];
                if (x + 1 < width)
                    v |= source[i + 1];
                if (y > 0)
                    v |= source[i - size_t(width)];
                if (y + 1 < height)
                    v |= source[i + size_t(width)];
                data[i] = v;
            }
        }
        std::memcpy(source.data(), data, n);
    }
}

int SimpleImage::binaryEndPoints(int x, int y) const {
    if (!data || size < pixelCount())
        return 0;
    int count = 0;
    for (const Neighbour& n : kNeighbours) {
        const int nx = x + n.dx;
        const int ny = y + n.dy;
        if (nx >= 0 && ny >= 0 && nx < width && ny < height && data[size_t(ny) * size_t(width) + size_t(nx)] == 1)
            ++count;
    }
    return count;
}

void SimpleImage::binaryDrawLine(int x0, int y0, int x1, int y1) {
    if (!data || size < pixelCount())
        return;
    walkLine(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            data[size_t(y) * size_t(width) + size_t(x)] = 1;
    });
}

void SimpleImage::binaryFill(SimpleImage& target, int x, int y, bool flag) const {
    const size_t n = pixelCount();
    if (!data || !target.data || size < n || target.width != width || target.height != height || target.size < n)
        return;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const unsigned char seed = data[size_t(y) * size_t(width) + size_t(x)];
    const unsigned char mark = flag ? 0 : 1;
    std::queue<std::pair<int, int>> pending;
    pending.push({x, y});
    while (!pending.empty()) {
        const auto [px, py] = pending.front();
        pending.pop();
        if (px < 0 || py < 0 || px >= width || py >= height)
            continue;
        const size_t i = size_t(py) * size_t(width) + size_t(px);
        if (data[i] != seed || target.data[i] == mark)
            continue;
        target.data[i] = mark;
        pending.push({px + 1, py});
        pending.push({px - 1, py});
        pending.push({px, py + 1});
        pending.push({px, py - 1});
    }
}

// --- Thinning -----------------------------------------------------------------------------

void SimpleImage::binaryKMMThinning() {
    if (!data || size < pixelCount() || width < 3 || height < 3)
        return;
    const size_t W = size_t(width);
    auto interior = [&](auto visit) {
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x)
                visit(size_t(y) * W + size_t(x));
    };
    bool deleted = true;
    while (deleted) {
        deleted = false;
        // Marking: 2 touches the background by an edge, 3 only by a corner.
        interior([&](size_t i) {
            if (data[i] != 1)
                return;
            if (data[i + 1] == 0 || data[i - 1] == 0 || data[i + W] == 0 || data[i - W] == 0)
                data[i] = 2;
            else if (data[i - W - 1] == 0 || data[i - W + 1] == 0 || data[i + W - 1] == 0 || data[i + W + 1] == 0)
                data[i] = 3;
        });
        interior([&](size_t i) {
            if (data[i] == 2 && kKMMSticking[size_t(weightAt(data, width, i, false))]) {
                data[i] = 0;
                deleted = true;
            }
        });
        for (unsigned char mark : {2, 3}) {
            interior([&](size_t i) {
                if (data[i] != mark)
                    return;
                if (kKMMDeletion[size_t(weightAt(data, width, i, false))]) {
                    data[i] = 0;
                    deleted = true;
                } else {
                    data[i] = 1;
                }
            });
        }
    }
}

void SimpleImage::binaryK3MThinning() {
    if (!data || size < pixelCount() || width < 3 || height < 3)
        return;
    const size_t n = pixelCount();
    const size_t W = size_t(width);
    std::vector<unsigned char> copy(data, data + n);
    const unsigned char* neighbours = copy.data();
    // Set by any row task that deleted a pixel; read after each phase has joined.
    std::atomic<bool> deleted{false};

    // One task per interior row; a task writes only its own row of data and
    // reads neighbours only from the copy.
    auto phase = [&](auto rule) {
        Dispatch::apply(size_t(height - 2), [&](size_t row) {
            const size_t y = row + 1;
            for (size_t x = 1; x + 1 < W; ++x)
                rule(y * W + x);
        });
    };
    auto refresh = [&] { std::memcpy(copy.data(), data, n); };

    do {
        deleted.store(false);
        phase([&](size_t i) {
            if (data[i] == 1 && kK3MA0[size_t(weightAt(neighbours, width, i, true))])
                data[i] = 2;
        });
        refresh();
        for (const WeightSet& set : kK3MPhases) {
            phase([&](size_t i) {
                if (data[i] == 2 && set[size_t(weightAt(neighbours, width, i, false))]) {
                    data[i] = 0;
                    deleted.store(true, std::memory_order_relaxed);
                }
            });
            refresh();
        }
        phase([&](size_t i) {
            if (data[i] != 0 && kK3MA1pix[size_t(weightAt(neighbours, width, i, false))]) {
                data[i] = 0;
                deleted.store(true, std::memory_order_relaxed);
            }
        });
        // Border marks that survived the round become foreground again, so
        // the next round starts from (and the result is) a binary image.
        for (size_t i = 0; i < n; ++i)
            if (data[i] == 2)
                data[i] = 1;
        refresh();
    } while (deleted.load());
}

void SimpleImage::binaryZhangSuenThinning() {
    if (!data || size < pixelCount() || width < 3 || height < 3)
        return;
    const size_t n = pixelCount();
    const size_t W = size_t(width);
    std::vector<unsigned char> copy(data, data + n);
    const unsigned char* src = copy.data();
    // Set by any row task that cleared a pixel; read after the sub-iteration has joined.
    std::atomic<bool> cleared{false};

    auto subIteration = [&](bool first) {
        Dispatch::apply(size_t(height - 2), [&](size_t row) {
            const size_t y = row + 1;
            for (size_t x = 1; x + 1 < W; ++x) {
                const size_t i = y * W + x;
                if (src[i] != 1)
                    continue;
                // Clockwise from the pixel above.
                const int p[8] = {src[i - W] != 0, src[i - W + 1] != 0, src[i + 1] != 0, src[i + W + 1] != 0,
                                  src[i + W] != 0, src[i + W - 1] != 0, src[i - 1] != 0, src[i - W - 1] != 0};
                int set = 0;
                int rises = 0;
                for (int k = 0; k < 8; ++k) {
                    set += p[k];
                    rises += (p[k] == 0 && p[(k + 1) % 8] == 1) ? 1 : 0;
                }
                const int up = p[0], right = p[2], down = p[4], left = p[6];
                const bool sides = first ? (up * right * down == 0 && right * down * left == 0)
                                         : (up * right * left == 0 && up * down * left == 0);
                if (set >= 2 && set <= 6 && rises == 1 && sides) {
                    data[i] = 0;
                    cleared.store(true, std::memory_order_relaxed);
                }
            }
        });
        std::memcpy(copy.data(), data, n);
    };

    bool again = true;
    while (again) {
        cleared.store(false);
        subIteration(true);
        subIteration(false);
        again = cleared.load();
    }
}

// --- Skeletons ------------------------------------------------------------------------------

void SimpleImage::binaryTraceSkeleton(Skeleton& out) const {
    const size_t n = pixelCount();
    if (!data || size < n || n == 0)
        return;
    const size_t W = size_t(width);
    std::vector<unsigned char> visited(n, 0);
    auto isSet = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && data[size_t(y) * W + size_t(x)] == 1;
    };
    // Neighbour search order of a trace.
    static constexpr int kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

    auto trace = [&](int x, int y) {
        SkeletonLine line;
        for (;;) {
            line.push_back({x, y});
            visited[size_t(y) * W + size_t(x)] = 1;
            int nx = 0, ny = 0;
            bool found = false;
            for (const auto& d : kOrder) {
                nx = x + d[0];
                ny = y + d[1];
                if (isSet(nx, ny) && !visited[size_t(ny) * W + size_t(nx)]) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                line.push_back({x, y});
                break;
            }
            if (binaryEndPoints(nx, ny) != 2) {
                line.push_back({nx, ny});
                break;
            }
            x = nx;
            y = ny;
        }
        out.push_back(std::move(line));
    };

    enum class Mode { EndPoint, Junction, Line };
    auto starts = [&](Mode mode, int count) {
        switch (mode) {
        case Mode::EndPoint: return count == 1;
        case Mode::Junction: return count >= 3;
        case Mode::Line: return count == 2;
        }
        return false;
    };

    Mode mode = Mode::EndPoint;
    for (;;) {
        bool traced = false;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (data[size_t(y) * W + size_t(x)] != 1 || visited[size_t(y) * W + size_t(x)])
                    continue;
                if (!starts(mode, binaryEndPoints(x, y)))
                    continue;
                trace(x, y);
                traced = true;
            }
        }
        if (mode == Mode::EndPoint) {
            if (!traced)
                mode = Mode::Junction;
        } else if (mode == Mode::Junction) {
            mode = traced ? Mode::EndPoint : Mode::Line;
        } else {
            if (!traced)
                break;
            mode = Mode::EndPoint;
        }
    }
}

void SimpleImage::prunedSkeleton(const Skeleton& in, Skeleton& out, int minLength, bool keepConnected) const {
    // Only the connectivity test needs the drawing.
    SimpleImage drawing(keepConnected ? width : 0, keepConnected ? height : 0, 1);
    drawing.binaryDrawSkeleton(in);
    for (const SkeletonLine& line : in) {
        bool keep = line.size() > static_cast<size_t>(std::max(minLength, 0));
        if (!keep && keepConnected && !line.empty()) {
            const auto& first = line.front();
            const auto& last = line.back();
            keep = drawing.binaryEndPoints(first.first, first.second) != 1 &&
                   drawing.binaryEndPoints(last.first, last.second) != 1;
        }
        if (keep)
            out.push_back(line);
    }
}

void SimpleImage::closeGapsSkeleton(Skeleton& lines, int maxGap) const {
    std::vector<G3D::Rect2D> boxes;
    boxes.reserve(lines.size());
    for (const SkeletonLine& line : lines) {
        G3D::Rect2D box;
        for (const auto& p : line)
            box.add(G3D::Vector2(float(p.first), float(p.second)));
        boxes.push_back(box.expand(float(maxGap)));
    }
    // End points are judged in the drawing as it was before any bridge.
    SimpleImage drawing(width, height, 1);
    drawing.binaryDrawSkeleton(lines);

    for (const bool startPass : {true, false}) {
        for (size_t i = 0; i < lines.size(); ++i) {
            SkeletonLine& line = lines[i];
            if (line.empty())
                continue;
            const auto endPoint = startPass ? line.front() : line.back();
            if (drawing.binaryEndPoints(endPoint.first, endPoint.second) != 1)
                continue;
            const G3D::Vector2 e(float(endPoint.first), float(endPoint.second));
            std::vector<size_t> candidates;
            for (size_t k = 0; k < lines.size(); ++k)
                if (k != i && boxes[k].contains(e))
                    candidates.push_back(k);
            if (candidates.empty())
                continue;

            // Points into the polyline from its end.
            const int count = std::min(static_cast<int>(line.size()) - 1, kDirectionPoints);
            G3D::Vector2 sum;
            for (int s = 1; s <= count; ++s) {
                const auto& p = startPass ? line[size_t(s)] : line[line.size() - 1 - size_t(s)];
                sum += G3D::Vector2(float(p.first), float(p.second)) - e;
            }
            if (sum.isZero())
                continue;
            const G3D::Vector2 inward = sum.direction();

            int best = kNoDistance;
            bool haveTarget = false;
            std::pair<int, int> target;
            for (size_t k : candidates) {
                for (const auto& p : lines[k]) {
                    const G3D::Vector2 delta = G3D::Vector2(float(p.first), float(p.second)) - e;
                    const int d = static_cast<int>(delta.length());
                    if (d <= maxGap && d < best && delta.direction().dot(inward) < 0.0f) {
                        best = d;
                        target = p;
                        haveTarget = true;
                    }
                }
            }
            if (!haveTarget)
                continue;
            walkLine(endPoint.first, endPoint.second, target.first, target.second, [&](int x, int y) {
                if (x < 0 || y < 0 || x >= width || y >= height)
                    return;
                if (startPass)
                    line.push_front({x, y});
                else
                    line.push_back({x, y});
            });
        }
    }
}

void SimpleImage::binaryDrawSkeleton(const Skeleton& lines) {
    if (!data || size < pixelCount())
        return;
    clear();
    for (const SkeletonLine& line : lines)
        for (const auto& [x, y] : line)
            if (x >= 0 && y >= 0 && x < width && y < height)
                data[size_t(y) * size_t(width) + size_t(x)] = 1;
}

void SimpleImage::rgbaDrawSkeleton(const Skeleton& lines) {
    if (!data || size < pixelCount() * 4)
        return;
    clear();
    G3D::Random random(kSkeletonColourSeed, false);
    for (const SkeletonLine& line : lines) {
        const int r = random.integer(0, 255);
        const int g = random.integer(0, 255);
        const int b = random.integer(0, 255);
        for (const auto& [x, y] : line) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            unsigned char* p = data + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
            p[3] = 255;
        }
    }
}
