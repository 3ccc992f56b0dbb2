// The stage stream of a panel's stage block, after decompression.
#include "Base/BinaryInput.h"
#include "Core/Stage.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    G3D::BinaryInput input(data, static_cast<G3D::int64>(size), G3D::G3D_LITTLE_ENDIAN);
    Stage stage(nullptr);
    std::string errors;
    stage.streamIn(input, errors);
    return 0;
}
