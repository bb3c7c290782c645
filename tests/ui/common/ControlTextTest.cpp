// Captions, value texts, typed values and source lists of controls, as one table of cases, then
// the tempo-sync menus and the slider set-up that carries them.
#include "model/ControlTable.h"
#include "model/TempoSync.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/ControlSlider.h"
#include "ui/common/ModulationSources.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/TempoSyncMenu.h"
#include "ui/testing/MenuItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace kestrune::desktop {
namespace {

using dsp::ControlId;
using dsp::Patch;

// Ids are positions in the control table, written out as plain numbers, so renumbering that table
// means changing them here. 85, 96 and 107 are the attack of three amp envelopes, 11 ids apart.
constexpr ControlId kGain = 0, kCutoff = 9, kSubAttack = 85, kFmAttack = 96, kAddAttack = 107;
constexpr ControlId kChorusRate = 144, kChorusDepth = 145, kOsc1Tune = 159, kMacro1 = 177, kMacro2 = 178;

ControlId RetiredControl()
{
    // Searches for a retired id, so the test does not depend on which controls are retired. If
    // there is none, the result is kNoControl, for which the same caption CONTROL is expected.
    for (ControlId id = 0; id < dsp::kControlCount; ++id)
        if (dsp::IsRetiredControl(id))
            return id;
    return dsp::kNoControl;
}

void Name(dsp::RelativeMacro& macro, const char* name)
{
    // Copies at most kMacroNameBytes - 1 bytes and fills the rest of those with zeros after a
    // shorter name; the last byte of the array is not written.
    std::strncpy(macro.name, name, dsp::kMacroNameBytes - 1);
}

// Macro 2 with scale-mode targets of these depths (0 depth: no target).
std::function<void(Patch&)> MacroTwoScaling(float depth1, float depth2)
{
    // Captures the depths by value, because the returned function runs after this call has ended.
    return [=](Patch& p) {
        auto& m = p.macro[1];
        m.present = true;
        if (depth1 != 0)
            m.target[0] = {kCutoff, dsp::RelativeMode::Exponential, depth1};
        // Slot 3 leaves a gap after slot 0, so code that stops at the first empty slot would miss
        // the second target.
        if (depth2 != 0)
            m.target[3] = {kChorusRate, dsp::RelativeMode::Exponential, depth2};
    };
}

void AddRoute(Patch& p, int slot, dsp::ModSourceKind source, ControlId to, int cc = 1)
{
    auto& r = p.mod.route[slot];
    r.enabled = true;
    r.source = source;
    r.destination = to;
    // The controller number shows in the text only for a MidiCc source, as in "MIDI CC 74".
    r.cc = static_cast<std::uint8_t>(cc);
}

enum class Kind { Caption, Value, Parse, Sources };

// One row of the table; kind decides which fields count. Caption and Sources use only
// expectedText, Value uses value and expectedText, and Parse uses text and expectedNumber. setup
// is called without a test for emptiness, so a row that changes nothing has to pass a function
// that does nothing.
struct Case {
    const char* what;
    Kind kind;
    ControlId id;
    std::function<void(Patch&)> setup;
    double value = 0;     // Value
    const char* text = ""; // Parse input
    juce::String expectedText = {};
    double expectedNumber = 0;
};

TEST(ControlText, CaptionsValuesTypedValuesAndSources)
{
    const auto none = [](Patch&) {};
    // Divisions count upwards from the shortest, in groups of triplet, straight and dotted, and 0
    // means free. So 14 is 1/8, 15 is 1/8 D, 16 is 1/4 T and 17 is 1/4.
    const auto synced = [](ControlId id, int division) {
        return [=](Patch& p) { p.tempo.control[id] = static_cast<std::uint8_t>(division); };
    };
    // The rows run on new patches that leave the tempo alone, so the default tempo is the right
    // one for the expected division values.
    const float bpm = Patch().performance.bpm;
    // A macro whose scale targets share one depth shows a factor, 2 to the power of value times
    // depth: 0.5 * 3 = 1.5 gives 2.83x, and -1.5 gives 0.35x. With depths 3 and 2 there is no
    // single factor, so the percentage is shown instead. Stepped values round halves away from
    // zero, and -0.2 becomes 0 without a minus sign. A synced control shows its division whatever
    // the value is.
    const Case cases[] = {
        {"caption", Kind::Caption, kGain, none, 0, "", "OUTPUT / GAIN"},
        {"sub amp block", Kind::Caption, kSubAttack, none, 0, "", "SUB / AMP ADSR / ATTACK"},
        {"fm amp block", Kind::Caption, kFmAttack, none, 0, "", "FM / AMP ADSR / ATTACK"},
        {"add amp block", Kind::Caption, kAddAttack, none, 0, "", "ADD / AMP ADSR / ATTACK"},
        {"unnamed macro", Kind::Caption, kMacro2, none, 0, "", "RELATIVE MACROS / MACRO 2"},
        {"named macro", Kind::Caption, kMacro2, [](Patch& p) { Name(p.macro[1], "Brightness"); }, 0, "", "Brightness"},
        {"name of 47 bytes", Kind::Caption, kMacro1, [](Patch& p) { std::memset(p.macro[0].name, 'a', 48); }, 0, "",
         juce::String::repeatedString("a", 48)},
        {"retired id", Kind::Caption, RetiredControl(), none, 0, "", "CONTROL"},
        {"no control", Kind::Caption, dsp::kNoControl, none, 0, "", "CONTROL"},

        {"macro factor", Kind::Value, kMacro2, MacroTwoScaling(3, 3), 0.5, "", "2.83x"},
        {"macro factor below 1", Kind::Value, kMacro2, MacroTwoScaling(3, 3), -0.5, "", "0.35x"},
        {"mixed depths", Kind::Value, kMacro2, MacroTwoScaling(3, 2), 0.25, "", "+25.0%"},
        {"no targets", Kind::Value, kMacro2, none, 0.25, "", "+25.0%"},
        {"zero percent", Kind::Value, kMacro2, none, 0, "", "0.0%"},
        {"negative percent", Kind::Value, kMacro2, none, -0.5, "", "-50.0%"},
        {"offset target", Kind::Value, kMacro2,
         [](Patch& p) { p.macro[1].target[0] = {kCutoff, dsp::RelativeMode::Additive, 0.5f}; }, 0.5, "", "+50.0%"},
        {"synced division", Kind::Value, kSubAttack, synced(kSubAttack, 15), 0.3, "", "1/8 D"},
        {"small seconds", Kind::Value, kSubAttack, none, 0.005, "", "0.0050 s"},
        {"seconds", Kind::Value, kSubAttack, none, 1.5, "", "1.50 s"},
        {"hundreds of Hz", Kind::Value, kCutoff, none, 150, "", "150.0 Hz"},
        {"milliseconds", Kind::Value, kChorusDepth, none, 3.5, "", "3.50 ms"},
        {"stepped", Kind::Value, kOsc1Tune, none, 3, "", "3 st"},
        {"stepped negative", Kind::Value, kOsc1Tune, none, -12, "", "-12 st"},
        {"stepped half rounds away from zero", Kind::Value, kOsc1Tune, none, 2.5, "", "3 st"},
        {"stepped minus half", Kind::Value, kOsc1Tune, none, -2.5, "", "-3 st"},
        {"stepped minus a little", Kind::Value, kOsc1Tune, none, -0.2, "", "0 st"},
        {"no descriptor: no unit", Kind::Value, dsp::kNoControl, none, 1.5, "", "1.50"},

        {"typed division", Kind::Parse, kSubAttack, synced(kSubAttack, 3), 0, "1/4 t", {},
         dsp::TempoDivisionValue(kSubAttack, 16, bpm)},
        {"typed straight division", Kind::Parse, kSubAttack, synced(kSubAttack, 3), 0, " 1/4 ", {},
         dsp::TempoDivisionValue(kSubAttack, 17, bpm)},
        {"typed rate division", Kind::Parse, kChorusRate, synced(kChorusRate, 17), 0, "1/8", {},
         dsp::TempoDivisionValue(kChorusRate, 14, bpm)},
        {"number with unit", Kind::Parse, kCutoff, none, 0, "150 Hz", {}, 150},
        {"division name on a free control", Kind::Parse, kSubAttack, none, 0, "1/4 T", {}, 1},
        {"garbage", Kind::Parse, kCutoff, none, 0, "loud", {}, 0},
        {"macro factor", Kind::Parse, kMacro2, MacroTwoScaling(3, 3), 0, "2x", {}, 1.0 / 3.0},
        {"macro factor capital X", Kind::Parse, kMacro2, MacroTwoScaling(3, 3), 0, "2X", {}, 1.0 / 3.0},
        {"macro factor of 0", Kind::Parse, kMacro2, MacroTwoScaling(3, 3), 0, "0x", {}, std::log2(0.000001) / 3},
        {"macro percentage", Kind::Parse, kMacro2, MacroTwoScaling(3, 3), 0, "+25%", {}, 0.25},
        {"macro factor without scale target", Kind::Parse, kMacro2, none, 0, "2x", {}, 0.02},

        {"nothing", Kind::Sources, kCutoff, none, 0, "", ""},
        {"route, CC route and macro", Kind::Sources, kCutoff,
         [](Patch& p) {
             AddRoute(p, 0, dsp::ModSourceKind::Lfo1, kCutoff);
             AddRoute(p, 5, dsp::ModSourceKind::MidiCc, kCutoff, 74);
             // Builds the setup function and calls it at once on this patch, which adds the macro
             // to the two routes.
             MacroTwoScaling(3, 0)(p);
         },
         0, "", "LFO 1 + MIDI CC 74 + Relative macro"},
        {"two routes from LFO 1", Kind::Sources, kCutoff,
         [](Patch& p) {
             // Both routes reach the same control from the same source, and the text names that
             // source only once.
             AddRoute(p, 0, dsp::ModSourceKind::Lfo1, kCutoff);
             AddRoute(p, 1, dsp::ModSourceKind::Lfo1, kCutoff);
         },
         0, "", "LFO 1"},
        {"switched-off route", Kind::Sources, kCutoff,
         [](Patch& p) {
             AddRoute(p, 0, dsp::ModSourceKind::Velocity, kCutoff);
             // AddRoute switches the route on, so this has to come after it.
             p.mod.route[0].enabled = false;
         },
         0, "", ""},
        {"engine route, arp output and tempo sync", Kind::Sources, kChorusRate,
         [](Patch& p) {
             p.route.engine[2].enabled = true;
             p.route.engine[2].control = kChorusRate;
             p.route.engine[3].enabled = true; // aims at the filter bus, not a control
             p.route.engine[3].target = dsp::EngineRouteTarget::FilterBus;
             p.route.engine[3].control = kChorusRate;
             p.rhythm[4].present = true;
             // The text says Arp 3 because of this id; the lane's position in the array is 4.
             p.rhythm[4].id = 3;
             p.rhythm[4].route[2] = {true, kChorusRate, dsp::RhythmRouteMode::Add, 0.5f};
             p.rhythm[5].present = true; // bypassed lane
             p.rhythm[5].enabled = false;
             // If the bypassed lane were counted, Arp 4 would turn up in the text.
             p.rhythm[5].id = 4;
             p.rhythm[5].route[0] = {true, kChorusRate, dsp::RhythmRouteMode::Add, 0.5f};
             p.tempo.control[kChorusRate] = 14;
         },
         0, "", "Engine signal + Arp 3 + Tempo sync"},
        {"macro not present", Kind::Sources, kCutoff,
         [](Patch& p) {
             MacroTwoScaling(3, 0)(p);
             // Has to follow the setup call, which sets present to true. The target stays in
             // place, so the flag alone must hide the macro.
             p.macro[1].present = false;
         },
         0, "", ""},
        {"no control", Kind::Sources, dsp::kNoControl, none, 0, "", ""},
    };
    for (const auto& c : cases) {
        // Each row gets its own patch, so changes made by one setup cannot reach the next row.
        Patch patch;
        c.setup(patch);
        SCOPED_TRACE(c.what);
        switch (c.kind) {
        case Kind::Caption: EXPECT_EQ(ControlDisplayName(patch, c.id), c.expectedText); break;
        case Kind::Value: EXPECT_EQ(ControlValueText(patch, c.id, c.value), c.expectedText); break;
        // Typing a factor reverses the formula: 2x at depth 3 is log2(2) / 3 = 1/3. 0x has no
        // logarithm and is treated as 0.000001, which gives about -6.64. Without a scale target 2x
        // is read as 2 percent, 0.02. A division name counts only on a synced control; on a free
        // one "1/4 T" is read up to the slash and gives 1.
        case Kind::Parse: EXPECT_NEAR(ParseControlText(patch, c.id, c.text), c.expectedNumber, 1e-6); break;
        case Kind::Sources:
            EXPECT_EQ(ModulationSourcesText(patch, c.id), c.expectedText);
            // kNoControl is no valid index into the result for all controls, so such rows check
            // only the single lookup.
            if (c.id < dsp::kControlCount) {
                EXPECT_EQ(ModulationSourcesByControl(patch)[c.id], c.expectedText) << "one pass agrees";
            }
            break;
        }
    }
}

TEST(ControlText, WholeNumbersNeverTurnScientific)
{
    // Stepped values go through explicit rounding; JUCE 7 would print 1234567 as 1.23457e+06.
    EXPECT_EQ(FormatControlValue(58, 1234567.0f), "1234567");
    // A continuous value keeps its decimal and its unit at this size too. 1234567 is below 2 to
    // the power of 24, so a float holds it exactly.
    EXPECT_EQ(FormatControlValue(kCutoff, 1234567.0f), "1234567.0 Hz");
}

TEST(TempoSyncMenu, OffersFreeAndThreeGroupsWithTheirRangesAtATempo)
{
    // Division 23 is the current one, 3000 is the id of the first item, and the control accepts
    // 0.01 to 2 seconds. An item's id is the first id plus its division number, so 3002 is
    // division 2.
    const auto menu = testing::MenuItems(BuildTempoSyncMenu(23, 120.0f, 3000, 0.01f, 2.0f));
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].itemId, 3000);
    EXPECT_EQ(menu[0].text, "FREE / seconds or Hz");
    EXPECT_FALSE(menu[0].ticked);
    const char* groups[] = {"STRAIGHT", "DOTTED", "TRIPLET"};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(menu[static_cast<size_t>(g + 1)].text, groups[g]);
        // Three groups of 11 make 33 divisions, numbered 1 to 33.
        EXPECT_EQ(menu[static_cast<size_t>(g + 1)].subMenu.size(), 11u);
    }
    const auto& straight = menu[1].subMenu;
    EXPECT_EQ(straight.front().text, "1/128"); // 1/64 s
    EXPECT_TRUE(straight.front().enabled);
    EXPECT_EQ(straight.front().itemId, 3002);
    // At 120 bpm 8/1 lasts 16 s, far above the limit of 2 s. Such an entry stays in the menu, with
    // a note in its text.
    EXPECT_EQ(straight.back().text, "8/1 / outside range");

    const auto* whole = testing::FindMenuEntry(menu, 3023); // 1/1: 2 s at 120 bpm
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->text, "1/1");
    // Exactly 2 s, so the upper limit itself still counts as inside the range.
    EXPECT_TRUE(whole->enabled);
    EXPECT_TRUE(whole->ticked);
    const auto* dotted = testing::FindMenuEntry(menu, 3024); // 1/1 D: 3 s
    ASSERT_NE(dotted, nullptr);
    EXPECT_EQ(dotted->text, "1/1 D / outside range");
    EXPECT_FALSE(dotted->enabled);
    EXPECT_EQ(testing::FindMenuEntry(menu, 3016)->text, "1/4 T");
    // Division 0 means no sync, which ticks the FREE item. It also works with 1 as the first id.
    EXPECT_TRUE(testing::MenuItems(BuildTempoSyncMenu(0, 120.0f, 1, 0, 5))[0].ticked);
}

