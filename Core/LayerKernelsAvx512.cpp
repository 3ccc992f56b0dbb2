// The tile loops of Core/LayerKernels.h at sixteen lanes, in a file of their
// own built for x86-64-v4 (see Core/CMakeLists.txt); they run only where
// VectorClones::width() says the processor has AVX-512.
#include "Base/VectorClones.h"

#if QUARVEL_HAS_VECTOR_WIDTHS

#define QUARVEL_LANE_TARGET forAvx512
#include "Core/LayerKernels.h"

#if !defined(__AVX512BW__) || !defined(__AVX512VL__)
#error "This file is built for x86-64-v4"
#endif

namespace LayerKernels {

void compositeBehindTileAvx512(uint8_t* dst, const uint8_t* src, float opacity, const TileSpan& span) {
    compositeBehindLanes<16>(dst, src, opacity, span);
}

void compositeTileAvx512(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16, const TileSpan& span,
                         bool fromMemory) {
    compositeTileAt<16>(mode, dst, src, opacity16, span, fromMemory);
}

void compositeNormalStackAvx512(uint8_t* dst, const uint32_t* under, const NormalLayer* layers, int count,
                                const TileSpan& span) {
    compositeNormalStackAt<16>(dst, under, layers, count, span);
}

void eraseTileAvx512(uint8_t* dst, const uint8_t* src, float strength) { eraseLanes<16>(dst, src, strength); }

void removeFromTileAvx512(uint8_t* dst, const uint8_t* src) { removeLanes<16>(dst, src); }

void transferTileAvx512(uint8_t* source, const uint8_t* mask, uint8_t* target, bool cut) {
    transferLanes<16>(source, mask, target, cut);
}

void maskPixelsAvx512(uint8_t* pixels, const uint8_t* mask) { maskLanes<16>(pixels, mask); }

void mixTileAvx512(uint8_t* d, const uint8_t* s, const uint8_t* m, size_t count) { mixLanes<16>(d, s, m, count); }

bool lowerTileAvx512(uint8_t* d, const uint8_t* m, size_t count, bool invert) {
    return lowerLanes<16>(d, m, count, invert);
}

} // namespace LayerKernels

#endif
