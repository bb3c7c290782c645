/*
 * Runs the lane blocks over plain arrays at the vector width of the target chosen at run time, so
 * that a test can set them against scalar code. The body is compiled once per target:
 * foreach_target.h includes this path again under another HWY_NAMESPACE, and each pass makes its
 * own set of Impl functions. On the pass where HWY_ONCE holds, those functions go into dispatch
 * tables, and the plain wrappers call through them. No state is kept between calls; whatever a
 * block carries over goes in and out through the arrays.
 */
#include "tests/engine/dsp/LaneBlocksTargets.h"

#include "engine/dsp/HighwayFirst.h"

#undef HWY_TARGET_INCLUDE
// Has to name this very file, since it is the path foreach_target.h includes for the further
// targets.
#define HWY_TARGET_INCLUDE "tests/engine/dsp/LaneBlocksTargets.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "engine/dsp/LaneBlocks-inl.h"

HWY_BEFORE_NAMESPACE();
namespace kestrune::dsp::lane_blocks_test::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
namespace lane = kestrune::dsp::HWY_NAMESPACE::lane;

void RunFloatBlocksImpl(const float* x, const float* gain, const float* tanhGain, std::size_t n, float* tanh,
                        float* flush, float* drive)
{
    const hn::ScalableTag<float> d;
    // There is no tail loop: a part vector at the end would read and write past the arrays. A
    // multiple of 16 fits, as 16 floats fill a 512-bit vector and narrower widths divide it.
    for (std::size_t i = 0; i < n; i += hn::Lanes(d)) {
        const auto v = hn::LoadU(d, x + i);
        hn::StoreU(lane::FastTanh(d, v), d, tanh + i);
        hn::StoreU(lane::FlushTiny(d, v), d, flush + i);
        hn::StoreU(lane::DriveShape(d, v, hn::LoadU(d, gain + i), hn::LoadU(d, tanhGain + i)), d, drive + i);
    }
}

void RunSineImpl(const double* cycles, std::size_t n, double* sine)
{
    const hn::ScalableTag<double> d;
    for (std::size_t i = 0; i < n; i += hn::Lanes(d))
        hn::StoreU(lane::SineOfCycles(d, hn::LoadU(d, cycles + i)), d, sine + i);
}

void RunOscillatorImpl(const double* phase, const double* increment, const double* width, std::size_t n,
                       float* saw, float* pulse, float* triangleOut, float* triangle, float* sine, double* next)
{
    const hn::ScalableTag<double> d;
    // Holds one float per double lane, so the float arrays advance by the same Lanes(d) as the
    // double ones.
    const lane::FloatOf<decltype(d)> df;
    for (std::size_t i = 0; i < n; i += hn::Lanes(d)) {
        const auto t = hn::LoadU(d, phase + i);
        const auto dt = hn::LoadU(d, increment + i);
        const auto blep = lane::PolyBlep(d, t, dt);
        hn::StoreU(lane::Saw(d, t, blep), df, saw + i);
        const auto p = lane::Pulse(d, t, dt, hn::LoadU(d, width + i), blep);
        hn::StoreU(p, df, pulse + i);
        // Loaded before TriangleFrom and stored after it, so the input state is overwritten; a
        // caller that needs it again must keep a copy.
        auto state = hn::LoadU(df, triangle + i);
        hn::StoreU(lane::TriangleFrom(d, dt, p, state), df, triangleOut + i);
        hn::StoreU(state, df, triangle + i);
        hn::StoreU(lane::Sine(d, t), df, sine + i);
        hn::StoreU(lane::Advance(d, t, dt), d, next + i);
    }
}

void RunSvfImpl(const float* const* in, std::size_t n, float* const* out)
{
    const hn::ScalableTag<float> d;
    for (std::size_t i = 0; i < n; i += hn::Lanes(d)) {
        // A lambda does not take on the target attributes of the function around it, so it needs
        // HWY_ATTR to use vector operations.
        const auto at = [&](int k) HWY_ATTR { return hn::LoadU(d, in[k] + i); };
        const auto step = lane::SvfTick(d, at(0), at(1), at(2), at(3), at(4), at(5));
        hn::StoreU(step.band, d, out[0] + i);
        hn::StoreU(step.low, d, out[1] + i);
        hn::StoreU(lane::SvfHigh(at(0), at(6), step), d, out[2] + i);
        hn::StoreU(step.next1, d, out[3] + i);
        hn::StoreU(step.next2, d, out[4] + i);
    }
}

void RunLadderImpl(const float* const* in, std::size_t n, float* const* out)
{
    const hn::ScalableTag<float> d;
    for (std::size_t i = 0; i < n; i += hn::Lanes(d)) {
        const auto at = [&](int k) HWY_ATTR { return hn::LoadU(d, in[k] + i); };
        lane::LadderLanes<hn::ScalableTag<float>> v{at(0), at(1), at(2), at(3), at(4), at(5),
                                                    at(6), at(7), at(8), at(9), at(10)};
        // Works on v in place, which is why the outputs are read from the struct that held the
        // inputs.
        lane::LadderRun(d, v);
        hn::StoreU(v.x, d, out[0] + i);
        hn::StoreU(v.s1, d, out[1] + i);
        hn::StoreU(v.s2, d, out[2] + i);
        hn::StoreU(v.s3, d, out[3] + i);
        hn::StoreU(v.s4, d, out[4] + i);
    }
}

} // namespace kestrune::dsp::lane_blocks_test::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kestrune::dsp::lane_blocks_test {

// Each table holds one entry per compiled target, and HWY_DYNAMIC_DISPATCH picks the entry when
// the wrapper is called, so a target restriction must be set before the call.
HWY_EXPORT(RunFloatBlocksImpl);
HWY_EXPORT(RunSineImpl);
HWY_EXPORT(RunOscillatorImpl);
HWY_EXPORT(RunSvfImpl);
HWY_EXPORT(RunLadderImpl);

void RunFloatBlocks(const float* x, const float* gain, const float* tanhGain, std::size_t n, float* tanh,
                    float* flush, float* drive)
{
    HWY_DYNAMIC_DISPATCH(RunFloatBlocksImpl)(x, gain, tanhGain, n, tanh, flush, drive);
}

void RunSine(const double* cycles, std::size_t n, double* sine) { HWY_DYNAMIC_DISPATCH(RunSineImpl)(cycles, n, sine); }

void RunOscillator(const double* phase, const double* increment, const double* width, std::size_t n, float* saw,
                   float* pulse, float* triangleOut, float* triangle, float* sine, double* next)
{
    HWY_DYNAMIC_DISPATCH(RunOscillatorImpl)(phase, increment, width, n, saw, pulse, triangleOut, triangle, sine, next);
}

void RunSvf(const float* const* in, std::size_t n, float* const* out) { HWY_DYNAMIC_DISPATCH(RunSvfImpl)(in, n, out); }

void RunLadder(const float* const* in, std::size_t n, float* const* out)
{
    HWY_DYNAMIC_DISPATCH(RunLadderImpl)(in, n, out);
}

} // namespace kestrune::dsp::lane_blocks_test
#endif
