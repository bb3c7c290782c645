#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define KESTRUNE_HAS_MXCSR 1
#endif

namespace kestrune::dsp {

// Flush-to-zero and denormals-are-zero for the duration of a render: decaying filter and smoother
// states must not fall into the slow denormal range. Restores the caller's mode on exit.
class ScopedFlushDenormals {
public:
#if KESTRUNE_HAS_MXCSR
    ScopedFlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero); }
    ~ScopedFlushDenormals() { _mm_setcsr(saved_); }
#else
    ScopedFlushDenormals() = default;
#endif
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
#if KESTRUNE_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved_;
#endif
};

} // namespace kestrune::dsp
