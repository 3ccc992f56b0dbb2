#include "Base/PictureFormats/Gif.h"

#include "Base/PictureFormats/DecoderInput.h"

#include <algorithm>

namespace G3D {
namespace PictureFormats {

// GIF: the logical screen, and the first image's own rectangle, which the
// decoder allocates when it is the larger. Only the first image is decoded.
// The blocks before it are walked by their sub-blocks' lengths in bounded
// reads, as many steps as a JPEG's header walk at most.
bool gifHeader(const BoundedFile& file, PictureHeader& out) {
    MovingView h(file);
    if (!h.has(0, 13))
        return false;
    const HeaderBytes screen = h.copy(0, 13);
    out.width = screen.le16(6);
    out.height = screen.le16(8);
    uint64_t at = 13;
    if (screen.bytes[10] & 0x80)
        at += uint64_t(3) << ((screen.bytes[10] & 7) + 1);
    unsigned steps = 0;
    while (h.has(at, 1) && ++steps < kMaxHeaderSteps) {
        const unsigned char block = h.byte(at);
        if (block == 0x2C) {
            if (!h.has(at, 9))
                return false;
            const HeaderBytes image = h.copy(at, 9);
            out.width = std::max<uint64_t>(out.width, image.le16(5));
            out.height = std::max<uint64_t>(out.height, image.le16(7));
            return true;
        }
        if (block != 0x21 || !h.has(at, 2))
            return false;
        at += 2;
        // Sub-blocks, each led by its length, until a length of 0.
        while (h.has(at, 1) && h.byte(at) != 0 && ++steps < kMaxHeaderSteps)
            at += uint64_t(h.byte(at)) + 1;
        ++at;
    }
    return false;
}

namespace {

// A GIF up to the end of its first image, which is all FreeImage decodes,
// without the comment, plain-text and application extensions it keeps as
// metadata (each comment costs it a tag, hundreds of bytes for a few in the
// file). The blocks are walked by their sub-blocks' lengths as the decoder
// walks them; a trailer ends what is passed on.
class GifInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override { mode = Mode::Header; }
    bool step() override {
        if (mode == Mode::End)
            return false;
        if (mode == Mode::Trailer) {
            inserted.assign(1, 0x3B);
            mode = Mode::End;
            return true;
        }
        if (!ensure(1))
            return false;
        switch (mode) {
        case Mode::Header: {
            if (!ensure(13)) {
                copyLeft = available();
                return true;
            }
            copyLeft = 13 + ((peek(10) & 0x80) ? uint64_t(3) << ((peek(10) & 7) + 1) : 0);
            mode = Mode::Blocks;
            return true;
        }
        case Mode::Blocks: {
            const unsigned char block = peek(0);
            if (block == 0x21) {
                if (!ensure(2)) {
                    copyLeft = available();
                    return true;
                }
                const unsigned char label = peek(1);
                dropping = label == 0xFE || label == 0x01 || label == 0xFF;
                (dropping ? skipLeft : copyLeft) = 2;
                afterImage = false;
                mode = Mode::SubBlocks;
            } else if (block == 0x2C) {
                if (!ensure(10)) {
                    copyLeft = available();
                    return true;
                }
                // The descriptor, its colour table and the LZW code size.
                copyLeft = 10 + ((peek(9) & 0x80) ? uint64_t(3) << ((peek(9) & 7) + 1) : 0) + 1;
                dropping = false;
                afterImage = true;
                mode = Mode::SubBlocks;
            } else {
                // The trailer, or bytes FreeImage makes of what it will.
                copyLeft = block == 0x3B ? 1 : available();
                mode = block == 0x3B ? Mode::End : Mode::Blocks;
            }
            return true;
        }
        case Mode::SubBlocks: {
            const uint64_t length = peek(0);
            (dropping ? skipLeft : copyLeft) = 1 + length;
            if (length == 0)
                mode = afterImage ? Mode::Trailer : Mode::Blocks;
            return true;
        }
        case Mode::Trailer:
        case Mode::End: break;
        }
        return false;
    }

private:
    enum class Mode { Header, Blocks, SubBlocks, Trailer, End };
    Mode mode = Mode::Header;
    bool dropping = false;
    bool afterImage = false;
};

} // namespace

std::unique_ptr<DecoderInput> gifInput(const BoundedFile& file) { return std::make_unique<GifInput>(file); }

} // namespace PictureFormats
} // namespace G3D
