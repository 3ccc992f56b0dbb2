#pragma once
// QUARVEL_WIDE_VECTOR_CLONES marks a function whose loops gain from wider
// vectors: where the loader can pick a version for the processor it runs
// on, one is built for AVX2 beside the baseline. Both compute the same
// integers (the build never contracts to fused multiply-adds).
//
// Not in the thread-sanitizer build: the loader runs the version picker
// while it relocates a library, before that sanitizer's run-time is ready,
// and the process dies there.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
#define QUARVEL_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#define QUARVEL_HAS_WIDE_VECTOR_CLONES 1
#else
#define QUARVEL_WIDE_VECTOR_CLONES
#define QUARVEL_HAS_WIDE_VECTOR_CLONES 0
#endif

// What a clone calls with vector values must be inlined into it. A function
// built for the baseline passes and returns 256-bit vectors in memory, the
// AVX2 clone expects them in registers, so an out-of-line call between the
// two reads garbage. Lambdas inside a clone are separate functions built for
// the baseline: they need this too whenever they take or return vectors.
#if defined(__GNUC__)
#define QUARVEL_ALWAYS_INLINE __attribute__((always_inline))
#else
#define QUARVEL_ALWAYS_INLINE
#endif
