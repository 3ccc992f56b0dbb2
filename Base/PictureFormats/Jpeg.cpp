#include "Base/PictureFormats/Jpeg.h"

#include "Base/PictureFormats/DecoderInput.h"
#include "Base/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace G3D {
namespace PictureFormats {

namespace {

// Encoders write a few dozen scans and segments at most; these bounds are
// far past any real file, and keep a file of empty scans or tables from
// costing a decode of the whole picture at each.
constexpr unsigned kMaxJpegScans = 200;
constexpr unsigned kMaxJpegSegments = 10000;
// The line that refuses a picture of too many segments.
std::string tooManySegments() {
    return format("The picture is made of more than %u segments, more than can be read: ", kMaxJpegSegments);
}

// JPEG markers that stand alone, without a length: TEM, RSTn and SOI.
bool standaloneMarker(unsigned char marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }
// The start-of-frame markers, which hold the frame's size.
bool frameMarker(unsigned char marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
// The segments nothing of a JPEG's pixels depends on: comments and the
// application segments other than JFIF's and Adobe's (APP0, APP14).
bool leftOutSegment(unsigned char marker) {
    return marker == 0xFE || (marker >= 0xE1 && marker <= 0xEF && marker != 0xEE);
}
bool progressiveFrame(unsigned char marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

// The blocks of each component of a frame (its segment from the marker
// on), rounded up to whole units of its sampling, as libjpeg lays them out.
struct JpegComponentBlocks {
    unsigned id = 0;
    uint64_t blocks = 0;
};
std::vector<JpegComponentBlocks> componentBlocks(const HeaderBytes& h, size_t frame, uint64_t width, uint64_t height) {
    const unsigned components = h.bytes[frame + 9];
    unsigned maxH = 1;
    unsigned maxV = 1;
    for (unsigned c = 0; c < components; ++c) {
        maxH = std::max(maxH, unsigned(h.bytes[frame + 11 + 3 * c] >> 4));
        maxV = std::max(maxV, unsigned(h.bytes[frame + 11 + 3 * c] & 15));
    }
    std::vector<JpegComponentBlocks> out;
    for (unsigned c = 0; c < components; ++c) {
        const uint64_t sh = std::max(1u, unsigned(h.bytes[frame + 11 + 3 * c] >> 4));
        const uint64_t sv = std::max(1u, unsigned(h.bytes[frame + 11 + 3 * c] & 15));
        uint64_t across = (width * sh + 8 * maxH - 1) / (8 * maxH);
        uint64_t down = (height * sv + 8 * maxV - 1) / (8 * maxV);
        across = (across + sh - 1) / sh * sh;
        down = (down + sv - 1) / sv * sv;
        out.push_back({h.bytes[frame + 10 + 3 * c], across * down});
    }
    return out;
}

// The coefficients libjpeg keeps for a whole picture: 64 coefficients of
// two bytes a block of every component.
uint64_t coefficientBytes(const HeaderBytes& h, size_t frame, uint64_t width, uint64_t height) {
    uint64_t total = 0;
    for (const JpegComponentBlocks& component : componentBlocks(h, frame, width, height))
        total += component.blocks * 64 * 2;
    return total;
}

// The work a JPEG's scans ask of the decoder: each scan passes over every
// block of the components it holds, whatever its data, so a file of many
// scans of next to no data costs a pass over the whole picture at each.
// Real encoders pass over a block a handful of times (libjpeg's own
// progression: six for grey, about five for colour); the bound is far past
// that, and a small picture's scans are never refused for it.
class JpegScanWork {
public:
    static constexpr uint64_t kMaxPassesABlock = 32;
    static constexpr uint64_t kAlwaysAdmittedBlockPasses = uint64_t(1) << 24;

    // The frame header, from its marker on; width and height from it.
    void setFrame(const HeaderBytes& frame) {
        m_components = componentBlocks(frame, 0, frame.be16(7), frame.be16(5));
        m_pictureBlocks = 0;
        for (const JpegComponentBlocks& component : m_components)
            m_pictureBlocks += component.blocks;
    }
    bool hasFrame() const { return !m_components.empty(); }
    // A scan header, from its marker on. False once the scans so far ask
    // for more than the bound.
    bool addScan(const HeaderBytes& scan) {
        if (!scan.has(4, 1))
            return true;
        const unsigned count = scan.bytes[4];
        for (unsigned i = 0; i < count && scan.has(5 + 2 * size_t(i), 1); ++i) {
            const unsigned id = scan.bytes[5 + 2 * size_t(i)];
            for (const JpegComponentBlocks& component : m_components)
                if (component.id == id) {
                    m_blockPasses += component.blocks;
                    break;
                }
        }
        return m_blockPasses <= bound();
    }
    // The line that refuses the picture for its scans' work.
    std::string refusal() const {
        return format("The picture's scans pass over its %llu blocks more than %llu times, more than can be read: ",
                      (unsigned long long)m_pictureBlocks, (unsigned long long)kMaxPassesABlock);
    }

private:
    uint64_t bound() const { return std::max(kAlwaysAdmittedBlockPasses, kMaxPassesABlock * m_pictureBlocks); }

    std::vector<JpegComponentBlocks> m_components;
    uint64_t m_pictureBlocks = 0;
    uint64_t m_blockPasses = 0;
};

// The markers libjpeg reads as segments with a length: frames (but JPG),
// tables, restart intervals, scans, application segments and comments.
bool decoderReadsSegment(unsigned char marker) {
    constexpr unsigned char kJpg = 0xC8, kScan = 0xDA, kQuantisation = 0xDB, kRestartInterval = 0xDD,
                            kComment = 0xFE;
    return (marker >= 0xC0 && marker <= 0xCF && marker != kJpg) || marker == kScan || marker == kQuantisation ||
           marker == kRestartInterval || (marker >= 0xE0 && marker <= 0xEF) || marker == kComment;
}

// A JPEG as libjpeg reads it, without the segments nothing of the pixels
// depends on: comments and the application segments other than JFIF and
// Adobe's (APP0, APP14), wherever they stand, between the scans of a
// progressive picture too. FreeImage keeps those as metadata, and an Exif
// segment's thumbnail it decodes in full, whatever size it declares.
// Markers are found as the decoder finds them: by the segments' lengths
// before a scan, and in a scan's data at the first 0xFF that is not
// stuffing or a restart.
class JpegInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override {
        mode = Mode::Start;
        scans = 0;
        segments = 0;
        work = JpegScanWork();
    }
    bool step() override {
        if (!ensure(1))
            return false;
        switch (mode) {
        case Mode::Start:
            mode = Mode::Markers;
            copyLeft = std::min<size_t>(2, available());
            return true;
        case Mode::Tail: copyLeft = available(); return true;
        case Mode::Scan: return scanStep();
        case Mode::Markers: return markerStep();
        }
        return false;
    }

private:
    enum class Mode { Start, Markers, Scan, Tail };

    // The bytes up to the next 0xFF, or all there are, go through as they are.
    void copyToNextMarkerByte() {
        const void* next = std::memchr(inputBytes(), 0xFF, available());
        copyLeft = next ? size_t(static_cast<const unsigned char*>(next) - inputBytes()) : available();
    }

    bool markerStep() {
        if (peek(0) != 0xFF) {
            // Bytes between segments, which the decoder passes over.
            copyToNextMarkerByte();
            return true;
        }
        if (!ensure(2)) {
            copyLeft = available();
            return true;
        }
        const unsigned char marker = peek(1);
        if (marker == 0xFF || marker == 0x00) {
            copyLeft = 1;
            return true;
        }
        if (standaloneMarker(marker)) {
            copyLeft = 2;
            return true;
        }
        if (marker == 0xD9) {
            mode = Mode::Tail;
            copyLeft = 2;
            return true;
        }
        if (!decoderReadsSegment(marker)) {
            // A marker the decoder does not read as a segment: it stops
            // there or passes over it; nothing after it is taken for this
            // segment's bytes, so that a segment left out is found past it.
            copyLeft = 1;
            return true;
        }
        if (!ensure(4)) {
            copyLeft = available();
            return true;
        }
        const uint64_t segment = 2 + uint64_t(peekBe16(2));
        if (leftOutSegment(marker)) {
            skipLeft = segment;
            return true;
        }
        if (++segments > kMaxJpegSegments)
            return stop(tooManySegments());
        if (frameMarker(marker) && !work.hasFrame() && segment >= 10 && ensure(size_t(segment))) {
            HeaderBytes frame;
            frame.bytes.assign(inputBytes(), inputBytes() + segment);
            if (segment >= 10 + 3 * uint64_t(frame.bytes[9]))
                work.setFrame(frame);
        }
        if (marker == 0xDA) {
            if (++scans > kMaxJpegScans)
                return stop(
                    format("The picture is made of more than %u scans, more than can be read: ", kMaxJpegScans));
            if (ensure(size_t(segment))) {
                HeaderBytes scan;
                scan.bytes.assign(inputBytes(), inputBytes() + segment);
                if (!work.addScan(scan))
                    return stop(work.refusal());
            }
            mode = Mode::Scan;
        }
        copyLeft = segment;
        return true;
    }

    bool scanStep() {
        if (peek(0) != 0xFF) {
            copyToNextMarkerByte();
            return true;
        }
        if (!ensure(2)) {
            copyLeft = available();
            return true;
        }
        const unsigned char next = peek(1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            copyLeft = 2;
        } else if (next == 0xFF) {
            copyLeft = 1;
        } else {
            mode = Mode::Markers;
        }
        return true;
    }

    Mode mode = Mode::Start;
    unsigned scans = 0;
    unsigned segments = 0;
    JpegScanWork work;
};

} // namespace

// JPEG: the frame header among the segments before the first scan; the
// segments are walked by their lengths, so a frame header inside an
// embedded thumbnail is never taken for the picture's, and their bodies
// are passed over unread (a large colour profile before the frame too).
// The walk goes on to the first scan's header: a picture whose first scan
// holds fewer than all its components is kept whole as coefficients, as a
// progressive one is.
bool jpegHeader(const BoundedFile& file, PictureHeader& out) {
    MovingView h(file);
    if (!h.has(0, 2) || h.be16(0) != 0xFFD8)
        return false;
    uint64_t at = 2;
    HeaderBytes frame;
    bool progressive = false;
    bool scanned = false;
    JpegScanWork work;
    unsigned segments = 0;
    for (unsigned steps = 0; steps < kMaxHeaderSteps && h.has(at, 2); ++steps) {
        if (h.byte(at) != 0xFF) {
            ++at;
            continue;
        }
        const unsigned char marker = h.byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (standaloneMarker(marker)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || !h.has(at + 2, 2))
            break;
        const uint32_t length = h.be16(at + 2);
        if (length < 2 || at + 2 + length > file.size())
            break;
        if (!leftOutSegment(marker) && ++segments > kMaxJpegSegments) {
            out.fault = tooManySegments();
            break;
        }
        if (marker == 0xDA) {
            if (frame.bytes.empty())
                break;
            if (!scanned && length >= 3 && h.has(at + 4, 1) && h.byte(at + 4) < frame.bytes[9])
                progressive = true;
            scanned = true;
            if (!h.has(at, 2 + size_t(length)))
                break;
            if (!work.addScan(h.copy(at, 2 + size_t(length)))) {
                out.fault = work.refusal();
                break;
            }
            // The scan's data, to the next marker: only within the prefix,
            // past which the decoder's input weighs the scans as they come.
            at += 2 + uint64_t(length);
            while (at < kHeaderPrefixBytes && h.has(at, 2) &&
                   !(h.byte(at) == 0xFF && h.byte(at + 1) != 0x00 && !(h.byte(at + 1) >= 0xD0 && h.byte(at + 1) <= 0xD7)))
                ++at;
            if (at >= kHeaderPrefixBytes)
                break;
            continue;
        }
        if (frameMarker(marker) && frame.bytes.empty()) {
            if (!h.has(at, 2 + size_t(length)))
                return false;
            frame = h.copy(at, 2 + size_t(length));
            if (length < 8 || length < 8 + 3 * uint32_t(frame.bytes[9]))
                return false;
            progressive = progressiveFrame(marker);
            out.height = frame.be16(5);
            out.width = frame.be16(7);
            out.bytesPerPixel = bytesPerPixel(8, frame.bytes[9]);
            work.setFrame(frame);
        }
        at += 2 + uint64_t(length);
    }
    if (frame.bytes.empty())
        return false;
    if (progressive)
        out.coefficientBytes = coefficientBytes(frame, 0, out.width, out.height);
    return true;
}

std::unique_ptr<DecoderInput> jpegInput(const BoundedFile& file) { return std::make_unique<JpegInput>(file); }

} // namespace PictureFormats
} // namespace G3D
