/*
 * Runs a table of small patch edits through SummarizeVariation and checks which controls, which
 * modulation flags and whether a structural change it reports. Each row edits a fresh pair of
 * default patches, so the summary can only come from that row's edit. Changed controls are
 * compared as an ordered id list, and the flag array is first turned into the same form. The rows
 * also fix what must stay unreported, such as edits to disabled routes and to locks.
 */
#include "model/VariationSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;

namespace {

// Walks the ids upwards, so the result is ascending and free of duplicates and compares directly
// with a row's list; a failure then names ids instead of array slots.
std::vector<ControlId> ModulationFlags(const VariationSummary& s)
{
    std::vector<ControlId> ids;
    for (int id = 0; id < kControlCount; ++id)
        if (s.modulationChanged[id])
            ids.push_back(static_cast<ControlId>(id));
    return ids;
}

// Sets three fields only; amount and expression keep whatever the patch held, so two patches set
// up alike differ only in what a row edits later.
void EnableRoute(Patch& p, int r, ModSourceKind source, ControlId destination)
{
    p.mod.route[r].enabled = true;
    p.mod.route[r].source = source;
    p.mod.route[r].destination = destination;
}

} // namespace

TEST(VariationSummary, Differences)
{
    struct Case {
        std::string name;
        std::function<void(Patch& before, Patch& after)> edit;
        std::vector<ControlId> changed;
        std::vector<ControlId> modulation;
        bool structure;
    };
    // NaN is unequal even to itself, so a gain that is NaN in both patches is still expected as a
    // change of control 0.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"equal sounds", [](Patch&, Patch&) {}, {}, {}, false},
        {"two values", [](Patch&, Patch& a) { a.filter.cutoff = 900.0f; a.fx.trim = 0.5f; }, {9, 194}, {}, false},
        {"a value that is not a number on both sides", [](Patch& b, Patch& a) { b.gain = a.gain = kNaN; }, {0}, {},
         false},
        {"a tempo division", [](Patch&, Patch& a) { a.tempo.control[147] = 5; }, {147}, {}, false},
        {"only an expression text",
         [](Patch& b, Patch& a) {
             // The route is set up in the before patch and then copied, which leaves the text as
             // the sole difference. Its destination, 10, is expected in both lists although no
             // control value moved.
             EnableRoute(b, 4, ModSourceKind::Expression, 10);
             a = b;
             std::strcpy(a.mod.route[4].expression.text, "sin(t)");
         },
         {10}, {10}, false},
        {"a route moved to another destination",
         [](Patch& b, Patch& a) {
             // Moving the route from 11 to 139 must mark both ends: one loses its modulation, the
             // other gains it.
             EnableRoute(b, 0, ModSourceKind::Lfo1, 11);
             a = b;
             a.mod.route[0].destination = 139;
         },
         {11, 139}, {11, 139}, false},
        {"a new route into a macro control marks it",
         [](Patch&, Patch& a) { EnableRoute(a, 2, ModSourceKind::Velocity, 178); }, {178}, {178}, false},
        {"a free route whose compiled program differs is still free",
         [](Patch&, Patch& a) { a.mod.route[6].expression.count = 3; }, {}, {}, false},
        {"an engine route from the filter bus to the master",
         [](Patch& b, Patch& a) {
             // Retargeting an enabled engine route to the master is expected to mark control 0 and
             // the structure; the filter bus it leaves adds no id.
             b.route.engine[1].enabled = true;
             b.route.engine[1].target = EngineRouteTarget::FilterBus;
             a = b;
             a.route.engine[1].target = EngineRouteTarget::MasterAudio;
         },
         {0}, {0}, true},
        {"an engine route to a control switched on",
         [](Patch& b, Patch& a) {
             // The control is set while the route is still disabled in both patches, so switching
             // it on is the only difference.
             b.route.engine[3].control = 142;
             a = b;
             a.route.engine[3].enabled = true;
         },
         {142}, {142}, true},
        {"a disabled engine route edited", [](Patch&, Patch& a) { a.route.engine[5].amount = 0.9f; }, {}, {}, false},
        {"architecture", [](Patch&, Patch& a) { a.architecture = Architecture::Fm; }, {}, {}, true},
        {"second oscillator wave", [](Patch&, Patch& a) { a.classic.osc2_wave = ClassicWave::Sine; }, {}, {}, true},
        {"bus filter mode", [](Patch&, Patch& a) { a.filter.mode = FilterMode::Notch; }, {9}, {}, true},
        {"strip 1 filter model", [](Patch&, Patch& a) { a.mix.engine[1].filter_model = FilterModel::Ladder; }, {100},
         {}, true},
        {"strip 2 switched off", [](Patch&, Patch& a) { a.mix.engine[2].enabled = false; }, {75}, {}, true},
        {"spare strip switch: only the flag", [](Patch&, Patch& a) { a.mix.engine[3].filter_enabled = false; }, {},
         {}, true},
        {"wavetable strip switches are controls",
         [](Patch&, Patch& a) { a.mix.engine[4].enabled = false; a.mix.engine[4].filter_mode = FilterMode::HighPass; },
         {223, 224}, {}, false},
        {"locks are not consulted", [](Patch&, Patch& a) { a.lock.panel[4] = true; a.lock.control[9] = true; }, {}, {},
         false},
    };
    for (const Case& c : cases) {
        auto before = std::make_unique<Patch>();
        auto after = std::make_unique<Patch>();
        c.edit(*before, *after);
        const VariationSummary s = SummarizeVariation(*before, *after);
        EXPECT_EQ(s.changedControls, c.changed) << c.name;
        EXPECT_EQ(ModulationFlags(s), c.modulation) << c.name;
        EXPECT_EQ(s.structureChanged, c.structure) << c.name;
    }
}
