// The composite loops of Core/LayerKernels.h at eight lanes, in a file of
// their own built with -mavx2 (see Core/CMakeLists.txt), so that the lane
// helpers there take AVX2's own instructions; they run only where
// VectorClones::width() says the processor has AVX2.
#include "Base/VectorClones.h"

#if QUARVEL_HAS_VECTOR_WIDTHS

#define QUARVEL_LANE_TARGET forAvx2
#include "Core/LayerKernels.h"

#if !defined(__AVX2__)
#error "This file is built with -mavx2"
#endif

namespace LayerKernels {

void compositeBehindTileAvx2(uint8_t* dst, const uint8_t* src, float opacity, const TileSpan& span) {
    compositeBehindLanes<8>(dst, src, opacity, span);
}

void compositeTileAvx2(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16, const TileSpan& span,
                       bool fromMemory) {
    compositeTileAt<8>(mode, dst, src, opacity16, span, fromMemory);
}

void compositeNormalStackAvx2(uint8_t* dst, const uint32_t* under, const NormalLayer* layers, int count,
                              const TileSpan& span) {
    compositeNormalStackAt<8>(dst, under, layers, count, span);
}

} // namespace LayerKernels

#endif
