// The canvas stream of a panel's canvas block, after decompression.
#include "Base/BinaryInput.h"
#include "Core/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    G3D::BinaryInput input(data, static_cast<G3D::int64>(size), G3D::G3D_LITTLE_ENDIAN);
    Canvas canvas;
    std::string errors;
    canvas.streamIn(input, errors);
    return 0;
}
