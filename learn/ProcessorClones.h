#pragma once

// Marks a hot loop to be built twice by GCC: for AVX2 (four doubles a step) and for the
// baseline, the loader picking one for the processor. AVX2 alone brings no fused multiply-add
// (and contraction is off), so both give the same roundings. Left out under clang and the
// sanitizers, whose run-time setup does not expect resolver functions.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_PROCESSOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define KESTRUNE_PROCESSOR_CLONES
#endif
