#include "engine/ModulationShapes.h"
#include "engine/synth/LfoShare.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

namespace kestrune::dsp {
namespace {

// Voices' ticks one after another on one slot of the share: each LFO value is the one its shape
// gives at its phase, bit for bit, whatever the voices before left there.
TEST(LfoShare, AVoiceTakesTheValueItsOwnShapeGivesAtItsOwnPhase)
{
    struct Look {
        int lfo;
        LfoShape shape;
        float phase;
        const char* what;
    };
    const Look looks[] = {
        {0, LfoShape::Sine, 0.25f, "a first voice"},
        {0, LfoShape::Sine, 0.25f, "a voice at the same phase"},
        {0, LfoShape::Sine, 0.3f, "a voice at another phase"},
        {0, LfoShape::Triangle, 0.3f, "another shape at the same phase"},
        {1, LfoShape::Saw, 0.3f, "the other LFO"},
        {0, LfoShape::Triangle, 0.3f, "the first LFO again"},
        {1, LfoShape::Square, 0.75f, "the other LFO at another shape and phase"},
        {1, LfoShape::Square, 0.5f, "a step across the square's edge"},
    };
    const auto share = std::make_unique<RouteShare>();
    for (const Look& look : looks) {
        const float expected = LfoShapeValue(look.shape, look.phase);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(SharedLfoShapeValue(&share->slots[3], look.lfo, look.shape, look.phase)),
                  std::bit_cast<std::uint32_t>(expected))
            << look.what;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(SharedLfoShapeValue(nullptr, look.lfo, look.shape, look.phase)),
                  std::bit_cast<std::uint32_t>(expected))
            << look.what << ", nothing shared";
    }
}

} // namespace
} // namespace kestrune::dsp
