#include "Core/BlendModes.h"

#include <algorithm>

namespace BlendModes {

unsigned int darken(unsigned int a, unsigned int b) { return std::min(a, b); }

unsigned int multiple16(unsigned int a, unsigned int b) { return (a * b) >> 16; }

unsigned int colorburn16(unsigned int a, unsigned int b) {
    if (b == 0)
        return 0;
    const unsigned int q = ((65535u - a) * 65536u) / b;
    return q <= 65535u ? 65535u - q : 0;
}

unsigned int linearburn16(unsigned int a, unsigned int b) { return a + b >= 65535u ? a + b - 65535u : 0; }

unsigned int lighten(unsigned int a, unsigned int b) { return std::max(a, b); }

unsigned int screen16(unsigned int a, unsigned int b) { return (4294967295u - (65535u - a) * (65535u - b)) >> 16; }

unsigned int colordodge16(unsigned int a, unsigned int b) {
    if (b == 65535u)
        return 65535u;
    return std::min(65535u, (a * 65536u) / (65535u - b));
}

unsigned int overlay16(unsigned int a, unsigned int b) {
    if (a <= 32767u)
        return (a * b * 2u) >> 16;
    return (4294967295u - (131070u - 2u * a) * (65535u - b)) >> 16;
}

unsigned int softLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return (a * (b + 32768u)) >> 16;
    return 65535u - (((98303u - b) * (65535u - a)) >> 16);
}

unsigned int hardLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return (a * b * 2u) >> 16;
    return (4294967295u - (131071u - 2u * b) * (65535u - a)) >> 16;
}

unsigned int vividLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return colorburn16(a, 2u * b);
    return std::min(65535u, (a * 65536u) / (131071u - 2u * b));
}

unsigned int linearLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return a + 2u * b >= 65535u ? a + 2u * b - 65535u : 0;
    return std::min(65535u, a + 2u * b - 65536u);
}

unsigned int pinLight16(unsigned int a, unsigned int b) {
    if (b <= 32767u)
        return std::min(a, 2u * b);
    return std::max(a, 2u * b - 65536u);
}

unsigned int hardMix16(unsigned int a, unsigned int b) {
    if (b == 0)
        return 0;
    return vividLight16(a, b) > 32767u ? 65535u : 0;
}

unsigned int difference(unsigned int a, unsigned int b) { return a > b ? a - b : b - a; }

unsigned int exclusion16(unsigned int a, unsigned int b) { return a + b - 2u * ((a * b) >> 16); }

unsigned int subtract(unsigned int a, unsigned int b) { return a >= b ? a - b : 0; }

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
