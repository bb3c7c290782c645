/*
 * Converts host parameters between plain and normalised values and moves them in and out of a
 * HostPatch. Writing turns the normalised value into a plain one and stores it through
 * SetControlValue or WritePerformanceValue; reading fetches the plain value and normalises it.
 * Discrete performance values are rounded in the conversions, so WritePerformanceValue relies on
 * getting whole numbers within the table's range and does not check that itself. Nothing is
 * remembered between calls; the patch passed in is the one thing changed.
 */
#include "plugin/state/HostParameterValues.h"

#include "model/Clamp.h"
#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/SanitizePatch.h"
#include "plugin/state/HostParameterInfo.h"

#include <cmath>
#include <cstdint>

namespace kestrune::plugin {
namespace {

using dsp::FilterMode;
using dsp::FilterModel;

constexpr float kFlagOn = 1.0f;
constexpr float kFlagOff = 0.0f;
constexpr int kLadderFilterType = 4;
constexpr int kFilterModeCount = 4;

float Flag(bool on) { return on ? kFlagOn : kFlagOff; }
// Flags arrive here already rounded to 0 or 1, so the real switching point lies in
// NormalizedToHostValue: a normalised 0.5 rounds to 1 and turns the flag on.
bool FlagFromPlain(float plain) { return plain > 0.5f; }

// The host shows one "filter type" 0..4: the four modes of the multimode filter, then the ladder.
float FilterType(FilterModel model, FilterMode mode)
{
    if (model == FilterModel::Ladder)
        return static_cast<float>(kLadderFilterType);
    // The mode numbers double as host steps, so the order of FilterMode's values is part of what
    // saved automation means. A mode numbered 4 or more reads as 0, because it would otherwise
    // pass for the ladder.
    const int m = static_cast<int>(mode);
    return static_cast<float>(m < kFilterModeCount ? m : 0);
}

void SetFilterType(FilterModel& model, FilterMode& mode, int type)
{
    // Type 4 selects the ladder and resets the mode to LowPass, so an earlier multimode choice is
    // not remembered. A type outside 0..4 ends up as multimode low-pass.
    model = type == kLadderFilterType ? FilterModel::Ladder : FilterModel::Multimode;
    mode = type < kFilterModeCount && type >= 0 ? static_cast<FilterMode>(type) : FilterMode::LowPass;
}

// "Sequence Bars" shows the bar count 1, 2, 4 or 8 as 0..3.
float BarsStep(std::uint8_t bars)
{
    // Counts between the steps go up to the next one: 3 bars read as step 2, which stands for 4. A
    // count of 0 reads as one bar, and anything above 4 as eight.
    if (bars <= 1)
        return 0.0f;
    if (bars == 2)
        return 1.0f;
    if (bars <= 4)
        return 2.0f;
    return 3.0f;
}

void SetBars(dsp::PerformanceSettings& performance, int step)
{
    // The step must be 0..3, which the caller's clamped and rounded value ensures; step 3 gives 1
    // << 3 = 8 bars. A negative step would make the shift undefined.
    const auto bars = static_cast<std::uint8_t>(1u << step);
    // Writing the count the patch already has must leave the layout alone. Without this test,
    // applying unchanged host values to a patch would reset its three layout fields.
    if (bars != performance.bars) { // a new length starts the sequence layout afresh
        performance.sequence_length = 0;
        performance.sequence_rate = 4;
        performance.sequence_long_first = false;
    }
    performance.bars = bars;
}

// Plain value of a performance parameter in the patch.
float ReadPerformanceValue(const dsp::HostPatch& host, std::size_t index)
{
    const dsp::Patch& p = host.patch;
    const auto& layer = p.mix.engine;
    // The results may lie outside the table's range, for instance a bpm of 400;
    // HostValueToNormalized clamps them afterwards.
    switch (index) {
    case kArchitectureParameter: return static_cast<float>(p.architecture);
    case kOsc2WaveParameter: return static_cast<float>(p.classic.osc2_wave);
    case kBusFilterParameter: return FilterType(p.filter.model, p.filter.mode);
    case kSubFilterParameter: return FilterType(layer[dsp::kSlotSubtractive].filter_model, layer[dsp::kSlotSubtractive].filter_mode);
    case kFmFilterParameter: return FilterType(layer[dsp::kSlotFm].filter_model, layer[dsp::kSlotFm].filter_mode);
    case kAddFilterParameter: return FilterType(layer[dsp::kSlotAdditive].filter_model, layer[dsp::kSlotAdditive].filter_mode);
    case kSubOnParameter: return Flag(layer[dsp::kSlotSubtractive].enabled);
    case kFmOnParameter: return Flag(layer[dsp::kSlotFm].enabled);
    case kAddOnParameter: return Flag(layer[dsp::kSlotAdditive].enabled);
    case kDriveOnParameter: return Flag(p.fx.saturation_enabled);
    case kToneOnParameter: return Flag(p.fx.tone_enabled);
    case kChorusOnParameter: return Flag(p.fx.chorus_enabled);
    case kDelayOnParameter: return Flag(p.fx.delay_enabled);
    case kReverbOnParameter: return Flag(p.fx.reverb_enabled);
    // Any mode but Sequence reads as off, while writing off selects Keys.
    case kSequencerOnParameter: return Flag(p.performance.mode == dsp::PerformanceMode::Sequence);
    case kSoloParameter: return Flag(p.performance.voice_mode == dsp::VoiceMode::Monophonic);
    case kLatchParameter: return Flag(host.keyboardLatch);
    case kHostSyncParameter: return Flag(host.hostTempoSync);
    case kTempoParameter: return p.performance.bpm;
    case kSequenceGateParameter: return p.performance.gate;
    case kSequenceSwingParameter: return p.performance.swing;
    case kSequenceBarsParameter: return BarsStep(p.performance.bars);
    default: return 0.0f; // the retired performance parameters
    }
}

void WritePerformanceValue(dsp::HostPatch& host, std::size_t index, float plain)
{
    dsp::Patch& p = host.patch;
    auto& layer = p.mix.engine;
    // The cast drops the fraction, so it depends on the rounding in NormalizedToHostValue: an
    // unrounded 2.9 would become 2. The continuous cases use plain and ignore the step.
    const int step = static_cast<int>(plain); // discrete plain values are whole numbers
    switch (index) {
    case kArchitectureParameter:
        p.architecture = static_cast<dsp::Architecture>(step);
        // The repair sees the patch as it stands at this moment; values stored later are not
        // covered by this call.
        dsp::SanitizePatch(p); // another architecture may need other repairs
        break;
    case kOsc2WaveParameter: p.classic.osc2_wave = static_cast<dsp::ClassicWave>(step); break;
    case kBusFilterParameter: SetFilterType(p.filter.model, p.filter.mode, step); break;
    case kSubFilterParameter: SetFilterType(layer[dsp::kSlotSubtractive].filter_model, layer[dsp::kSlotSubtractive].filter_mode, step); break;
    case kFmFilterParameter: SetFilterType(layer[dsp::kSlotFm].filter_model, layer[dsp::kSlotFm].filter_mode, step); break;
    case kAddFilterParameter: SetFilterType(layer[dsp::kSlotAdditive].filter_model, layer[dsp::kSlotAdditive].filter_mode, step); break;
    case kSubOnParameter: layer[dsp::kSlotSubtractive].enabled = FlagFromPlain(plain); break;
    case kFmOnParameter: layer[dsp::kSlotFm].enabled = FlagFromPlain(plain); break;
    case kAddOnParameter: layer[dsp::kSlotAdditive].enabled = FlagFromPlain(plain); break;
    case kDriveOnParameter: p.fx.saturation_enabled = FlagFromPlain(plain); break;
    case kToneOnParameter: p.fx.tone_enabled = FlagFromPlain(plain); break;
    case kChorusOnParameter: p.fx.chorus_enabled = FlagFromPlain(plain); break;
    case kDelayOnParameter: p.fx.delay_enabled = FlagFromPlain(plain); break;
    case kReverbOnParameter: p.fx.reverb_enabled = FlagFromPlain(plain); break;
    case kSequencerOnParameter:
        p.performance.mode = FlagFromPlain(plain) ? dsp::PerformanceMode::Sequence : dsp::PerformanceMode::Keys;
        break;
    case kSoloParameter:
        p.performance.voice_mode = FlagFromPlain(plain) ? dsp::VoiceMode::Monophonic : dsp::VoiceMode::Polyphonic;
        break;
    case kLatchParameter: host.keyboardLatch = FlagFromPlain(plain); break;
    case kHostSyncParameter: host.hostTempoSync = FlagFromPlain(plain); break;
    case kTempoParameter: p.performance.bpm = plain; break;
    case kSequenceGateParameter: p.performance.gate = plain; break;
    case kSequenceSwingParameter: p.performance.swing = plain; break;
    case kSequenceBarsParameter: SetBars(p.performance, step); break;
    default: break; // the retired performance parameters control nothing
    }
}

} // namespace

float HostValueToNormalized(std::size_t index, float plain)
{
    // Controls leave their scaling to the model, whereas the performance parameters below are
    // scaled linearly over their row's range.
    if (const std::optional<dsp::ControlId> id = HostParameterControlId(index))
        return dsp::Clamp01(dsp::ValueToNormalized(*id, plain));
    const PerformanceParameterRow* row = FindPerformanceParameter(index);
    if (row == nullptr)
        return 0.0f;
    // Rounding first puts a discrete value on a step: a filter type of 2.6 counts as 3 and gives 3
    // / 4 = 0.75.
    const float x = row->discrete ? std::round(plain) : plain;
    // The division needs a row whose maximum differs from its minimum, which holds for the whole
    // table and must hold for new rows. A tempo of 120 gives (120 - 30) / 270, about 0.333.
    return dsp::Clamp01((x - row->minimum) / (row->maximum - row->minimum));
}

float NormalizedToHostValue(std::size_t index, float normalized)
{
    // Clamping before scaling is what keeps performance values inside their row's range, and so
    // the casts and the shift in WritePerformanceValue within bounds.
    const float v = dsp::Clamp01(normalized);
    if (const std::optional<dsp::ControlId> id = HostParameterControlId(index))
        return dsp::NormalizedToValue(*id, v); // 0 for a retired control
    const PerformanceParameterRow* row = FindPerformanceParameter(index);
    if (row == nullptr)
        return 0.0f;
    const float plain = row->minimum + (row->maximum - row->minimum) * v;
    if (!row->discrete)
        return plain;
    // A filter type at 0.6 gives 2.4 and so step 2. Halves round away from zero: Sequence Bars at
    // 0.5 gives 1.5, step 2, which means four bars.
    const float step = std::round(plain);
    // The retired architecture plays as hybrid (the sound's repair turns one into the other), so
    // the host reads back the architecture that plays.
    if (index == kArchitectureParameter && step == static_cast<float>(dsp::Architecture::Retired))
        return static_cast<float>(dsp::Architecture::Hybrid);
    return step;
}

float SnapHostValue(std::size_t index, float normalized)
{
    // The round trip through the plain value does the snapping: a filter type at 0.6 becomes 2 and
    // comes back as 0.5. It also carries over the replacement of the retired architecture.
    return HostValueToNormalized(index, NormalizedToHostValue(index, normalized));
}

float ReadHostParameter(const dsp::HostPatch& patch, std::size_t index)
{
    if (const std::optional<dsp::ControlId> id = HostParameterControlId(index))
        return HostValueToNormalized(index, dsp::GetControlValue(patch.patch, *id));
    // The retired performance parameters all have a minimum of 0, so they read as 0 whatever was
    // written to them. Indices beyond 250 read as 0 as well.
    if (!IsPerformanceParameter(index) || IsRetiredPerformanceParameter(index))
        return HostValueToNormalized(index, 0.0f);
    return HostValueToNormalized(index, ReadPerformanceValue(patch, index));
}

void WriteHostParameter(dsp::HostPatch& patch, std::size_t index, float normalized)
{
    // Converting first gives both branches a plain value taken from a clamped position.
    const float plain = NormalizedToHostValue(index, normalized);
    if (const std::optional<dsp::ControlId> id = HostParameterControlId(index)) {
        dsp::SetControlValue(patch.patch, *id, plain); // does nothing for a retired control
        return;
    }
    if (IsPerformanceParameter(index))
        WritePerformanceValue(patch, index, plain);
}

} // namespace kestrune::plugin
