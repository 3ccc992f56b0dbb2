// The tile loops of Core/LayerKernels.h at sixteen lanes, in a file of their
// own built for x86-64-v4 (see Core/CMakeLists.txt); they run only where
// VectorClones::width() says the processor has AVX-512.
#if defined(__GNUC__) && defined(__x86_64__)

#define QUARVEL_LANE_TARGET forAvx512
#include "Core/LayerKernels.h"

#if !defined(__AVX512BW__) || !defined(__AVX512VL__)
#error "This file is built for x86-64-v4"
#endif

namespace LayerKernels {

void compositeBehindTileAvx512(uint8_t* dst, const uint8_t* src, float opacity) {
    compositeBehindLanes<16>(dst, src, opacity);
}

void compositeTileAvx512(uint32_t mode, uint8_t* dst, const uint8_t* src, unsigned int opacity16) {
    compositeTileAt<16>(mode, dst, src, opacity16);
}

} // namespace LayerKernels

#endif
