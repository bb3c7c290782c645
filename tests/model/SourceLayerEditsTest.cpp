/*
 * Checks which sound sources a patch contains, how layers are added and removed, and how filter
 * types are stored and drawn. Source slots are 0 subtractive, 1 FM, 2 additive and 4 wavetable,
 * with 3 as the spare. A source can come from the architecture, from a hybrid weight or from an
 * enabled engine route, and the add and remove tests build on that distinction. Where a call must
 * be refused, field images taken before and after it are compared, so a stray write to an
 * unrelated field shows up too.
 */
#include "PatchFieldVisitor.h"

#include "model/FilterType.h"
#include "model/SourceLayerEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using kestrune::dsp::testing::FieldImage;

namespace {

std::unique_ptr<Patch> WithArchitecture(Architecture architecture)
{
    auto p = std::make_unique<Patch>();
    p->architecture = architecture;
    return p;
}

// The order is that of the hybrid weights, not of the slot numbers: wavetable is the fourth weight
// but slot 4, because slot 3 has no weight.
void SetWeights(Patch& p, float sub, float fm, float add, float wave)
{
    p.hybrid = {sub, fm, add, wave};
}

// Here slot is the index of an engine route, not a source slot. The source decides which layer is
// fed, so RouteFrom(p, 5, WavetableAudio) makes source slot 4 present.
void RouteFrom(Patch& p, int slot, EngineSignalSource source, bool enabled = true)
{
    p.route.engine[slot].enabled = enabled;
    p.route.engine[slot].source = source;
}

} // namespace

TEST(SourceLayers, PresenceFollowsArchitectureWeightsAndRoutes)
{
    auto sub = WithArchitecture(Architecture::Subtractive);
    EXPECT_TRUE(IsSourceActive(*sub, 0));
    EXPECT_FALSE(IsSourceActive(*sub, 1));
    EXPECT_FALSE(IsSourcePresent(*sub, 2));
    // Active means that the architecture itself plays the source; present also counts a source
    // that merely feeds an enabled engine route. Slot 4 thus becomes present without becoming
    // active.
    RouteFrom(*sub, 5, EngineSignalSource::WavetableAudio);
    RouteFrom(*sub, 6, EngineSignalSource::AdditiveAudio, false);
    EXPECT_TRUE(HasEngineRouteFrom(*sub, 4));
    EXPECT_TRUE(IsSourcePresent(*sub, 4));
    EXPECT_FALSE(IsSourceActive(*sub, 4));
    EXPECT_FALSE(IsSourcePresent(*sub, 2)) << "a disabled route feeds nothing";

    auto hybrid = WithArchitecture(Architecture::Hybrid);
    // A weight has to exceed 0.00001 to count, so the FM weight exactly on the threshold is
    // inactive and the additive weight of 0.00002 is active.
    SetWeights(*hybrid, 0.0f, 0.00001f, 0.00002f, 0.7f);
    EXPECT_FALSE(IsSourceActive(*hybrid, 0));
    EXPECT_FALSE(IsSourceActive(*hybrid, 1)) << "at the threshold";
    EXPECT_TRUE(IsSourceActive(*hybrid, 2));
    EXPECT_TRUE(IsSourceActive(*hybrid, 4));

    // The retired architecture does make slot 3 active, so presence needs its own exclusion of the
    // spare slot and cannot simply follow activity.
    auto retired = WithArchitecture(Architecture::Retired);
    RouteFrom(*retired, 0, EngineSignalSource::Retired);
    EXPECT_TRUE(IsSourceActive(*retired, 3));
    EXPECT_FALSE(HasEngineRouteFrom(*retired, 3));
    EXPECT_FALSE(IsSourcePresent(*retired, 3)) << "the spare slot is never a layer";
    for (int slot : {-1, 5, 200}) {
        EXPECT_FALSE(IsSourceActive(*retired, slot));
        EXPECT_FALSE(IsSourcePresent(*hybrid, slot));
    }
}

TEST(SourceLayers, AddingFmToASubtractivePatchMakesItHybrid)
{
    auto p = WithArchitecture(Architecture::Subtractive);
    // These leftover weights mean nothing while the patch is subtractive. The switch to hybrid
    // must overwrite them, giving the old source 1, the added one 0.5 and the others 0; otherwise
    // additive and wavetable would start to sound at 0.3.
    SetWeights(*p, 0.3f, 0.3f, 0.3f, 0.3f);
    // The strip is off and silent, so a weight alone would leave the new layer inaudible. Adding
    // it must also switch the strip on and raise its level to 1.
    p->mix.engine[1].enabled = false;
    p->mix.engine[1].level = 0.0f;
    AddSourceLayer(*p, 1);
    EXPECT_EQ(p->architecture, Architecture::Hybrid);
    EXPECT_EQ(p->hybrid.subtractive, 1.0f);
    EXPECT_EQ(p->hybrid.fm, 0.5f);
    EXPECT_EQ(p->hybrid.additive, 0.0f);
    EXPECT_EQ(p->hybrid.wavetable, 0.0f);
    EXPECT_TRUE(p->mix.engine[1].enabled);
    EXPECT_EQ(p->mix.engine[1].level, 1.0f);

    AddSourceLayer(*p, 4); // a second layer leaves the others alone; an audible level stays
    p->mix.engine[4].level = 0.7f;
    AddSourceLayer(*p, 2);
    EXPECT_EQ(p->hybrid.subtractive, 1.0f);
    EXPECT_EQ(p->hybrid.fm, 0.5f);
    EXPECT_EQ(p->hybrid.additive, 0.5f);
    EXPECT_EQ(p->hybrid.wavetable, 0.5f);
    EXPECT_EQ(p->mix.engine[4].level, 0.7f);

    auto retired = WithArchitecture(Architecture::Retired);
    AddSourceLayer(*retired, 2);
    EXPECT_EQ(retired->hybrid.subtractive, 0.0f) << "the retired architecture has no source to keep";
    EXPECT_EQ(retired->hybrid.additive, 0.5f);
}

