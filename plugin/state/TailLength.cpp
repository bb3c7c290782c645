#include "plugin/state/TailLength.h"

#include "model/RelativeMacros.h"
#include "model/TempoSync.h"

#include <algorithm>
#include <cmath>

namespace kestrune::plugin {
namespace {

constexpr double kMinFeedback = 0.001;
constexpr double kMaxFeedback = 0.98;
constexpr double kSixtyDecibels = 0.001; // amplitude ratio the echoes must fall to
constexpr double kReverbDecayFactor = 2.0;

// The tail of a working copy of a patch, changed in place.
double WorkingCopyTailSeconds(dsp::Patch& working, float bpm)
{
    dsp::ApplyTempoSync(working, bpm > 0.0f ? bpm : working.performance.bpm);
    dsp::ApplyRelativeMacros(working);

    float release = working.env.release;
    for (const dsp::SourceLayer& layer : working.mix.engine)
        release = std::max(release, layer.amp_env.release);
    return TailSeconds(release, working.fx.delay_feedback, working.fx.delay_time, working.fx.reverb_decay);
}

} // namespace

double TailSeconds(double releaseSeconds, double delayFeedback, double delayTimeSeconds, double reverbDecaySeconds)
{
    // NaN feedback counts as the quietest echo rather than poisoning the estimate.
    const double feedback = std::isnan(delayFeedback) ? kMinFeedback : std::clamp(delayFeedback, kMinFeedback, kMaxFeedback);
    const double echoes = std::ceil(std::log(kSixtyDecibels) / std::log(feedback));
    const double delayTail = echoes * delayTimeSeconds;
    const double reverbTail = kReverbDecayFactor * reverbDecaySeconds;
    return std::max(reverbTail, delayTail) + releaseSeconds;
}

double PatchTailSeconds(const dsp::Patch& patch, float bpm)
{
    dsp::Patch working = patch;
    return WorkingCopyTailSeconds(working, bpm);
}

double PatchTailSeconds(const dsp::Patch& patch, float bpm, dsp::Patch& scratch)
{
    scratch = patch;
    return WorkingCopyTailSeconds(scratch, bpm);
}

} // namespace kestrune::plugin
