#pragma once
// QUARVEL_WIDE_VECTOR_CLONES marks a function whose loops gain from wider
// vectors: where the loader can pick a version for the processor it runs
// on, one is built for AVX2 beside the baseline. Both compute the same
// integers (the build never contracts to fused multiply-adds).
//
// Not in the thread-sanitizer build: the loader runs the version picker
// while it relocates a library, before that sanitizer's run-time is ready,
// and the process dies there. Nor with clang (the fuzz builds), which wants
// the attribute at a member's first declaration, in its class.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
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

// Kernels that gain most from wide vectors are built three times over from
// one template on their lane count: sixteen lanes for AVX-512 (x86-64-v4),
// eight for AVX2 and eight on the baseline. The widest version the processor
// and the system support runs; a test may lower that limit to run the
// others on the same machine, so every version is held to the same bytes.
// The versions are chosen when called, not by the loader, so this works in
// every build, the thread-sanitizer one included.
namespace VectorClones {

enum class Width : int { Baseline = 0, Avx2 = 1, Avx512 = 2 };

// The widest width this processor and its system run.
Width supportedWidth();
// What the kernels run at now: the supported width, no wider than the limit.
Width width();
// Sets the limit (Avx512 lifts it); returns the one before. Only the tests
// and benchmarks call it, to run every width on one machine.
Width limitWidth(Width widest);

} // namespace VectorClones

// GCC only: the file built for x86-64-v4 gets its flag from the build for
// GCC, and clang lacks the level names of the processor check.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QUARVEL_HAS_VECTOR_WIDTHS 1
#define QUARVEL_TARGET_AVX2 __attribute__((target("avx2")))

// Defines `result name params` to run, at the width VectorClones::width()
// gives, `avx512 args` (a function of a source file built for x86-64-v4: GCC
// gives code inlined from functions built for the baseline the wrong
// comparisons at that width), `kernel<8> args` built for AVX2 or `kernel<4>
// args` for the baseline: eight lanes there are split into SSE2 halves that
// GCC spills to the stack and masks lane by lane. kernel must be forced
// inline, so that it takes each version's instruction set.
#define QUARVEL_VECTOR_WIDTHS(result, name, avx512, kernel, params, args)                                             \
    QUARVEL_TARGET_AVX2 result name##Avx2 params { return kernel<8> args; }                                            \
    QUARVEL_VECTOR_WIDTHS_APART(result, name, avx512, name##Avx2, kernel, params, args)

// The same with the AVX2 version `avx2 args` given, from a source file of
// its own built with -mavx2: there the lane helpers may test a whole vector
// in one instruction, which a function only marked for AVX2 cannot choose
// at compile time.
#define QUARVEL_VECTOR_WIDTHS_APART(result, name, avx512, avx2, kernel, params, args)                                 \
    result name##Baseline params { return kernel<4> args; }                                                           \
    result name params {                                                                                              \
        switch (VectorClones::width()) {                                                                              \
        case VectorClones::Width::Avx512:                                                                             \
            return avx512 args;                                                                                       \
        case VectorClones::Width::Avx2:                                                                               \
            return avx2 args;                                                                                         \
        default:                                                                                                      \
            return name##Baseline args;                                                                               \
        }                                                                                                             \
    }
#else
#define QUARVEL_HAS_VECTOR_WIDTHS 0
#define QUARVEL_VECTOR_WIDTHS(result, name, avx512, kernel, params, args)                                             \
    result name params { return kernel<8> args; }
#define QUARVEL_VECTOR_WIDTHS_APART(result, name, avx512, avx2, kernel, params, args)                                 \
    result name params { return kernel<8> args; }
#endif

// A file built with the lane helpers left to the compiler
// (QUARVEL_LANE_INLINE_CHOSEN, Core/BlendModes.h) holds functions of one
// instruction set only: a helper kept out of line and called from a function
// of another set would read its vectors from the wrong registers.
#if defined(QUARVEL_LANE_INLINE_CHOSEN)
#undef QUARVEL_WIDE_VECTOR_CLONES
#define QUARVEL_WIDE_VECTOR_CLONES \
    static_assert(false, "no vector clones where the lane helpers may stay out of line");
#undef QUARVEL_TARGET_AVX2
#define QUARVEL_TARGET_AVX2 static_assert(false, "no AVX2 function where the lane helpers may stay out of line");
#endif
