#include "Core/BlendModes.h"

#include <cstddef>

namespace BlendModes {

namespace {

// Indexed by LayerBlendType - 1, in the order of the enumeration.
constexpr Function kLayerFunctions[] = {
    darken,      multiple16,   colorburn16,   linearburn16, lighten,   screen16,   colordodge16, overlay16, softLight16,
    hardLight16, vividLight16, linearLight16, pinLight16,   hardMix16, difference, exclusion16,  subtract,
};
static_assert(sizeof(kLayerFunctions) / sizeof(kLayerFunctions[0]) == static_cast<size_t>(LayerBlendType::Substract));

} // namespace

Function layerFunction(LayerBlendType type) {
    const auto index = static_cast<uint32_t>(type);
    if (index == 0 || index > static_cast<uint32_t>(LayerBlendType::Substract))
        return nullptr;
    return kLayerFunctions[index - 1];
}

} // namespace BlendModes
