#pragma once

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

// The build for the best target allowed now; owners choose it when they are prepared, so the
// audio thread calls it directly.
WindowSumsFunction ChooseWindowSums();

} // namespace kestrune::dsp
