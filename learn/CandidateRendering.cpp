/*
 * Plays a single note of a patch offline and returns it as stereo or mono samples. The public
 * render functions size and zero their output first, then share one block loop that drives a fresh
 * engine, releases the note at the exact sample and hands each block to a callback that copies or
 * mixes it. Since every call has its own engine, no voice state carries over from one candidate to
 * the next.
 */
#include "learn/CandidateRendering.h"

#include "engine/synth/SynthEngine.h"
#include "io/core/OperationCancelled.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

// Two equal channels come out about 1.414 times as loud as either one, so the mono mix can exceed
// 1 even when both channels stay within it.
constexpr float kMonoScale = 0.70710677f; // 1 / sqrt(2)

// Renders the note block by block and hands each block's two channels to `sink(start, left,
// right, count)`. The engine lives exactly as long as the call.
template <typename Sink>
void RenderNote(const dsp::Patch& patch, double sampleRate, double lengthSeconds, double holdSeconds,
                std::size_t count, std::stop_token stop, Sink&& sink)
{
    auto engine = std::make_unique<dsp::SynthEngine>();
    engine->Prepare(sampleRate, kRenderBlockSamples, patch.quality);
    engine->SetPatch(patch);
    // Asked for only after the patch is set, because the default hold depends on that patch's
    // longest release.
    const std::size_t release =
        ReleaseSample(sampleRate, lengthSeconds, holdSeconds, static_cast<double>(engine->LongestRelease()));
    engine->NoteOnFrequency(patch.fundamental_hz, 1.0f);

    float left[kRenderBlockSamples];
    float right[kRenderBlockSamples];
    const auto render = [&](std::size_t from, std::size_t to) {
        engine->Render({left + from, to - from, right + from, to - from});
    };
    bool released = false;
    for (std::size_t start = 0; start < count; start += kRenderBlockSamples) {
        ThrowIfCancelled(stop);
        const std::size_t k = std::min(kRenderBlockSamples, count - start);
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        // A release at sample 300 falls in the block starting at 256: 44 samples are rendered, the
        // note is released, and the other 84 follow. A release at or past `count` never meets this
        // test, so such a note sounds to the end unreleased.
        if (!released && release < start + k) {
            // The release falls in this block (or before it): render up to it, then release.
            const std::size_t split = release > start ? release - start : 0;
            if (split > 0)
                render(0, split);
            engine->ReleaseAll();
            released = true;
            render(split, k);
        } else {
            render(0, k);
        }
        // The sink must take what it needs during the call, as the next block reuses both buffers.
        sink(start, left, right, k);
    }
}

} // namespace

std::size_t RenderSampleCount(double sampleRate, double lengthSeconds)
{
    const double samples = std::trunc(lengthSeconds * sampleRate);
    // The negated comparisons also turn away values that are not numbers, which would pass a plain
    // `<` test.
    if (!(lengthSeconds > 0.0) || !std::isfinite(lengthSeconds) || !(samples >= 1.0) || !std::isfinite(samples))
        return 0;
    return static_cast<std::size_t>(std::min(samples, 4e18)); // beyond memory: the allocation fails
}

std::size_t ReleaseSample(double sampleRate, double lengthSeconds, double holdSeconds, double longestReleaseSeconds)
{
    const double length = lengthSeconds > 0.0 ? lengthSeconds : 0.0;
    // With a length of 2 s and a longest release of 0.5 s the default hold is 1.5 s, sample 72000
    // at 48000 Hz. For a length of 0.02 s the minimum of 0.03 s is cut back to the length by the
    // clamp below.
    const double hold = holdSeconds > 0.0 ? holdSeconds : std::max(length - longestReleaseSeconds, 0.03);
    const double at = std::trunc(sampleRate * std::clamp(hold, 0.0, length));
    // A result that is not a number fails the comparison and gives 0, so it is never converted to
    // an integer.
    return at >= 0.0 ? static_cast<std::size_t>(std::min(at, 4e18)) : 0;
}

StereoRender RenderCandidate(const dsp::Patch& patch, double sampleRate, double lengthSeconds, double holdSeconds,
                             std::stop_token stop)
{
    ThrowIfCancelled(stop);
    const std::size_t count = RenderSampleCount(sampleRate, lengthSeconds);
    // Allocated before the rate is checked, so that a rate too low for the engine still gives
    // silence of the computed length.
    StereoRender out{std::vector<float>(count, 0.0f), std::vector<float>(count, 0.0f)};
    if (count == 0 || !(sampleRate > 1.0))
        return out;
    RenderNote(patch, sampleRate, lengthSeconds, holdSeconds, count, stop,
               [&](std::size_t start, const float* left, const float* right, std::size_t k) {
                   std::copy(left, left + k, out.left.begin() + static_cast<std::ptrdiff_t>(start));
                   std::copy(right, right + k, out.right.begin() + static_cast<std::ptrdiff_t>(start));
               });
    return out;
}

void RenderCandidateMonoInto(const dsp::Patch& patch, double sampleRate, double lengthSeconds, double holdSeconds,
                             std::stop_token stop, std::vector<float>& out)
{
    ThrowIfCancelled(stop);
    const std::size_t count = RenderSampleCount(sampleRate, lengthSeconds);
    // Clears what an earlier render left and fixes the length the sink writes into. If rendering
    // is cancelled later, `out` keeps the blocks done so far followed by zeros, so its contents
    // must not be used after the exception.
    out.assign(count, 0.0f);
    if (count == 0 || !(sampleRate > 1.0))
        return;
    // Mixed block by block: the same values as mixing the whole stereo render afterwards.
    RenderNote(patch, sampleRate, lengthSeconds, holdSeconds, count, stop,
               [&](std::size_t start, const float* left, const float* right, std::size_t k) {
                   for (std::size_t i = 0; i < k; ++i)
                       out[start + i] = (left[i] + right[i]) * kMonoScale;
               });
}

std::vector<float> RenderCandidateMono(const dsp::Patch& patch, double sampleRate, double lengthSeconds,
                                       double holdSeconds, std::stop_token stop)
{
    std::vector<float> out;
    RenderCandidateMonoInto(patch, sampleRate, lengthSeconds, holdSeconds, stop, out);
    return out;
}

} // namespace kestrune::learn
