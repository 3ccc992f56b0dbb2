// libFuzzer target: any bytes as an ABR brush file and as a Photoshop
// descriptor. Nothing may crash, hang, leak or allocate beyond the input's
// reach; the results themselves are not checked.

#include "Base/BinaryInput.h"
#include "Core/BrushAbrParser.h"
#include "Core/BrushFolder.h"
#include "Core/BrushPresets.h"
#include "Base/PSDLayerText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto length = static_cast<G3D::int64>(size);
    {
        G3D::BinaryInput input(data, length, G3D::G3D_BIG_ENDIAN, false, false);
        BrushAbrParser parser;
        std::string errors;
        if (parser.abrLoad(input, errors)) {
            BrushPresets presets;
            BrushFolder folder("Imported");
            parser.apply(presets, folder, errors);
        }
    }
    {
        G3D::BinaryInput input(data, length, G3D::G3D_BIG_ENDIAN, false, false);
        std::string errors;
        PSDLayerText::readDescriptor(input, errors);
    }
    return 0;
}
