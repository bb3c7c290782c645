#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune::dsp {

// The FIR sums of a decimator bank: each window is rows of kWindowRowWidth channels (doubles
// holding float samples, oldest row first), and channel ch of its output is the sum over rows
// j = first .. last of c[j] row[j][ch], accumulated in double as two partial sums (even and odd
// rows from `first`) added at the end. Every target performs the same operations in the same
// order for each channel, so the result does not depend on the vector width. Windows are summed
// side by side so that they share each coefficient. Written once over Highway's vectors and run
// on the best target allowed (SimdTargets.h). Channels 0 .. channels-1 (2, 4 or 6) are written to
// out[w];
// the row after the last one read must exist (the sums read a vector's width past a row).
inline constexpr int kWindowRowWidth = 6;

using WindowSumsFunction = void (*)(const double* const* windows, int count, int channels, const double* c,
                                   std::uint32_t first, std::uint32_t last, float* const* out);

// The same sums over a line of rows (`stride` doubles apart), one window per output: output i's
// window starts at row (i + 1) * factor - 1, and its first `width` lanes (a multiple of 8, at
// most stride) go to out[i * outStride ..]. Each lane is summed as one channel above. Of each
// block of eight lanes only the first `used` (1 .. 8) need be summed: the others may be left as
// they are or summed too.
using LineSumsFunction = void (*)(const double* line, std::size_t stride, int width, int used, std::uint32_t outputs,
                                  std::uint32_t factor, const double* c, std::uint32_t first, std::uint32_t last,
                                  float* out, std::size_t outStride);

// The builds for the best target allowed now; owners choose them when they are prepared, so the
// audio thread calls them directly.
WindowSumsFunction ChooseWindowSums();
LineSumsFunction ChooseLineSums();

} // namespace kestrune::dsp
