// What the window's wiring gives its own components: the layout properties other parts read,
// the keyboard-focus policy that keeps the computer keyboard playing, and the KEYS strip.
#include "tests/ui/main/window/TestWindow.h"
#include "ui/testing/ComponentSearch.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::FindById;
using testing::TestWindow;

// Builds a TestWindow for each test and inspects the finished component tree instead of calling
// the code that wires it. Components are looked up by id, by button text or by walking the main
// component's direct children, and then their properties, focus flags or visibility are compared
// with fixed expectations. The last test also works a button, and has to run the message loop
// between a click and its check.
TEST(MainWindowWiring, ComponentsCarryTheLayoutPropertiesOthersRead)
{
    struct Row {
        const char* id;
        const char* property;
        juce::var value;
    };
    const Row rows[] = {
        {"performance-scroll", "layoutBackgroundOwner", true},
        {"tools", "layoutNavigation", true},         {"tools", "layoutProtected", true},
        {"undo", "layoutNavigation", true},          {"undo", "layoutProtected", true},
        {"undo", "icon", "undo"},                    {"redo", "icon", "redo"},
        {"redo", "layoutProtected", true},           {"open-modelling", "layoutNavigation", true},
        {"open-modelling", "layoutProtected", true}, {"kestrune-logo", "layoutProtected", true},
        {"morph-a", "kestruneMorphEndpoint", "A"},   {"morph-b", "kestruneMorphEndpoint", "B"},
        {"morph-ribbon", "kestruneMorph", true},     {"morph-actions", "icon", "more"},
    };
    TestWindow window;
    for (const auto& row : rows) {
        SCOPED_TRACE(juce::String(row.id) + " " + row.property);
        auto* component = FindById(window.Main(), row.id);
        ASSERT_NE(component, nullptr);
        // A property that was never set reads as a void var, which equals neither true nor a
        // string, so a missing entry fails here too.
        EXPECT_EQ(component->getProperties()[row.property], row.value);
    }
    // Both start as true, so the false values checked below can only come from the call.
    bool clicks = true, childClicks = true;
    // The result is used without a null check because the table above has a kestrune-logo row,
    // whose assertion ends the test if the component is missing.
    FindById(window.Main(), "kestrune-logo")->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
}

TEST(MainWindowWiring, OnlyTheReleaseStagesMorphRibbonAndEndpointsWantTheKeyboard)
{
    TestWindow window;
    auto& main = window.Main();
    EXPECT_TRUE(main.getWantsKeyboardFocus());
    const juce::StringArray wanting{"release-stage-0", "release-stage-1", "release-stage-2", "release-stage-3",
                                    "release-stage-4", "morph-ribbon",    "morph-a",         "morph-b"};
    // Only direct children are walked; controls nested inside panels are not looked at.
    for (auto* child : main.getChildren()) {
        const auto id = child->getComponentID();
        if (dynamic_cast<juce::Button*>(child) == nullptr && dynamic_cast<juce::Slider*>(child) == nullptr
            && dynamic_cast<juce::Label*>(child) == nullptr && dynamic_cast<juce::ComboBox*>(child) == nullptr)
            continue; // panels keep their own focus settings
        SCOPED_TRACE(id + " / " + child->getName());
        // A control without an id is expected not to want focus, since the empty string is not in
        // the list.
        EXPECT_EQ(child->getWantsKeyboardFocus(), wanting.contains(id));
        // This holds for the listed controls as well: they accept keyboard focus, but a mouse
        // click does not give it to them.
        EXPECT_FALSE(child->getMouseClickGrabsKeyboardFocus());
    }
}

// Looks at direct children only and needs the exact text; returns null when no button matches.
juce::Button* ButtonWithText(juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

TEST(MainWindowWiring, KeysOpensAndClosesTheKeyboardStrip)
{
    TestWindow window;
    auto& main = window.Main();
    // The pointer is kept for both clicks, so the second one does not depend on what the button
    // reads while the strip is open.
    auto* keys = ButtonWithText(main, "KEYS +");
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE(main.Keyboard().isVisible());
    // triggerClick posts a message rather than clicking at once, so the messages must be pumped
    // before the strip is checked.
    keys->triggerClick();
    testing::PumpMessages(20);
    EXPECT_TRUE(main.Keyboard().isShowing());
    EXPECT_FLOAT_EQ(main.Keyboard().getKeyWidth(), PerformanceKeyboard::KeyWidthFor(main.Keyboard().getWidth()));
    EXPECT_EQ(main.CaptureSessionState().keyboardShown, true);
    keys->triggerClick();
    testing::PumpMessages(20);
    EXPECT_FALSE(main.Keyboard().isVisible());
}

} // namespace
} // namespace kestrune::desktop
