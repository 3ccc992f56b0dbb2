// libFuzzer target for the picture reader's answer as the program reads it
// (a reader may be made to send anything): the first eight bytes are the
// request's pixel bound, the rest the answer. A picture taken holds no more
// pixels than the bound and the bytes its type and size say; a refusal
// ends in a line end.
// Built by tests/fuzz/run-picture-answer-fuzz, and replayed in the suite.

#include "Base/Image.h"
#include "Base/PictureAnswer.h"

#include <FreeImagePlus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    uint64_t bound = 0;
    std::memcpy(&bound, data, 8);
    G3D::PictureAnswer::Request request;
    // Small enough that a run is not about allocating large pictures.
    request.maxPixels = bound % (1u << 22);
    request.path = "fuzz.png";
    fipImage image;
    std::string error;
    if (!G3D::PictureAnswer::readAnswer(data + 8, size - 8, request, image, error)) {
        if (error.empty() || error.back() != '\n' || image.isValid())
            std::abort();
        return 0;
    }
    if (!image.isValid() || uint64_t(image.getWidth()) * image.getHeight() > request.maxPixels ||
        uint64_t(image.getScanWidth()) * image.getHeight() > size)
        std::abort();
    // What the roads do next with a picture.
    image.convertTo32Bits();
    return 0;
}