TEST(SourceLayers, AddingWhatCannotBeAddedChangesNothing)
{
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        int slot;
    };
    // The first row is the subtle one: FM is not active, but its route already makes it present,
    // so adding it is refused and the architecture stays subtractive.
    const std::vector<Case> cases = {
        {"slot fed into an engine route", [](Patch& p) { RouteFrom(p, 3, EngineSignalSource::FmAudio); }, 1},
        {"the active slot", [](Patch&) {}, 0},
        {"the spare slot", [](Patch&) {}, 3},
        {"past the last slot", [](Patch&) {}, 5},
        {"negative slot", [](Patch&) {}, -1},
    };
    for (const Case& c : cases) {
        auto p = WithArchitecture(Architecture::Subtractive);
        c.setup(*p);
        // The image is taken after setup, so the comparison covers the call alone.
        const auto before = FieldImage(*p);
        AddSourceLayer(*p, c.slot);
        EXPECT_TRUE(FieldImage(*p) == before) << c.name;
    }
}

TEST(SourceLayers, RemovingLayers)
{
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        int slot;
        bool removed;
        std::function<void(const Patch&)> expect;
    };
    // Refused removals need no checks of their own, because the loop compares the whole field
    // image for them.
    const auto none = [](const Patch&) {};
    const std::vector<Case> cases = {
        {"only weighted layer of a hybrid patch",
         [](Patch& p) { p.architecture = Architecture::Hybrid; SetWeights(p, 0.8f, 0.0f, 0.0f, 0.0f); }, 0, false,
         none},
        {"one of two hybrid layers",
         [](Patch& p) {
             p.architecture = Architecture::Hybrid;
             // Removing FM zeroes its weight and switches off route 2, which it feeds. The other
             // weight is not rescaled to 1, the subtractive route 8 stays on, and the patch
             // remains hybrid with one layer left.
             SetWeights(p, 0.8f, 0.4f, 0.0f, 0.0f);
             RouteFrom(p, 2, EngineSignalSource::FmAudio);
             RouteFrom(p, 7, EngineSignalSource::FmAudio, false);
             RouteFrom(p, 8, EngineSignalSource::SubtractiveAudio);
         },
         1, true,
         [](const Patch& p) {
             EXPECT_EQ(p.hybrid.fm, 0.0f);
             EXPECT_EQ(p.hybrid.subtractive, 0.8f);
             EXPECT_FALSE(p.route.engine[2].enabled);
             EXPECT_FALSE(p.route.engine[7].enabled);
             EXPECT_TRUE(p.route.engine[8].enabled);
             EXPECT_EQ(p.architecture, Architecture::Hybrid);
             EXPECT_TRUE(p.mix.engine[1].enabled) << "the strip switch is left alone";
         }},
        {"the single source of a subtractive patch", [](Patch&) {}, 0, false, none},
        {"a slot present only through a route under subtractive",
         [](Patch& p) { RouteFrom(p, 4, EngineSignalSource::AdditiveAudio); }, 2, true,
         [](const Patch& p) {
             EXPECT_FALSE(p.route.engine[4].enabled);
             EXPECT_EQ(p.architecture, Architecture::Subtractive);
             EXPECT_EQ(p.hybrid.additive, Patch{}.hybrid.additive) << "no weight changes outside hybrid";
         }},
        {"an absent slot", [](Patch&) {}, 2, false, none},
        {"the spare slot", [](Patch& p) { p.architecture = Architecture::Retired; }, 3, false, none},
    };
    for (const Case& c : cases) {
        // A default patch is subtractive, which the rows that set no architecture depend on.
        auto p = std::make_unique<Patch>();
        c.setup(*p);
        const auto before = FieldImage(*p);
        EXPECT_EQ(RemoveSourceLayer(*p, c.slot), c.removed) << c.name;
        if (!c.removed) {
            EXPECT_TRUE(FieldImage(*p) == before) << c.name << ": a refusal changes nothing";
        }
        c.expect(*p);
    }
}

