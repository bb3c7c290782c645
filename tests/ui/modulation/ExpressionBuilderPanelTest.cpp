// The builder panel, headless: its value boxes and buttons drive the element request, the part
// picker selects parts, the hint follows refusals and edits, and the two layouts.
#include "ui/common/ThemePalette.h"
#include "ui/modulation/ExpressionBuilderPanel.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/MessagePump.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace kestrune::desktop {
namespace {

using expression_builder::Element;
using expression_builder::Settings;
using testing::FindAs;

// Finds a value box by its component ID. The ID is streamed into the failure message, so a renamed
// or missing box is named in the log.
juce::Slider& Box(ExpressionBuilderPanel& panel, const char* id)
{
    auto* slider = FindAs<juce::Slider>(panel, id);
    EXPECT_NE(slider, nullptr) << id;
    return *slider;
}

// Checks a fresh panel against a default-constructed Settings, so a default changed in the struct
// fails here until the panel's starting value is changed with it. Settings holds fractions while
// the boxes show percent: a depth of 0.5 is the 50 in the table below.
TEST(ExpressionBuilderPanel, ValueBoxesStartAtTheDefaultsAndReturnToThem)
{
    ExpressionBuilderPanel panel;
    EXPECT_EQ(panel.getComponentID(), "expression-builder");
    EXPECT_FALSE(panel.getWantsKeyboardFocus());
    const Settings defaults;
    const Settings read = panel.ReadSettings();
    EXPECT_DOUBLE_EQ(read.depth, defaults.depth);
    EXPECT_DOUBLE_EQ(read.time, defaults.time);
    EXPECT_DOUBLE_EQ(read.attack, defaults.attack);
    EXPECT_DOUBLE_EQ(read.decay, defaults.decay);
    EXPECT_DOUBLE_EQ(read.sustain, defaults.sustain);
    EXPECT_DOUBLE_EQ(read.release, defaults.release);
    EXPECT_DOUBLE_EQ(read.bend, defaults.bend);
    // Units count from 0, seconds first, while the IDs of the unit picker count from 1.
    EXPECT_EQ(read.unit, 0);

    // Limits and start value in the box's own units: percent for all rows but the time. The time
    // stops at 0.001 because a time of 0 is refused by ApplyBuilderElement.
    struct Row {
        const char* id;
        double initial, minimum, maximum;
    };
    const Row rows[] = {
        {"builder-depth", 50, 0, 100},      {"builder-time", 2, 0.001, 9999},   {"builder-attack", 20, 0, 100},
        {"builder-decay", 20, 0, 100},      {"builder-sustain", 60, 0, 100},    {"builder-release", 20, 0, 100},
        {"builder-bend", 50, -100, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        auto& box = Box(panel, row.id);
        // A JUCE slider follows the scroll wheel unless told otherwise, so scrolling with the
        // pointer over a box would change its value.
        EXPECT_FALSE(box.isScrollWheelEnabled());
        EXPECT_FALSE(box.getWantsKeyboardFocus());
        box.setValue(row.maximum + 1000); // held at the top of the range
        EXPECT_DOUBLE_EQ(box.getValue(), row.maximum);
        // The same at the bottom: bend is asked for -100 - 1000 = -1100 and stays at -100.
        box.setValue(row.minimum - 1000);
        EXPECT_DOUBLE_EQ(box.getValue(), row.minimum);
        ASSERT_TRUE(box.isDoubleClickReturnEnabled());
        // The box stands at its minimum by now, so this reads the stored return value and cannot
        // pass just because the box still shows its initial value.
        EXPECT_DOUBLE_EQ(box.getDoubleClickReturnValue(), row.initial);
    }
}

// Walks the whole component tree, since the value boxes hold buttons of their own that the panel
// does not create directly.
TEST(ExpressionBuilderPanel, NothingInItTakesTheKeyboardFocusOnAClick)
{
    ExpressionBuilderPanel panel;
    // Declared after the panel and therefore destroyed before it, which is why the panel has to
    // let go of it at the end of the test.
    juce::LookAndFeel_V4 other;
    const auto check = [&](const char* when) {
        int buttons = 0;
        // A std::function rather than auto, because the lambda calls itself by name to descend
        // into the children.
        std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
            if (dynamic_cast<juce::Button*>(&c) != nullptr) {
                ++buttons;
                // JUCE components grab the focus on a click by default, so the flag has to be
                // cleared on each button, including the ones inside the boxes.
                EXPECT_FALSE(c.getMouseClickGrabsKeyboardFocus()) << when << " " << c.getName();
            }
            for (auto* child : c.getChildren())
                visit(*child);
        };
        visit(panel);
        // 9 + 12 = 21 buttons. Without the count, a walk that found no buttons would pass with
        // nothing checked. A button added to the panel changes this number.
        EXPECT_EQ(buttons, 9 + 6 * 2) << when << ": the element buttons and the +/- of six boxes";
    };
    check("at construction");
    // JUCE sliders delete and recreate their inner buttons when the look-and-feel changes. The new
    // ones come with the default focus flag, so clearing it once at construction is not enough.
    panel.setLookAndFeel(&other); // the boxes rebuild their buttons
    check("after a look-and-feel change");
    // Detaches the local look-and-feel while it still exists. JUCE requires that no component uses
    // one when it is destroyed.
    panel.setLookAndFeel(nullptr);
}

// Sets the boxes once to values away from their defaults, then clicks through the element buttons
// and checks both the element and the settings that arrive with it.
TEST(ExpressionBuilderPanel, EachButtonAsksForItsElementWithTheSettingsShown)
{
    ExpressionBuilderPanel panel;
    std::optional<Element> asked;
    Settings settings;
    // Keeps the last request. The settings are copied out because the reference is the caller's.
    panel.onElement = [&](Element e, const Settings& s) {
        asked = e;
        settings = s;
    };
    Box(panel, "builder-depth").setValue(25);
    Box(panel, "builder-time").setValue(0.5);
    Box(panel, "builder-attack").setValue(40);
    Box(panel, "builder-sustain").setValue(100);
    Box(panel, "builder-bend").setValue(-40);
    // Picker ID 4 is unit 3, bars: the IDs are one above the units, as JUCE keeps ID 0 for nothing
    // selected.
    FindAs<juce::ComboBox>(panel, "builder-time-unit")->setSelectedId(4, juce::sendNotificationSync);

    struct Row {
        const char* id;
        const char* text;
        Element element;
    };
    // Ties ID, caption and element together, so two buttons wired to each other's element fail
    // even though both still send a request.
    const Row rows[] = {
        {"builder-loop", "WRAP LOOP", Element::Loop},
        {"builder-env", "WRAP ENV", Element::Envelope},
        {"builder-oscillate", "+ OSCILLATE", Element::Oscillate},
        {"builder-ramp-down", "+ RAMP DOWN", Element::RampDown},
        {"builder-ramp-up", "+ RAMP UP", Element::RampUp},
        {"builder-step-down", "+ STEP DOWN", Element::StepDown},
        {"builder-step-up", "+ STEP UP", Element::StepUp},
        {"builder-curve-up", "+ CURVE UP", Element::CurveUp},
        {"builder-curve-down", "+ CURVE DOWN", Element::CurveDown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        auto* button = FindAs<juce::TextButton>(panel, row.id);
        // Stops here on a missing button, as the lines below dereference it.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getButtonText(), row.text);
        EXPECT_FALSE(button->getMouseClickGrabsKeyboardFocus());
        // Cleared for each row, so that a button which sends nothing cannot pass on the request of
        // the row before.
        asked.reset();
        button->triggerClick();
        // triggerClick posts a message instead of calling the handler, so the request arrives when
        // the queue is pumped.
        testing::PumpMessages();
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(*asked, row.element);
        // The percentages arrive as fractions, 25 as 0.25 and a bend of -40 as -0.4, while the
        // time stays the number in the box.
        EXPECT_DOUBLE_EQ(settings.depth, 0.25);
        EXPECT_DOUBLE_EQ(settings.time, 0.5);
        EXPECT_DOUBLE_EQ(settings.attack, 0.4);
        EXPECT_DOUBLE_EQ(settings.sustain, 1.0);
        EXPECT_DOUBLE_EQ(settings.bend, -0.4);
        EXPECT_EQ(settings.unit, 3);
    }

    panel.onElement = nullptr; // an unset callback is skipped
    // No expectation follows: the test passes if the queued click runs through without trying to
    // call the empty callback.
    FindAs<juce::TextButton>(panel, "builder-loop")->triggerClick();
    testing::PumpMessages();
}

// Follows the picker through a first fill, a selection, the same text again, a new text and a text
// with non-ASCII letters.
TEST(ExpressionBuilderPanel, ThePartPickerListsAndSelectsTheDraftsParts)
{
    ExpressionBuilderPanel panel;
    auto& picker = *FindAs<juce::ComboBox>(panel, "builder-part");
    std::vector<std::pair<std::size_t, std::size_t>> selected;
    panel.onSelectPart = [&](std::size_t start, std::size_t end) { selected.emplace_back(start, end); };

    panel.SetExpressionText("ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))");
    // One ENV around one shape gives three entries: the shape, the whole call and the call's body.
    // An item shows the part's name in lower case, three blanks and the source text.
    ASSERT_EQ(picker.getNumItems(), 3);
    EXPECT_EQ(picker.getItemText(0), "rampdown   rampDown(1)");
    EXPECT_EQ(picker.getItemText(1), "env   ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))");
    EXPECT_EQ(picker.getItemText(2), "env body   rampDown(1)");
    EXPECT_EQ(picker.getTextWhenNothingSelected(), "Select a shape or inner body to edit");

    // Item IDs are the index plus one, so ID 3 is item 2, the "env body". The notification is
    // synchronous, so the callback has run when the next line reads the result.
    picker.setSelectedId(3, juce::sendNotificationSync);
    ASSERT_EQ(selected.size(), 1u);
    // "ENV(" takes 4 bytes, the four levels with their commas 16 and "2s," 3, so the body starts
    // at 23. "rampDown(1)" is 11 long and the end, 34, is one past its last byte.
    EXPECT_EQ(selected[0], std::make_pair(std::size_t{23}, std::size_t{34}));

    // Refilling the list would drop the selection, so setting a text that has not changed must not
    // rebuild it.
    panel.SetExpressionText("ENV(0.2,0.2,0.6,0.2,2s,rampDown(1))"); // unchanged: kept as it is
    EXPECT_EQ(picker.getSelectedId(), 3);
    // The list now holds just the sin call and nothing is selected. Clearing the old selection
    // must not reach onSelectPart, which would move the selection in the draft while text is being
    // set; the count of reports therefore stays at 1.
    panel.SetExpressionText("x*2 + sin(x)"); // rebuilt quietly
    EXPECT_EQ(picker.getNumItems(), 1);
    EXPECT_EQ(picker.getSelectedId(), 0);
    EXPECT_EQ(selected.size(), 1u);

    // Counted in characters the "e" would be at 4. Byte offsets are what std::string uses, so the
    // builder can cut the draft at them directly.
    panel.SetExpressionText("grüße(x)"); // offsets are bytes of the UTF-8 text
    ASSERT_EQ(panel.Parts().size(), 1u);
    EXPECT_EQ(panel.Parts()[0].start, 6u); // "e" begins after "gr" and the two-byte ü and ß
    EXPECT_EQ(picker.getItemText(0), juce::String::fromUTF8("e   e(x)"));
}

// A refusal turns the hint into a warning. Changing a value is the user's answer to it, so each
// control has to bring back the default text and colour on its own.
TEST(ExpressionBuilderPanel, TheHintShowsRefusalsUntilAValueChanges)
{
    ExpressionBuilderPanel panel;
    // The hint is taken to be the panel's last child. A component added after it makes the cast
    // give null, or another label, and this lookup has to change.
    auto* hint = dynamic_cast<juce::Label*>(panel.getChildComponent(panel.getNumChildComponents() - 1));
    ASSERT_NE(hint, nullptr);
    // Kept for comparison, so that just the first sentence is pinned here and the rest of the
    // wording can change.
    const juce::String defaultHint = hint->getText();
    EXPECT_TRUE(defaultHint.startsWith("Set values, then add an element."));
    EXPECT_EQ(hint->findColour(juce::Label::textColourId), CurrentThemePalette().mutedText);

    // All seven value boxes and the unit picker. A new control that feeds the settings belongs in
    // this list.
    const char* changes[] = {"builder-depth", "builder-time",    "builder-attack", "builder-decay",
                             "builder-sustain", "builder-release", "builder-bend",   "builder-time-unit"};
    for (const char* id : changes) {
        SCOPED_TRACE(id);
        // Set again for each control, so none can pass on the error cleared by the one before.
        panel.SetHint("Depth must be between 0 and 100%.", true);
        EXPECT_TRUE(panel.HintIsError());
        EXPECT_EQ(hint->findColour(juce::Label::textColourId), WarningColour());
        // The unit picker is not a slider, so the lookup gives null for it and the else branch
        // handles it. A box moves to an end of its range where it does not already stand, because
        // JUCE sends no notification for an unchanged value: depth goes from 50 to 0.
        if (auto* box = FindAs<juce::Slider>(panel, id))
            box->setValue(box->getValue() == box->getMinimum() ? box->getMaximum() : box->getMinimum(),
                          juce::sendNotificationSync);
        else
            FindAs<juce::ComboBox>(panel, id)->setSelectedId(2, juce::sendNotificationSync);
        EXPECT_FALSE(panel.HintIsError());
        EXPECT_EQ(hint->getText(), defaultHint);
        EXPECT_EQ(hint->findColour(juce::Label::textColourId), CurrentThemePalette().mutedText);
    }

    // A message that is no error keeps the muted colour; the second argument, not the presence of
    // a text, decides on the warning colour.
    panel.SetHint("Added to draft.", false);
    EXPECT_EQ(hint->findColour(juce::Label::textColourId), CurrentThemePalette().mutedText);
}

// Covers both directions between the bend's number and its text: positive is convex, negative
// concave and 0 linear.
TEST(ExpressionBuilderPanel, BendReadsAndShowsConcaveAndConvex)
{
    ExpressionBuilderPanel panel;
    auto& bend = Box(panel, "builder-bend");
    struct Shown {
        double value;
        const char* text;
    };
    // The word carries the sign, so the number is shown without it: -30 reads "Concave 30%".
    for (const Shown& row : {Shown{0, "Linear"}, Shown{50, "Convex 50%"}, Shown{-30, "Concave 30%"},
                             Shown{100, "Convex 100%"}})
        EXPECT_EQ(bend.getTextFromValue(row.value), row.text);
    struct Typed {
        const char* text;
        double value;
    };
    // In typed text a "concave" makes the number negative whatever its own sign, so "concave -40"
    // is -40 and not 40, and its case does not matter. Without a word the sign counts, as in
    // "-12".
    for (const Typed& row : {Typed{"Concave 40%", -40}, Typed{"concave -40", -40}, Typed{"Convex 25%", 25},
                             Typed{"-12", -12}, Typed{"Linear", 0}})
        EXPECT_DOUBLE_EQ(bend.getValueFromText(row.text), row.value) << row.text;
}

// Pins exact rectangles for both layouts, so a changed margin or row height has to be entered in
// this table too.
TEST(ExpressionBuilderPanel, LaysOutItsRowsWideAndNarrow)
{
    // Rectangles are x, y, width and height inside the panel.
    struct Placed {
        const char* id;
        juce::Rectangle<int> wide;   // at 600 x 304
        juce::Rectangle<int> narrow; // at 400 x 374
    };
    // Narrow, the time boxes get a row of their own below the depth, which moves the envelope row
    // from 88 to 124, and the curve buttons move from beside the bend to below it.
    const Placed rows[] = {
        {"builder-part", {10, 6, 580, 28}, {10, 6, 380, 28}},
        {"builder-depth", {68, 38, 148, 30}, {68, 38, 322, 30}},
        {"builder-time-unit", {445, 39, 144, 28}, {245, 73, 144, 30}},
        {"builder-time", {258, 38, 182, 30}, {48, 72, 192, 32}},
        {"builder-attack", {8, 88, 142, 40}, {8, 124, 92, 40}},
        {"builder-release", {446, 88, 142, 40}, {296, 124, 92, 40}},
        {"builder-loop", {10, 132, 190, 36}, {10, 168, 124, 36}},
        {"builder-oscillate", {399, 132, 191, 36}, {266, 168, 124, 36}},
        {"builder-ramp-down", {8, 172, 142, 36}, {8, 208, 92, 36}},
        {"builder-step-up", {446, 172, 142, 36}, {296, 208, 92, 36}},
        {"builder-bend", {44, 212, 254, 36}, {44, 248, 346, 32}},
        {"builder-curve-up", {302, 212, 142, 36}, {10, 284, 188, 34}},
        {"builder-curve-down", {448, 212, 142, 36}, {202, 284, 188, 34}},
    };
    ExpressionBuilderPanel panel;
    panel.setSize(600, 304);
    // Looked up as plain components, because the table mixes sliders, buttons and pickers. The
    // layout is already done: JUCE calls resized() from within setSize.
    for (const Placed& row : rows)
        EXPECT_EQ(FindAs<juce::Component>(panel, row.id)->getBounds(), row.wide) << row.id << " wide";
    // The picture is written for looking at; nothing here compares it.
    testing::SavePng(testing::Snapshot(panel), "expression-builder-wide");
    panel.setSize(400, 374);
    for (const Placed& row : rows)
        EXPECT_EQ(FindAs<juce::Component>(panel, row.id)->getBounds(), row.narrow) << row.id << " narrow";
    testing::SavePng(testing::Snapshot(panel), "expression-builder-narrow");

    // Squeezed to nothing: no size below zero anywhere.
    for (auto size : {juce::Point<int>{0, 0}, juce::Point<int>{10, 5}, juce::Point<int>{479, 60}}) {
        panel.setSize(size.x, size.y);
        // Looks at the direct children, which are the ones the panel places itself.
        for (auto* child : panel.getChildren()) {
            EXPECT_GE(child->getWidth(), 0);
            EXPECT_GE(child->getHeight(), 0);
        }
    }
}

} // namespace
} // namespace kestrune::desktop
