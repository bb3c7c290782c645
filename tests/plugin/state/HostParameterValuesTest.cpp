// Plain/normalised conversions and reading and writing parameters in a HostPatch.
#include "plugin/state/HostParameterValues.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "plugin/state/HostParameterInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace kestrune::plugin {
namespace {

// Serves both as an input to the conversions, where the cases expect 0, and as damage planted in a
// patch. NaN compares unequal to itself, so a field that should still hold it is checked with
// std::isnan, not EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A byte-exact copy, so that "wrote nothing" can be checked with memcmp.
std::unique_ptr<dsp::HostPatch> CopyBytes(const dsp::HostPatch& source)
{
    auto copy = std::make_unique<dsp::HostPatch>();
    // The whole object is copied, padding included, because SameBytes compares padding too and a
    // plain assignment need not carry it over. The cast to void* keeps compilers from warning
    // about a raw write over a class object.
    std::memcpy(static_cast<void*>(copy.get()), &source, sizeof source);
    return copy;
}

bool SameBytes(const dsp::HostPatch& a, const dsp::HostPatch& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(HostParameterConversion, PlainAndNormalisedValues)
{
    struct Case {
        std::size_t index;
        float normalized;
        float plain;    // NormalizedToHostValue
        float snapped;  // the value a parameter stores
    };
    // Stepped parameters clamp to 0..1, scale by the top step and round. Architecture at 0.3 gives
    // 0.3 * 4 = 1.2, so step 1, which snaps to 1/4; at 0.65 it gives 2.6, so step 3, which is then
    // replaced by 4. Bars at 0.5 give 1.5, so step 2 of 3. Tempo is linear over 30..300, hence 30
    // + 0.5 * 270 = 165. An index equal to kHostParameterCount is past the end and gives 0 rather
    // than an error.
    const Case cases[] = {
        {kArchitectureParameter, 0.3f, 1.0f, 0.25f},
        {kArchitectureParameter, 0.4f, 2.0f, 0.5f}, // 1.6 rounds up
        {kArchitectureParameter, kNaN, 0.0f, 0.0f},
        {kArchitectureParameter, 7.0f, 4.0f, 1.0f},
        {kArchitectureParameter, 0.75f, 4.0f, 1.0f}, // the retired step 3 plays, and reads, as hybrid
        {kArchitectureParameter, 0.65f, 4.0f, 1.0f},
        {kArchitectureParameter, -2.0f, 0.0f, 0.0f},
        {kSequenceBarsParameter, 0.5f, 2.0f, 2.0f / 3.0f},
        {kTempoParameter, 0.5f, 165.0f, 0.5f},
        {kSequenceSwingParameter, 1.0f, 0.49f, 1.0f},
        {kRetiredGrainFilterParameter, 0.3f, 1.0f, 0.25f}, // retired, but still holds host values
        {63, 0.7f, 0.0f, 0.0f},                            // a retired control holds nothing
        {175, 1.0f, 0.0f, 0.0f},
        {0, 0.25f, 0.25f, 0.25f},                          // OUTPUT / GAIN 0..1
        {9, 0.0f, 20.0f, 0.0f},                            // CUTOFF, exponential
        {9, 1.0f, 24000.0f, 1.0f},
        {58, 0.5f, 25.0f, 24.0f / 47.0f},                  // PARTIALS 1..48, stepped: 24.5 rounds to 25
        {kHostParameterCount, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " at " + std::to_string(c.normalized));
        EXPECT_FLOAT_EQ(NormalizedToHostValue(c.index, c.normalized), c.plain);
        EXPECT_FLOAT_EQ(SnapHostValue(c.index, c.normalized), c.snapped);
    }
    // A geometric midpoint for the exponential cutoff.
    EXPECT_NEAR(NormalizedToHostValue(9, 0.5f), std::sqrt(20.0f * 24000.0f), 0.01f);
}

TEST(HostParameterConversion, PlainToNormalisedClampsAndRounds)
{
    struct Case {
        std::size_t index;
        float plain;
        float normalized;
    };
    // Tempo 120 gives (120 - 30) / 270 = 1/3, and 10 is raised to the low end, 30, and so gives 0.
    // The retired architecture step is not redirected in this direction: 2.5 rounds to 3 and comes
    // out as 0.75, although NormalizedToHostValue turns 0.75 into 4. A plain value sent through
    // both functions need not come back unchanged.
    const Case cases[] = {
        {kArchitectureParameter, 2.4f, 0.5f},
        {kArchitectureParameter, 2.5f, 0.75f}, // halves round away from zero
        {kArchitectureParameter, 9.0f, 1.0f},
        {kTempoParameter, 120.0f, 1.0f / 3.0f},
        {kTempoParameter, 10.0f, 0.0f},
        {kTempoParameter, kNaN, 0.0f},
        {0, -3.0f, 0.0f},
        {0, kNaN, 0.0f},
        {122, 18000.0f, 0.0f}, // retired control
        {kHostParameterCount, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(HostValueToNormalized(c.index, c.plain), c.normalized) << c.index << " " << c.plain;
}

// Every performance parameter writes its own field and reads it back.
TEST(HostParameterPerformance, EachParameterWritesAndReadsItsField)
{
    using Check = std::function<bool(const dsp::HostPatch&)>;
    struct Case {
        std::size_t index;
        float normalized;
        Check written;
    };
    // Binding to a const reference keeps the helper alive until the end of the test, which the
    // lambdas below need because they capture it by reference. The pointer it returns leads into
    // the given patch and is valid only as long as that patch.
    const auto& layers = [](const dsp::HostPatch& h) -> const dsp::SourceLayer* { return h.patch.mix.engine; };
    // Many checks also look at a neighbouring field, so a write that lands in the wrong layer or
    // effect fails. A filter type has five steps, and one host value sets both model and mode: 0.5
    // is step 2, Multimode with HighPass, and 1.0 is step 4, Ladder with LowPass. Swing at 0.5 is
    // half of its 0.49 maximum, 0.245.
    const Case cases[] = {
        {kOsc2WaveParameter, 1.0f, [](auto& h) { return h.patch.classic.osc2_wave == dsp::ClassicWave::Sine; }},
        {kBusFilterParameter, 1.0f, [](auto& h) { return h.patch.filter.model == dsp::FilterModel::Ladder && h.patch.filter.mode == dsp::FilterMode::LowPass; }},
        {kBusFilterParameter, 0.5f, [](auto& h) { return h.patch.filter.model == dsp::FilterModel::Multimode && h.patch.filter.mode == dsp::FilterMode::HighPass; }},
        {kSubFilterParameter, 0.75f, [&](auto& h) { return layers(h)[0].filter_mode == dsp::FilterMode::Notch && layers(h)[1].filter_mode == dsp::FilterMode::LowPass; }},
        {kFmFilterParameter, 1.0f, [&](auto& h) { return layers(h)[1].filter_model == dsp::FilterModel::Ladder && layers(h)[0].filter_model == dsp::FilterModel::Multimode; }},
        {kAddFilterParameter, 0.25f, [&](auto& h) { return layers(h)[2].filter_mode == dsp::FilterMode::BandPass && layers(h)[4].filter_mode == dsp::FilterMode::LowPass; }},
        {kSubOnParameter, 0.0f, [&](auto& h) { return !layers(h)[0].enabled && layers(h)[1].enabled; }},
        {kFmOnParameter, 0.0f, [&](auto& h) { return !layers(h)[1].enabled && layers(h)[2].enabled; }},
        {kAddOnParameter, 0.0f, [&](auto& h) { return !layers(h)[2].enabled && layers(h)[4].enabled; }},
        {kDriveOnParameter, 0.0f, [](auto& h) { return !h.patch.fx.saturation_enabled && h.patch.fx.tone_enabled; }},
        {kToneOnParameter, 0.0f, [](auto& h) { return !h.patch.fx.tone_enabled && h.patch.fx.chorus_enabled; }},
        {kChorusOnParameter, 0.0f, [](auto& h) { return !h.patch.fx.chorus_enabled && h.patch.fx.delay_enabled; }},
        {kDelayOnParameter, 0.0f, [](auto& h) { return !h.patch.fx.delay_enabled && h.patch.fx.reverb_enabled; }},
        {kReverbOnParameter, 0.0f, [](auto& h) { return !h.patch.fx.reverb_enabled && h.patch.fx.delay_enabled; }},
        {kSequencerOnParameter, 1.0f, [](auto& h) { return h.patch.performance.mode == dsp::PerformanceMode::Sequence; }},
        {kSoloParameter, 1.0f, [](auto& h) { return h.patch.performance.voice_mode == dsp::VoiceMode::Monophonic; }},
        {kLatchParameter, 1.0f, [](auto& h) { return h.keyboardLatch && h.hostTempoSync; }},
        {kHostSyncParameter, 0.0f, [](auto& h) { return !h.hostTempoSync && !h.keyboardLatch; }},
        {kTempoParameter, 0.5f, [](auto& h) { return h.patch.performance.bpm == 165.0f; }},
        {kSequenceGateParameter, 1.0f, [](auto& h) { return h.patch.performance.gate == 1.0f; }},
        {kSequenceSwingParameter, 0.5f, [](auto& h) { return h.patch.performance.swing == 0.245f; }},
        {kSequenceBarsParameter, 1.0f, [](auto& h) { return h.patch.performance.bars == 8; }},
        {kArchitectureParameter, 0.25f, [](auto& h) { return h.patch.architecture == dsp::Architecture::Fm; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("parameter " + DescribeHostParameter(c.index).id + " at " + std::to_string(c.normalized));
        dsp::HostPatch patch;
        // Without this, a writer that does nothing would pass for a value the patch already holds.
        EXPECT_FALSE(c.written(patch)) << "the default patch must differ from the written one";
        WriteHostParameter(patch, c.index, c.normalized);
        EXPECT_TRUE(c.written(patch));
        // The read derives its result from the stored field, not from the number that was sent:
        // tempo is stored as 165 and read as (165 - 30) / 270 = 0.5.
        EXPECT_FLOAT_EQ(ReadHostParameter(patch, c.index), SnapHostValue(c.index, c.normalized));
    }
}

TEST(HostParameterPerformance, ReadsOfTheDefaultPatchGiveTheDefaults)
{
    const dsp::HostPatch patch;
    for (std::size_t i = kFirstPerformanceParameter; i < kFirstPerformanceParameter + kPerformanceParameterCount; ++i) {
        const HostParameterInfo info = DescribeHostParameter(i);
        // The described default is in plain units and has to be normalised before it can be
        // compared with a read. Retired parameters are still described, yet they read 0 whatever
        // their default says.
        const float expected = IsRetiredPerformanceParameter(i) ? 0.0f : HostValueToNormalized(i, info.defaultValue);
        EXPECT_FLOAT_EQ(ReadHostParameter(patch, i), expected) << info.id;
    }
}

TEST(HostParameterPerformance, FilterTypeOfStoredModelAndMode)
{
    struct Case {
        std::uint8_t model;
        std::uint8_t mode;
        float type;
    };
    // The enums are set from raw numbers so that values without an enumerator reach the reader
    // too. Model 1 overrides the mode, so {1, 2} reads as step 4, or 1.0. The unknown model 9 is
    // read by its mode, giving step 1, or 0.25, and the unknown mode 7 falls back to step 0.
    const Case cases[] = {{0, 0, 0}, {0, 3, 3}, {1, 2, 4}, {0, 7, 0}, {9, 1, 1}};
    for (const Case& c : cases) {
        dsp::HostPatch patch;
        patch.patch.mix.engine[dsp::kSlotFm].filter_model = static_cast<dsp::FilterModel>(c.model);
        patch.patch.mix.engine[dsp::kSlotFm].filter_mode = static_cast<dsp::FilterMode>(c.mode);
        EXPECT_FLOAT_EQ(ReadHostParameter(patch, kFmFilterParameter), c.type / 4.0f) << int(c.model) << "/" << int(c.mode);
    }
}

TEST(HostParameterPerformance, BarCountsReadAsSteps)
{
    // The steps mean 1, 2, 4 and 8 bars. A count in between goes to the next larger step: 3 reads
    // as step 2 and 5 as step 3. 0 takes the lowest step and 255 the highest, so an odd stored
    // count still reads within 0..1.
    const std::pair<int, float> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {255, 3}};
    for (const auto& [bars, step] : cases) {
        dsp::HostPatch patch;
        patch.patch.performance.bars = static_cast<std::uint8_t>(bars);
        EXPECT_FLOAT_EQ(ReadHostParameter(patch, kSequenceBarsParameter), step / 3.0f) << bars;
    }
}

TEST(HostParameterPerformance, NewBarCountResetsTheSequenceLayoutOnlyOnChange)
{
    // The layout fields start away from the values a reset gives them (length 0, rate 4, long
    // first false), so that both outcomes, kept and reset, can be seen.
    dsp::HostPatch patch;
    patch.patch.performance.bars = 2;
    patch.patch.performance.sequence_length = 16;
    patch.patch.performance.sequence_rate = 2;
    patch.patch.performance.sequence_long_first = true;

    // 1/3 of three steps is step 1, the count already stored. The layout must survive this, or a
    // host that repeats an unchanged value would wipe the sequence settings.
    WriteHostParameter(patch, kSequenceBarsParameter, 1.0f / 3.0f); // 2 bars again
    EXPECT_EQ(patch.patch.performance.bars, 2);
    EXPECT_EQ(patch.patch.performance.sequence_length, 16);
    EXPECT_EQ(patch.patch.performance.sequence_rate, 2);
    EXPECT_TRUE(patch.patch.performance.sequence_long_first);

    WriteHostParameter(patch, kSequenceBarsParameter, 2.0f / 3.0f); // 4 bars
    EXPECT_EQ(patch.patch.performance.bars, 4);
    EXPECT_EQ(patch.patch.performance.sequence_length, 0);
    EXPECT_EQ(patch.patch.performance.sequence_rate, 4);
    EXPECT_FALSE(patch.patch.performance.sequence_long_first);
}

TEST(HostParameterPerformance, SequencerAndSoloFlagsReadOnlyTheirOwnValue)
{
    dsp::HostPatch patch;
    patch.patch.performance.mode = dsp::PerformanceMode::Arpeggio;
    EXPECT_EQ(ReadHostParameter(patch, kSequencerOnParameter), 0.0f);
    // Writing "off" has an effect even though the parameter already reads off: 0.2 rounds to 0,
    // and the write replaces Arpeggio with Keys.
    WriteHostParameter(patch, kSequencerOnParameter, 0.2f);
    EXPECT_EQ(patch.patch.performance.mode, dsp::PerformanceMode::Keys);
    // A damaged voice mode such as 7 must read as not solo, rather than every nonzero value
    // counting as on.
    patch.patch.performance.voice_mode = static_cast<dsp::VoiceMode>(7);
    EXPECT_EQ(ReadHostParameter(patch, kSoloParameter), 0.0f);
}

// Changing the architecture may leave other fields invalid for it; the whole patch is repaired.
TEST(HostParameterPerformance, WritingTheArchitectureRepairsTheWholePatch)
{
    dsp::HostPatch patch;
    // Both planted faults lie outside the architecture field, so a write that touched just that
    // field would leave them in place. The checks below ask for a finite cutoff and a wave in 0..3
    // and leave the replacement values open.
    patch.patch.filter.cutoff = kNaN;
    patch.patch.classic.osc2_wave = static_cast<dsp::ClassicWave>(200);
    WriteHostParameter(patch, kArchitectureParameter, 1.0f);
    EXPECT_EQ(patch.patch.architecture, dsp::Architecture::Hybrid);
    EXPECT_TRUE(std::isfinite(patch.patch.filter.cutoff));
    EXPECT_LE(static_cast<int>(patch.patch.classic.osc2_wave), 3);

    dsp::HostPatch untouched;
    untouched.patch.filter.cutoff = kNaN;
    WriteHostParameter(untouched, kTempoParameter, 0.5f); // other parameters repair nothing
    EXPECT_TRUE(std::isnan(untouched.patch.filter.cutoff));
}

TEST(HostParameterPerformance, RetiredParametersNeitherReadNorWrite)
{
    dsp::HostPatch patch;
    patch.patch.performance.bars = 4;
    // Taken after bars is set, because this copy is the baseline for the comparisons below. The
    // patch is not reset between writes, so a stray change would keep failing from then on.
    const auto before = CopyBytes(patch);
    // The last two indices lie past the end of the parameters and must be ignored, not used for a
    // lookup.
    for (const std::size_t index : {std::size_t{kRetiredGrainFilterParameter}, std::size_t{kRetiredGrainOnParameter},
                                    std::size_t{kRetiredGrainCloudParameter}, kHostParameterCount, std::size_t{9999}}) {
        for (const float v : {0.0f, 0.5f, 1.0f}) {
            WriteHostParameter(patch, index, v);
            EXPECT_TRUE(SameBytes(patch, *before)) << index;
        }
        EXPECT_EQ(ReadHostParameter(patch, index), 0.0f) << index;
    }
}

TEST(HostParameterControls, RetiredControlsReadZeroAndWriteNothing)
{
    dsp::HostPatch patch;
    const auto before = CopyBytes(patch);
    int retired = 0;
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        // Parameters without a control have no id and are skipped. The id has to be tested first,
        // since *id may be read only when there is one.
        const auto id = HostParameterControlId(i);
        if (!id || !dsp::IsRetiredControl(*id))
            continue;
        ++retired;
        EXPECT_EQ(ReadHostParameter(patch, i), 0.0f) << i;
        WriteHostParameter(patch, i, 0.8f);
        EXPECT_TRUE(SameBytes(patch, *before)) << i;
    }
    // Pins the size of the retired set. Without it the loop would pass even if no control were
    // marked retired; retiring another control means changing this number.
    EXPECT_EQ(retired, 36);
}

// Every live control parameter stores its value in the patch and reads the same snapped value back.
TEST(HostParameterControls, EveryControlRoundTripsThroughThePatch)
{
    // 0 and 1 cover the ends of the range. The others can fall between steps: for PARTIALS, 0.37
    // gives 1 + 0.37 * 47 = 18.39, so 18 must be stored.
    for (const float v : {0.0f, 0.37f, 0.81f, 1.0f}) {
        dsp::HostPatch patch;
        for (std::size_t i = 0; i < kHostParameterCount; ++i) {
            const auto id = HostParameterControlId(i);
            if (!id || dsp::IsRetiredControl(*id))
                continue;
            WriteHostParameter(patch, i, v);
            // Looks the value up by control id instead of through ReadHostParameter, so that
            // matching mistakes in the reader and writer cannot hide each other. The tolerance is
            // in plain units: near 24000 neighbouring floats are about 0.002 apart, so there 1e-3
            // demands the very same float.
            EXPECT_NEAR(dsp::GetControlValue(patch.patch, *id), NormalizedToHostValue(i, v), 1e-3f) << i;
            EXPECT_NEAR(ReadHostParameter(patch, i), SnapHostValue(i, v), 1e-5f) << i << " at " << v;
        }
    }
}

} // namespace
} // namespace kestrune::plugin
