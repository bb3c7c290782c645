// The JUCE parameter class the processor registers with its host.
#include "plugin/HostParameter.h"

#include "plugin/state/HostParameterValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>

namespace kestrune::plugin {
namespace {

struct HostParameterFixture : ::testing::Test {
    // Starts at 1 rather than 0, and googletest builds a new fixture for each test, so counts
    // never carry over. The parameters hold on to this counter, which therefore has to outlive
    // them.
    std::atomic<std::uint64_t> changes{1};
};

TEST_F(HostParameterFixture, EveryParameterReportsItsDescriptor)
{
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const HostParameter p(i, changes);
        const HostParameterInfo info = DescribeHostParameter(i);
        SCOPED_TRACE(info.id);
        EXPECT_EQ(p.getParameterID().toStdString(), info.id);
        // The length limit of 1000 is there so that the full name is compared, not a shortened
        // one.
        EXPECT_EQ(p.getName(1000).toStdString(), info.name);
        EXPECT_EQ(p.getLabel().toStdString(), info.label);
        EXPECT_EQ(p.getVersionHint(), info.versionHint);
        EXPECT_EQ(p.isAutomatable(), info.automatable);
        EXPECT_FALSE(p.isMetaParameter());
        EXPECT_FALSE(p.isOrientationInverted());
        EXPECT_EQ(p.getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ(p.isDiscrete(), info.discrete);
        EXPECT_FLOAT_EQ(p.getDefaultValue(), HostValueToNormalized(i, info.defaultValue));
        // A new parameter already stores its default, with no setValue call needed first.
        EXPECT_EQ(p.getValue(), p.getDefaultValue());
        EXPECT_EQ(p.getNormalisableRange().start, info.minimum);
        EXPECT_EQ(p.getNormalisableRange().end, info.maximum);
    }
    EXPECT_EQ(changes.load(), 1u) << "construction counts no change";
}

TEST_F(HostParameterFixture, SetValueSnapsAndCountsOnlyChanges)
{
    // The field counted is how far this one step moves the shared counter, not a running total.
    struct Step {
        std::size_t index;
        float set;
        float stored;
        std::uint64_t counted;
    };
    // Steps run in order and build on each other. Architecture has five values, so 0.3 becomes 0.3
    // * 4 = 1.2, rounds to 1 and is stored as 1 / 4 = 0.25; 0.26 lands on the same step and counts
    // nothing. NaN is stored as 0, which counts because 0.25 was held before, and 2.0 is limited
    // to 1.
    const Step steps[] = {
        {kArchitectureParameter, 0.3f, 0.25f, 1},
        {kArchitectureParameter, 0.3f, 0.25f, 0}, // same value again
        {kArchitectureParameter, 0.26f, 0.25f, 0}, // snaps to the same step
        {kArchitectureParameter, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1},
        {kArchitectureParameter, 2.0f, 1.0f, 1},
        {63, 0.7f, 0.0f, 0},                        // a retired control always holds 0
        {kRetiredGrainOnParameter, 0.0f, 0.0f, 1},  // default 1, stored although it controls nothing
        {kTempoParameter, 0.123f, 0.123f, 1},
        {kTempoParameter, 0.123f, 0.123f, 0},
    };
    // One slot per parameter, filled on first use and kept, so that a later step with the same
    // index meets the value left by the earlier one.
    std::unique_ptr<HostParameter> parameters[kHostParameterCount];
    for (const Step& s : steps) {
        auto& p = parameters[s.index];
        if (!p)
            p = std::make_unique<HostParameter>(s.index, changes);
        // Read after the parameter exists, so the difference below covers setValue alone.
        const std::uint64_t before = changes.load();
        p->setValue(s.set);
        EXPECT_FLOAT_EQ(p->getValue(), s.stored) << s.index << " set " << s.set;
        EXPECT_EQ(changes.load() - before, s.counted) << s.index << " set " << s.set;
    }
}

TEST_F(HostParameterFixture, StepsAndKinds)
{
    struct Case {
        std::size_t index;
        int steps;
        bool discrete, boolean;
    };
    // A continuous parameter is expected to report JUCE's own default step count, so the table
    // takes the number from JUCE instead of fixing one.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    const Case cases[] = {
        {kArchitectureParameter, 5, true, false},
        {kSubOnParameter, 2, true, true},
        {kSequenceBarsParameter, 4, true, false},
        {kTempoParameter, continuous, false, false},
        {227, 12, true, false},  // WAVETABLE / TABLE 0..11
        {223, 2, true, true},    // FM OUTPUT / OP1 OUTPUT
        {9, continuous, false, false},
        {63, continuous, false, false}, // retired control
    };
    for (const Case& c : cases) {
        const HostParameter p(c.index, changes);
        EXPECT_EQ(p.getNumSteps(), c.steps) << c.index;
        EXPECT_EQ(p.isDiscrete(), c.discrete) << c.index;
        EXPECT_EQ(p.isBoolean(), c.boolean) << c.index;
    }
}

TEST_F(HostParameterFixture, TextShowsDecimalsByMagnitude)
{
    struct Case {
        std::size_t index;
        float plain;
        int maximumLength;
        const char* text;
    };
    // Smaller values show more decimals: 120 gives one, 0.25 two and 0.005 four, while a discrete
    // value such as 2 shows none. A maximum length of 0 or below means no limit; a length of 3
    // cuts "120.0" to "120".
    const Case cases[] = {
        {kTempoParameter, 120.0f, 0, "120.0"},
        {kSequenceSwingParameter, 0.0f, 0, "0.0000"},
        {kSequenceSwingParameter, 0.25f, 0, "0.25"},
        {kArchitectureParameter, 2.0f, 0, "2"},
        {9, 5200.0f, 0, "5200.0"},
        {0, 0.24f, 0, "0.24"},
        {0, 0.005f, 0, "0.0050"},
        {60, -0.5f, 0, "-0.50"},
        {kTempoParameter, 120.0f, 3, "120"},
        {kTempoParameter, 120.0f, -1, "120.0"},
    };
    for (const Case& c : cases) {
        const HostParameter p(c.index, changes);
        // getText takes a normalized value, so the plain value of the row is converted first.
        EXPECT_EQ(p.getText(HostValueToNormalized(c.index, c.plain), c.maximumLength).toStdString(), c.text)
            << c.index << " at " << c.plain;
    }
}

TEST_F(HostParameterFixture, ValueForTextReadsTheLeadingNumber)
{
    struct Case {
        std::size_t index;
        const char* text;
        float normalized;
    };
    // Text is read as a plain value, brought into range, snapped and normalized. "2.6" rounds to
    // step 3 of 0..4 and gives 0.75, "900" stops at the top of the tempo range, and text without a
    // number gives 0.
    const Case cases[] = {
        {kTempoParameter, "120 BPM", 1.0f / 3.0f},
        {kTempoParameter, "abc", 0.0f},
        {kTempoParameter, "900", 1.0f},
        {kArchitectureParameter, "2.6", 0.75f},
        {0, "0.5", 0.5f},
    };
    for (const Case& c : cases) {
        const HostParameter p(c.index, changes);
        EXPECT_FLOAT_EQ(p.getValueForText(c.text), c.normalized) << c.index << " '" << c.text << "'";
    }
}

// JUCE's own conversions through the range agree with the parameter's.
TEST_F(HostParameterFixture, RangeConvertsAndSnapsLikeTheParameter)
{
    // With steps 0..4, 0.3 maps to 1.2 and snaps to 1, 1 maps back to 0.25, and 0.6 maps to 2.4
    // and snaps to 2.
    const HostParameter architecture(kArchitectureParameter, changes);
    const auto& range = architecture.getNormalisableRange();
    EXPECT_EQ(range.convertFrom0to1(0.3f), 1.0f);
    EXPECT_EQ(range.convertTo0to1(1.0f), 0.25f);
    EXPECT_EQ(range.snapToLegalValue(1.4f), 1.0f);
    EXPECT_EQ(architecture.convertFrom0to1(0.6f), 2.0f);

    // Cutoff is continuous and the two conversions may round differently, hence tolerances: 1e-3
    // for plain values in the thousands, 1e-6 for normalized ones.
    const HostParameter cutoff(9, changes);
    EXPECT_NEAR(cutoff.getNormalisableRange().convertFrom0to1(0.5f), NormalizedToHostValue(9, 0.5f), 1e-3f);
    EXPECT_NEAR(cutoff.convertTo0to1(5200.0f), HostValueToNormalized(9, 5200.0f), 1e-6f);
}

} // namespace
} // namespace kestrune::plugin
