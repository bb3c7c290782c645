// A host saves an instance, restores the bytes into a second one and saves that again. The
// second save must be the first byte for byte (or the host marks its project modified), and each
// restored parameter must read what the host set, or what the instrument plays in its place.
#include "ProcessorTestSupport.h"

#include "plugin/state/HostParameterInfo.h"
#include "plugin/state/HostParameterValues.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kestrune::plugin::test {
namespace {

// Normalised positions a host may automate to; 0.8 is 246 BPM on "Manual Tempo", 0.75 the
// retired architecture step.
constexpr dsp::ControlId kDelayTime = 147;

constexpr float kHostValues[] = {0.0f, 0.193f, 0.5f, 0.75f, 0.8f, 1.0f};

class StateRoundTrip : public ProcessorFixture {
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        second = std::make_unique<Processor>();
        factory = SavedState();
    }

    std::string SavedStateOf(Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return std::string(static_cast<const char*>(block.getData()), block.getSize());
    }

    float Value(Processor& p, std::size_t index) { return p.getParameters()[static_cast<int>(index)]->getValue(); }

    std::unique_ptr<Processor> second;
    std::string factory;
};

// Whether the first factory sound follows the tempo with this parameter's control.
bool SyncedInFactorySound(const HostState& state, std::size_t index)
{
    const std::optional<dsp::ControlId> id = HostParameterControlId(index);
    return id && state.patch.tempo.control[*id] != 0;
}

TEST_F(StateRoundTrip, EachParameterAloneSavesAFixedPoint)
{
    const auto factoryState = std::make_unique<HostState>(ReadHostState(factory));
    ASSERT_TRUE(SyncedInFactorySound(*factoryState, kDelayTime)) << "the delay follows a note division";

    for (std::size_t index = 0; index < kHostParameterCount; ++index) {
        if (!DescribeHostParameter(index).automatable)
            continue;
        for (const float set : kHostValues) {
            SCOPED_TRACE(DescribeHostParameter(index).id + " = " + std::to_string(set));
            Restore(factory);
            const float before = Value(*processor, index);
            Parameter(index).setValue(set);
            Render(64); // the engine takes the value

            float expected = SnapHostValue(index, set);
            if (SyncedInFactorySound(*factoryState, index))
                expected = before; // the division plays, not the host's value
            else if (index == kArchitectureParameter && NormalizedToHostValue(index, set) == 3.0f)
                expected = 1.0f; // the retired architecture plays as hybrid
            EXPECT_EQ(Value(*processor, index), expected) << "the host reads back what plays";

            const std::string saved = SavedState();
            second->setStateInformation(saved.data(), static_cast<int>(saved.size()));
            EXPECT_FLOAT_EQ(Value(*second, index), expected);
            for (std::size_t other = 0; other < kHostParameterCount; ++other)
                ASSERT_FLOAT_EQ(Value(*second, other), Value(*processor, other)) << DescribeHostParameter(other).id;
            ASSERT_EQ(SavedStateOf(*second), saved) << "the second save is the first";
        }
    }
}

// Host automation of many parameters at once, tempo included, as a session leaves an instance.
TEST_F(StateRoundTrip, RandomAutomationSavesAFixedPoint)
{
    juce::Random random(25);
    for (int trip = 0; trip < 60; ++trip) {
        SCOPED_TRACE("trip " + std::to_string(trip));
        Restore(factory);
        for (int write = 0; write < 12; ++write)
            Parameter(static_cast<std::size_t>(random.nextInt(static_cast<int>(kHostParameterCount))))
                .setValue(random.nextFloat());
        Render(64);
        const std::string saved = SavedState();
        second->setStateInformation(saved.data(), static_cast<int>(saved.size()));
        ASSERT_EQ(SavedStateOf(*second), saved);
    }
}

// The editor frees the delay from its note division: from then on the host's values play.
TEST_F(StateRoundTrip, AFreedControlTakesHostValuesAgain)
{
    const auto snapshot = Snapshot();
    auto edit = std::make_unique<HostState>(snapshot->state);
    edit->patch.tempo.control[kDelayTime] = 0;
    edit->patch.fx.delay_time = 0.25f;
    ASSERT_TRUE(Submit(*snapshot, *edit).applied);
    EXPECT_FLOAT_EQ(NormalizedToHostValue(kDelayTime, Parameter(kDelayTime).getValue()), 0.25f);

    Parameter(kDelayTime).setValue(HostValueToNormalized(kDelayTime, 0.193f));
    EXPECT_NEAR(Snapshot()->state.patch.fx.delay_time, 0.193f, 1e-6f);
}

} // namespace
} // namespace kestrune::plugin::test
