// The tail estimate from the current host parameter values.
#include "plugin/ParameterTail.h"

#include "plugin/state/HostParameterValues.h"
#include "plugin/state/TailLength.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace kestrune::plugin {
namespace {

// The processor's 251 parameters, at their defaults.
struct ParameterSet {
    ParameterSet()
    {
        // Growing `owned` moves only the unique_ptrs, so the raw pointers taken here stay valid.
        for (std::size_t i = 0; i < kHostParameterCount; ++i) {
            owned.push_back(std::make_unique<HostParameter>(i, changes));
            pointers[i] = owned.back().get();
        }
    }
    void SetPlain(std::size_t index, float plain) { pointers[index]->setValue(HostValueToNormalized(index, plain)); }

    // Declared before `owned`, so it is destroyed after the parameters that were built with it.
    std::atomic<std::uint64_t> changes{0};
    std::vector<std::unique_ptr<HostParameter>> owned;
    std::array<HostParameter*, kHostParameterCount> pointers{};
};

TEST(ParameterTail, DefaultsGiveReverbPlusRelease)
{
    ParameterSet set;
    EXPECT_NEAR(ParameterTailSeconds(set.pointers), 2.0 * 2.8 + 0.28, 1e-5);
}

// Each release the estimate reads, the wavetable layer's (control 211 at index 236) included.
TEST(ParameterTail, AutomatedReleaseMovesTheTailAtOnce)
{
    for (const std::size_t index : {17u, 88u, 99u, 110u, 236u}) {
        // A new set for each index leaves the other releases at their defaults, so only the one
        // under test can give 5.6 + 12 = 17.6 s.
        ParameterSet set;
        set.SetPlain(index, 12.0f);
        EXPECT_NEAR(ParameterTailSeconds(set.pointers), 5.6 + 12.0, 1e-3) << index;
    }
    ParameterSet set;
    set.SetPlain(85, 9.0f); // an attack does not count
    EXPECT_NEAR(ParameterTailSeconds(set.pointers), 5.6 + 0.28, 1e-5);
}

TEST(ParameterTail, DelayAndReverbFromTheirParameters)
{
    ParameterSet set;
    auto& pointers = set.pointers;
    auto SetPlain = [&](std::size_t index, float plain) { set.SetPlain(index, plain); };
    SetPlain(148, 0.0f); // feedback 0: one echo
    SetPlain(147, 3.0f);
    SetPlain(151, 1.0f);
    // The longer of delay and reverb counts, not their sum: one echo of 3 s outlasts 2 * 1 s of
    // reverb.
    EXPECT_NEAR(ParameterTailSeconds(pointers), 3.0 + 0.28, 1e-4);
    SetPlain(148, 0.98f);
    // 0.98^342 is the first power below 0.001, hence 342 echoes of 3 s.
    EXPECT_NEAR(ParameterTailSeconds(pointers), 342 * 3.0 + 0.28, 1e-2);
    SetPlain(151, 30.0f);
    SetPlain(147, 0.01f);
    // Read back from the parameters, because the trip through a normalised float can shift a value
    // by more than 1e-9. The delay lasts only 342 * 0.01 = 3.42 s here, so the reverb's 60 s
    // decides.
    const double expected = TailSeconds(NormalizedToHostValue(17, pointers[17]->getValue()),
                                        NormalizedToHostValue(148, pointers[148]->getValue()),
                                        NormalizedToHostValue(147, pointers[147]->getValue()), 30.0);
    EXPECT_NEAR(ParameterTailSeconds(pointers), expected, 1e-9);
    EXPECT_NEAR(expected, 60.28, 1e-3);
}

} // namespace
} // namespace kestrune::plugin
