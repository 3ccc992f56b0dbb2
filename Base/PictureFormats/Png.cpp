#include "Base/PictureFormats/Png.h"

#include "Base/PictureFormats/DecoderInput.h"
#include "Base/StringUtils.h"

#include <cctype>
#include <cstring>

namespace G3D {
namespace PictureFormats {

namespace {

// A chunk type as text, for a line: its letters only.
std::string chunkName(const unsigned char* type) {
    std::string name;
    for (size_t i = 0; i < 4; ++i)
        name += std::isalpha(type[i]) ? char(type[i]) : '?';
    return name;
}

// The line that refuses a chunk longer than the file holds.
std::string chunkTooLong(const unsigned char* type, uint64_t length) {
    return format("The picture's %s chunk declares %llu bytes, more than the file holds: ", chunkName(type).c_str(),
                  (unsigned long long)length);
}

// A PNG as libpng reads it, chunk by chunk, without its text chunks
// (FreeImage keeps them as metadata only); a chunk that declares more than
// the file holds ends the file before libpng allocates it.
class PngInput : public DecoderInput {
public:
    using DecoderInput::DecoderInput;

protected:
    void restart() override { started = false; }
    bool step() override {
        if (!started) {
            started = true;
            if (!ensure(8))
                return false;
            copyLeft = 8;
            return true;
        }
        if (!ensure(1))
            return false;
        if (!ensure(8)) {
            copyLeft = available();
            return true;
        }
        const uint64_t length = peekBe32(0);
        const bool within = length <= 0x7FFFFFFF && inputAt() + 12 + length <= file.size();
        if (!within)
            return stop(chunkTooLong(inputBytes() + 4, length));
        const std::string type = chunkName(inputBytes() + 4);
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (text)
            skipLeft = 12 + length;
        else
            copyLeft = 12 + length;
        return true;
    }

private:
    bool started = false;
};

} // namespace

// PNG: IHDR is the first chunk. FreeImage keeps 16-bit samples, and widens
// grey with alpha to RGBA. The chunks in the prefix are walked by their
// lengths: libpng allocates what a chunk declares before it reads it, so a
// chunk longer than what remains of the file is the file's fault.
bool pngHeader(const HeaderBytes& h, uint64_t fileSize, PictureHeader& out) {
    if (!h.has(0, 26) || std::memcmp(&h.bytes[12], "IHDR", 4) != 0)
        return false;
    out.width = h.be32(16);
    out.height = h.be32(20);
    const uint32_t depth = h.bytes[24];
    static const uint64_t kSamples[] = {1, 0, 3, 1, 4, 0, 4};
    const uint32_t colourType = h.bytes[25];
    if (colourType >= sizeof kSamples / sizeof kSamples[0] || kSamples[colourType] == 0)
        return false;
    out.bytesPerPixel = bytesPerPixel(depth, kSamples[colourType]);
    size_t at = 8;
    while (h.has(at, 8)) {
        const uint64_t length = h.be32(at);
        if (length > 0x7FFFFFFF || uint64_t(at) + 12 + length > fileSize) {
            out.fault = chunkTooLong(&h.bytes[at + 4], length);
            break;
        }
        if (std::memcmp(&h.bytes[at + 4], "IEND", 4) == 0)
            break;
        at += 12 + size_t(length);
    }
    return true;
}

std::unique_ptr<DecoderInput> pngInput(const BoundedFile& file) { return std::make_unique<PngInput>(file); }

} // namespace PictureFormats
} // namespace G3D