TEST(TempoSyncMenu, TakesEachControlsRangeInItsOwnUnit)
{
    Patch patch;
    patch.tempo.control[kChorusRate] = 17;
    // Chorus rate 0.01..20 Hz allows 0.05..100 s: at 120 bpm 1/16 T (1/12 s) is in, 1/64 out.
    const auto rate = testing::MenuItems(BuildControlTempoSyncMenu(patch, kChorusRate, 120.0f, 3000));
    // Ticked because the patch has this control on division 17; the current division comes from
    // the patch and is not passed in.
    EXPECT_TRUE(testing::FindMenuEntry(rate, 3017)->ticked);
    EXPECT_TRUE(testing::FindMenuEntry(rate, 3010)->enabled);
    // 1/64 lasts 1/32 s, about 0.031 s, which is shorter than the 0.05 s of the fastest rate, 20
    // Hz. For a rate the highest frequency sets the shortest time.
    EXPECT_FALSE(testing::FindMenuEntry(rate, 3005)->enabled);
    // Chorus depth 0..30 ms allows 0..0.03 s: 1/128 T (1/96 s) is in, 1/32 (0.125 s) out.
    const auto ms = testing::MenuItems(BuildControlTempoSyncMenu(patch, kChorusDepth, 120.0f, 3000));
    EXPECT_TRUE(testing::FindMenuEntry(ms, 3001)->enabled);
    EXPECT_FALSE(testing::FindMenuEntry(ms, 3008)->enabled);
    EXPECT_TRUE(testing::MenuItems(BuildControlTempoSyncMenu(patch, dsp::kNoControl, 120.0f, 3000)).empty());
    // The empty menu goes by the control and not only by a bad id: the gain is a real control.
    EXPECT_TRUE(testing::MenuItems(BuildControlTempoSyncMenu(patch, kGain, 120.0f, 3000)).empty())
        << "a control that cannot follow the tempo gets no divisions";
}