TEST(FilterType, StoresModelAndModeForTheBusOrALayer)
{
    struct Case {
        int type;
        FilterModel model;
        FilterMode mode;
    };
    // Type 4 selects the ladder, which is stored with the low-pass mode. Numbers outside 0 to 4
    // are stored as a multimode low-pass, yet the call still returns the number it was given, as
    // the checks on its result show.
    const std::vector<Case> cases = {
        {0, FilterModel::Multimode, FilterMode::LowPass},  {1, FilterModel::Multimode, FilterMode::BandPass},
        {2, FilterModel::Multimode, FilterMode::HighPass}, {3, FilterModel::Multimode, FilterMode::Notch},
        {4, FilterModel::Ladder, FilterMode::LowPass},     {7, FilterModel::Multimode, FilterMode::LowPass},
        {-2, FilterModel::Multimode, FilterMode::LowPass},
    };
    for (const Case& c : cases) {
        auto bus = std::make_unique<Patch>();
        // Ladder with Notch matches none of the expected pairs, so a call that wrote nothing would
        // fail in every row.
        bus->filter.model = FilterModel::Ladder;
        bus->filter.mode = FilterMode::Notch;
        bus->mix.engine[2].filter_enabled = false;
        // Copied before the bus edit, so the layer half starts from the same state, with the
        // layer's filter off. Setting a layer's type must switch that filter on.
        const Patch layerBefore = *bus;
        EXPECT_EQ(SetFilterType(*bus, 2, c.type, true), c.type);
        EXPECT_EQ(bus->filter.model, c.model) << c.type;
        EXPECT_EQ(bus->filter.mode, c.mode) << c.type;
        EXPECT_FALSE(bus->mix.engine[2].filter_enabled) << "the bus flag leaves the layer alone";

        auto layer = std::make_unique<Patch>(layerBefore);
        EXPECT_EQ(SetFilterType(*layer, 2, c.type, false), c.type);
        EXPECT_EQ(layer->mix.engine[2].filter_model, c.model) << c.type;
        EXPECT_EQ(layer->mix.engine[2].filter_mode, c.mode) << c.type;
        EXPECT_TRUE(layer->mix.engine[2].filter_enabled);
        EXPECT_EQ(layer->filter.model, FilterModel::Ladder) << "the bus is left alone";
    }
    auto p = std::make_unique<Patch>();
    const auto before = FieldImage(*p);
    // Slot 5 does not exist: the type is still returned, but nothing may be written.
    EXPECT_EQ(SetFilterType(*p, 5, 2, false), 2);
    EXPECT_TRUE(FieldImage(*p) == before) << "a layer past slot 4";
}

TEST(FilterType, ResponseHeights)
{
    struct Case {
        int type;
        float c, r, x, expected;
    };
    // A larger number means a weaker response: 0.9 is none and 0.9 - 0.55 = 0.35 is a full one.
    // Half a response gives 0.9 - 0.275 = 0.625, the value expected in several rows below.
    const float farBelow = 0.9f - 0.55f; // a full response, no lift away from the peak
    // Raising the second number from 0 to 1 takes 0.25 off the height for types 0 and 1, from
    // 0.625 to 0.375 and from 0.35 to 0.1. Type 3 has no response at that point and stays at 0.9.
    const std::vector<Case> cases = {
        {0, 0.5f, 0.0f, 0.5f, 0.625f}, {2, 0.5f, 0.0f, 0.5f, 0.625f}, {1, 0.5f, 0.0f, 0.5f, 0.35f},
        {3, 0.5f, 0.0f, 0.5f, 0.9f},   {4, 0.5f, 0.0f, 0.5f, 0.625f}, {9, 0.3f, 0.0f, 0.3f, 0.625f},
        {0, 0.8f, 0.0f, 0.0f, farBelow}, {2, 0.2f, 0.0f, 1.0f, farBelow}, {2, 0.8f, 0.0f, 0.0f, 0.9f},
        {1, 0.5f, 1.0f, 0.5f, 0.1f},   {0, 0.5f, 1.0f, 0.5f, 0.375f}, {3, 0.5f, 1.0f, 0.5f, 0.9f},
        {1, 0.5f, 4.0f, 0.5f, 0.03f}, // clamped at the top of the graph
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FilterResponseHeight(c.type, c.c, c.r, c.x), c.expected, 1e-4f)
            << "type " << c.type << " c " << c.c << " r " << c.r << " x " << c.x;

    // The ladder's steeper slope: a smaller response just above the cutoff.
    EXPECT_GT(FilterResponseHeight(4, 0.5f, 0.0f, 0.55f), FilterResponseHeight(0, 0.5f, 0.0f, 0.55f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int type = -1; type <= 5; ++type) {
        for (float x : {-3.0f, 0.0f, 0.25f, 1.0f, 7.0f, nan}) {
            // Unknown types, positions outside 0 to 1 and a NaN position must still give a height
            // between 0.03 and 0.97. A NaN result would fail both checks, since comparisons with
            // it are false.
            const float y = FilterResponseHeight(type, 0.4f, 0.9f, x);
            EXPECT_GE(y, 0.03f);
            EXPECT_LE(y, 0.97f);
        }
    }
}
