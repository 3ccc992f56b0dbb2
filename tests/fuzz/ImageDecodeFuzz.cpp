// libFuzzer target for the checked decode of picture files from outside
// (asset previews, imports, Edit XML stills, brush textures): the first byte
// chooses the file name's extension (which decides only a TGA's reading:
// the bytes choose the format), and the rest is the file. A picture is
// decoded only within its declared size,
// and what is decoded holds no more pixels, nor more bytes than as many
// 32-bit pixels.
// Built by tests/fuzz/run-image-decode-fuzz, and replayed in the suite.

#include "Base/Image.h"
#include "Base/PictureReader.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <FreeImagePlus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// File names' extensions, admitted and not; the order is the one the kept
// reproducers were found with (byte 22 is DDS).
const char* const kExtensions[] = {"png",  "jpg", "bmp", "gif", "tif", "tga", "dds", "sgi",
                                   "wbmp", "jp2", "j2k", "iff", "psd", "pcx", "koa", "xbm"};
constexpr size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];
// Small enough that a run is not about decoding large pictures; a run that
// looks for slow inputs at a road's own bound sets QUARVEL_FUZZ_MAX_PIXELS
// (2^26, say, with -report_slow_units).
const unsigned long long kMaxPixels = [] {
    const char* given = std::getenv("QUARVEL_FUZZ_MAX_PIXELS");
    const unsigned long long pixels = given ? std::strtoull(given, nullptr, 10) : 0;
    return pixels ? pixels : 1ull << 22;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    G3D::Image::initFreeImage();
    // The reader's decode and its answer, here, where the fuzzer sees them.
    G3D::PictureReader::decodeInThisProcess(true);
    const std::string name = std::string("picture.") + kExtensions[data[0] % kExtensionCount];
    const std::string path = writeFuzzFile(name.c_str(), data + 1, size - 1);
    fipImage image;
    std::string error;
    if (!G3D::Image::loadWithin(image, path, kMaxPixels, error)) {
        if (error.empty() || error.back() != '\n')
            std::abort();
        return 0;
    }
    if (static_cast<unsigned long long>(image.getWidth()) * image.getHeight() > kMaxPixels)
        std::abort();
    // A scan line is padded to 4 bytes.
    if (static_cast<unsigned long long>(image.getScanWidth()) * image.getHeight() >
        kMaxPixels * 4 + 3ull * image.getHeight())
        std::abort();
    return 0;
}
