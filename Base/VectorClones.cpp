#include "Base/VectorClones.h"

#include <algorithm>
#include <atomic>

namespace VectorClones {

namespace {

std::atomic<int> gLimit{int(Width::Avx512)};

Width detect() {
#if QUARVEL_HAS_VECTOR_WIDTHS
    // The level checks take in every feature of the level, and whether the
    // system saves the wider registers.
    if (__builtin_cpu_supports("x86-64-v4"))
        return Width::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return Width::Avx2;
#endif
    return Width::Baseline;
}

} // namespace

Width supportedWidth() {
    static const Width supported = detect();
    return supported;
}

Width width() { return Width(std::min(int(supportedWidth()), gLimit.load(std::memory_order_relaxed))); }

Width limitWidth(Width widest) { return Width(gLimit.exchange(int(widest), std::memory_order_relaxed)); }

} // namespace VectorClones
