#include "Core/BlendModes.h"

namespace BlendModes {

Function layerFunction(LayerBlendType type) {
    const auto index = static_cast<uint32_t>(type);
    if (index == 0 || index > static_cast<uint32_t>(LayerBlendType::Substract))
        return nullptr;
    return kLayerFunctions[index - 1];
}

} // namespace BlendModes
