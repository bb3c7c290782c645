/*
 * Runs random locked sounds through the section copy, MutatePatch and MutateSound, and checks
 * after each that the locked parts are unchanged. The fixed seed makes a failing index repeatable.
 */
#include "LockedSoundFixtures.h"

#include "model/LockedSections.h"
#include "model/MutateCommand.h"
#include "model/Mutation.h"
#include "model/RandomPatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kestrune::dsp;
using namespace kestrune::dsp::testing;

TEST(LockInvariantProperty, GeneratedAndMutatedSoundsKeepEveryLockedPart)
{
    TestRandom rng{{0x5EED}};
    const float amounts[] = {0.0f, 0.1f, 0.5f, 1.0f, 1.5f};
    int wholeSoundCases = 0;
    for (int i = 0; i < 120; ++i) {
        const auto source = RandomLockedSound(rng);
        wholeSoundCases += source->lock.panel[kPanelWholeSound] ? 1 : 0;
        // Taken before any operation, so all three results are compared with the same image.
        const auto image = FieldImage(*source);

        auto generated = std::make_unique<Patch>(RandomizePatch(rng(), static_cast<Architecture>(rng() % 5)));
        ScrambleSwitches(rng, *generated);
        CopyLockedSections(*source, *generated);
        ExpectLockedPartsKept(*source, image, *generated, "copy " + std::to_string(i));

        // Every sixth sound gets a random amount; the others cycle through fixed ones, including 0
        // and the oversized 1.5.
        const float amount = i % 6 == 5 ? rng.Unit() : amounts[i % 5];
        const auto mutated = std::make_unique<Patch>(MutatePatch(*source, rng(), amount));
        ExpectLockedPartsKept(*source, image, *mutated, "mutate " + std::to_string(i));

        const auto nudged = std::make_unique<Patch>(MutateSound(*source, rng(), i % 2 == 0 ? 0.22f : rng.Unit()));
        ExpectLockedPartsKept(*source, image, *nudged, "mutate sound " + std::to_string(i));
        if (HasFailure())
            break;
    }
    // Guards coverage: the whole-sound lock must really have turned up.
    EXPECT_GT(wholeSoundCases, 5);
}
