// libFuzzer target for the engine's reader of a PSD file's merged picture
// (the Edit XML stills and the layered reader of files without layers): the
// bytes written to a file and read as a still is. A picture read has the
// size the header declares, within the bound, and every byte of it set; a
// refusal says why and names the file.
// Built by tests/fuzz/run-psd-merged-fuzz.

#include "Base/PsdMergedImage.h"
#include "tests/fuzz/CoreFilesFuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Small enough that a fuzzed header cannot ask for more than the fuzzer's
// memory limit.
constexpr unsigned long long kMaxPixels = 1ull << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = writeFuzzFile("still.psd", data, size);
    unsigned long long width = 0;
    unsigned long long height = 0;
    const bool declared = G3D::PsdMergedImage::declaredSize(path, width, height);
    G3D::PsdMergedImage::Rgba image;
    std::string error;
    if (!G3D::PsdMergedImage::read(path, kMaxPixels, image, error)) {
        if (error.find(path) == std::string::npos)
            std::abort();
        return 0;
    }
    if (!declared || image.width != width || image.height != height || width * height > kMaxPixels ||
        image.pixels.size() != size_t(width * height * 4))
        std::abort();
    // Touch every byte so a short buffer shows.
    unsigned sum = 0;
    for (unsigned char byte : image.pixels)
        sum += byte;
    return static_cast<int>(sum & 0);
}