TEST(ConfigureTempoText, SetsUpTheSliderToReadThePatchItWasGiven)
{
    struct Row {
        ControlId id;
        const char* tooltip;
        bool macro;
    };
    const Row rows[] = {
        {kMacro2, "Relative macro: source settings stay intact. Double-click for neutral. Right-click to edit targets "
                  "and amounts.", true},
        {kSubAttack, "Right-click for TEMPO SYNC: Free, straight, dotted or triplet. A synced dial selects musical "
                     "divisions.", false},
        {kGain, "Right-click for modulation, pinning and locks.", false},
    };
    for (const auto& row : rows) {
        Patch patch;
        juce::Slider slider;
        // Wide enough to hold the values 0.25 and 1.5 that the text checks use.
        slider.setRange(-1.0, 10.0);
        ConfigureTempoText(slider, patch, row.id);
        // Compares addresses: the slider must use the one shared object and not an equal copy.
        EXPECT_EQ(&slider.getLookAndFeel(), &SharedLookAndFeel());
        EXPECT_FALSE(slider.isScrollWheelEnabled());
        EXPECT_EQ(static_cast<int>(slider.getProperties()["kestruneControl"]), row.id);
        EXPECT_EQ(static_cast<bool>(slider.getProperties()["relativeMacro"]), row.macro);
        EXPECT_EQ(slider.getTooltip(), row.tooltip);
        // The tooltip is stored a second time as a property, so its original wording can still be
        // read if the visible tooltip is changed.
        EXPECT_EQ(slider.getProperties()["kestruneBaseTooltip"].toString(), row.tooltip);
        EXPECT_EQ(slider.getTextFromValue(0.25), ControlValueText(patch, row.id, 0.25));
        // Detached before the slider goes out of scope, as the shared look-and-feel does not
        // belong to it.
        slider.setLookAndFeel(nullptr);
    }
    // The text follows later changes of the same patch.
    Patch patch;
    // Declared after the patch and so destroyed before it, because the slider's text functions go
    // on reading that patch.
    juce::Slider slider;
    slider.setRange(0.0001, 10.0);
    ConfigureTempoText(slider, patch, kSubAttack);
    EXPECT_EQ(slider.getTextFromValue(1.5), "1.50 s");
    patch.tempo.control[kSubAttack] = 15;
    // Same value and no second call of ConfigureTempoText: only the division in the patch has
    // changed, so the text is worked out from the patch each time it is asked for.
    EXPECT_EQ(slider.getTextFromValue(1.5), "1/8 D");
    // Typed text follows the patch as well: now that the control is synced, "1/4 T" is read as
    // division 16 and no longer as the number 1.
    EXPECT_NEAR(slider.getValueFromText("1/4 T"), dsp::TempoDivisionValue(kSubAttack, 16, patch.performance.bpm), 1e-6);
    slider.setLookAndFeel(nullptr);
}

} // namespace
} // namespace kestrune::desktop
