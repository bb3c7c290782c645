// The whole window layout on a real X display: the bands, the LEARN side panel, the browser
// column and overlay, the expression editor, the layout settings read at start, and the
// tooltips that the window's own tooltip window shows after its delay.
#include "tests/ui/main/window/QuietWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/layout/LayoutHandle.h"
#include "ui/modulation/ExpressionWindow.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kestrune::desktop {
namespace {

using R = juce::Rectangle<int>;
using testing::QuietWindow;

juce::Label& StatusLabel(MainComponent& main)
{
    auto* label = testing::FindOfType<juce::Label>(main, [](juce::Label& l) { return l.getTooltip().startsWith("VOICES"); });
    EXPECT_NE(label, nullptr);
    return *label;
}

int ChildIndex(juce::Component& parent, juce::Component* child) { return parent.getIndexOfChildComponent(child); }

TEST(MainWindowLayout, LEARNTakesTheContentAreaAndGivesItBack)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* viewport = testing::FindById(main, "performance-scroll");
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(StatusLabel(main).getBounds(), R(12, 694, 1256, 18));
    EXPECT_EQ(viewport->getBounds(), R(0, 64, 1280, 630));
    EXPECT_TRUE(viewport->isVisible());

    main.SetLearnMode(true);
    EXPECT_FALSE(viewport->isVisible());
    EXPECT_TRUE(main.DropZone().isVisible());
    EXPECT_EQ(main.DropZone().getBounds(), R(44, 124, 1192, 548));
    auto* back = testing::FindButtonByText(main, "BACK");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->getBounds(), R(22, 66, 156, 34));
    EXPECT_EQ(StatusLabel(main).getBounds(), R(12, 694, 1256, 18));
    testing::PumpMessages(100);
    const auto picture = testing::ScreenShot(main.getScreenBounds());
    ASSERT_TRUE(picture.isValid());
    testing::SavePng(picture, "main-window-learn");

    main.SetLearnMode(false);
    EXPECT_TRUE(viewport->isVisible());
    EXPECT_FALSE(main.DropZone().isVisible());
    EXPECT_FALSE(back->isVisible());
}

TEST(MainWindowLayout, TheBrowserTakesAColumnAtFullWidthAndFloatsOverANarrowSurface)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* viewport = testing::FindById(main, "performance-scroll");
    auto* browse = testing::FindButtonByText(main, "BROWSE");
    ASSERT_NE(viewport, nullptr);
    ASSERT_NE(browse, nullptr);
    browse->triggerClick();
    testing::PumpMessages(20);
    ASSERT_TRUE(main.IsBrowserShown());
    EXPECT_EQ(main.Browser().getBounds(), R(4, 66, 250, 626));
    EXPECT_EQ(viewport->getBounds(), R(258, 64, 1022, 630));
    auto* workspace = testing::FindOfType<PerformanceWorkspace>(main);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->getBounds(), R(0, 0, 1022, 630)); // fitted to the viewport it scrolls in
    EXPECT_EQ(workspace->visibleHeight, 630);

    window.setContentComponentSize(1203, 800);
    testing::PumpMessages(20);
    EXPECT_EQ(viewport->getBounds(), R(0, 64, 1203, 630));
    EXPECT_EQ(workspace->getWidth(), 1203);
    EXPECT_EQ(main.Browser().getBounds(), R(4, 66, 250, 626));
    EXPECT_GT(ChildIndex(main, &main.Browser()), ChildIndex(main, viewport)); // drawn over the surface
}

TEST(MainWindowLayout, TheExpressionEditorIsCentredAndNeverLargerThanItsLimit)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* editor = testing::FindOfType<ExpressionWindow>(main);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());
    const dsp::ControlId modulatable = testing::FirstModulatableControl();
    ASSERT_NE(modulatable, dsp::kNoControl);

    main.OpenExpressionDraft(modulatable, -1, {});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->getBounds(), R(260, 75, 760, 650));
    window.setContentComponentSize(2000, 1400);
    testing::PumpMessages(20);
    EXPECT_EQ(editor->getBounds(), R(620, 375, 760, 650));
    EXPECT_GT(ChildIndex(main, editor), ChildIndex(main, testing::FindById(main, "performance-scroll")));
    EXPECT_GT(ChildIndex(main, editor), ChildIndex(main, testing::FindOfType<ElementLayoutEditor>(main)));
}

TEST(MainWindowLayout, StartsFromTheStoredLayoutSettingsAndStoresThemAtTheEnd)
{
    testing::TempDataFolder folder;
    ASSERT_TRUE(folder.File("layout-sizes-v2.txt").replaceWithText("200 300 150\n"));
    ASSERT_TRUE(folder.File("layout-v1.txt").replaceWithText("11 10 9 8 7 6 5 4 3 2 1 0 "));
    const juce::File layoutFile = folder.File("Stage.kestrune-layout");
    ASSERT_TRUE(folder.File("layout-file-v1.txt").replaceWithText(layoutFile.getFullPathName()));
    {
        QuietWindow window;
        const auto layout = window.Main().LayoutToXml();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getIntAttribute("keyHeight"), 200);
        EXPECT_EQ(layout->getIntAttribute("browser"), 300);
        EXPECT_EQ(layout->getIntAttribute("inspector"), 150);
        EXPECT_EQ(layout->getStringAttribute("order"), "11 10 9 8 7 6 5 4 3 2 1 0 ");
        ASSERT_TRUE(folder.File("layout-sizes-v2.txt").deleteFile());
        ASSERT_TRUE(folder.File("layout-file-v1.txt").deleteFile());
    }
    EXPECT_EQ(folder.File("layout-sizes-v2.txt").loadFileAsString().trim(), "200 300 150");
    EXPECT_EQ(folder.File("layout-v1.txt").loadFileAsString(), "11 10 9 8 7 6 5 4 3 2 1 0 ");
    EXPECT_EQ(folder.File("layout-file-v1.txt").loadFileAsString(), layoutFile.getFullPathName());
    EXPECT_EQ(folder.File("workspace-mode-v1.txt").loadFileAsString(), "perform");
}

// The end of layout editing stores the four layout files; the DESIGN view stores the mode alone.
TEST(MainWindowLayout, TheEndOfLayoutEditingAndTheDesignViewStoreTheSettings)
{
    testing::TempDataFolder folder;
    QuietWindow window;
    auto& main = window.Main();
    main.SetElementLayoutEditing(true);
    EXPECT_FALSE(folder.File("layout-v1.txt").existsAsFile()) << "nothing is stored while editing";
    main.SetElementLayoutEditing(false);
    for (const char* name : {"layout-v1.txt", "layout-sizes-v2.txt", "layout-presentation-v1.txt", "layout-file-v1.txt"})
        EXPECT_TRUE(folder.File(name).existsAsFile()) << name;
    EXPECT_EQ(folder.File("workspace-mode-v1.txt").loadFileAsString(), "perform");

    ASSERT_TRUE(folder.File("layout-v1.txt").deleteFile());
    auto* design = testing::FindOfType<juce::TextButton>(main, [](juce::TextButton& b) { return b.getButtonText() == "DESIGN"; });
    ASSERT_NE(design, nullptr);
    design->triggerClick();
    testing::PumpMessages(5);
    EXPECT_EQ(folder.File("workspace-mode-v1.txt").loadFileAsString(), "design");
    EXPECT_FALSE(folder.File("layout-v1.txt").existsAsFile()) << "a view change writes only the mode";
}

// The three layout grips, in the order the window adds them: keyboard, browser, inspector. Each
// resizes from where its drag began, within its limits, and the end of a drag stores the sizes.
TEST(MainWindowLayout, LayoutGripsResizeWithinTheirLimitsAndStoreTheSizes)
{
    testing::TempDataFolder folder;
    QuietWindow window;
    auto& main = window.Main();
    std::vector<LayoutHandle*> grips;
    for (auto* child : main.getChildren())
        if (auto* grip = dynamic_cast<LayoutHandle*>(child))
            grips.push_back(grip);
    ASSERT_EQ(grips.size(), 3u);
    struct Row {
        std::size_t grip;
        juce::Point<int> offset;
        const char* attribute;
        int expected;
    };
    const Row rows[] = {
        {0, {0, -50}, "keyHeight", 212},  {0, {0, -1000}, "keyHeight", 480}, {0, {0, 1000}, "keyHeight", 80},
        {1, {40, 0}, "browser", 298},     {1, {-500, 0}, "browser", 180},    {2, {0, 30}, "inspector", 166},
        {2, {0, 900}, "inspector", 300},  {2, {0, -300}, "inspector", 112},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(juce::String(row.attribute) + " " + row.offset.toString());
        const int before = main.LayoutToXml()->getIntAttribute(row.attribute);
        grips[row.grip]->onDragStart();
        grips[row.grip]->onDrag(row.offset);
        EXPECT_EQ(main.LayoutToXml()->getIntAttribute(row.attribute), row.expected);
        grips[row.grip]->onDrag({}); // back to where it began
        EXPECT_EQ(main.LayoutToXml()->getIntAttribute(row.attribute), before);
        grips[row.grip]->onDrag(row.offset);
        grips[row.grip]->onDragEnd();
    }
    EXPECT_EQ(folder.File("layout-sizes-v2.txt").loadFileAsString().trim(), "80 180 112");
}

// The tip of a hovered button appears only after the window's tooltip delay. The tooltip window
// reads the real clock, so only the lower bound is checked: a busy machine can only delay it.
// (It polls every 123 ms, so the 650 ms delay and JUCE's default of 700 both show the tip at
// its sixth poll: the value itself is not visible from outside.)
TEST(MainWindowTooltips, AHoveredButtonShowsItsTipAfterTheDelay)
{
    QuietWindow window;
    auto& main = window.Main();
    auto* undo = testing::FindById(main, "undo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(dynamic_cast<juce::SettableTooltipClient*>(undo)->getTooltip().isNotEmpty());
    testing::PumpMessages(200);
    EXPECT_FALSE(main.Tooltips().isVisible());

    using Clock = std::chrono::steady_clock;
    // The pointer moves onto the button as the X server reports a move: through the window's peer.
    const auto at = undo->getScreenBounds().getCentre();
    juce::Desktop::setMousePosition(at);
    auto* peer = main.getPeer();
    ASSERT_NE(peer, nullptr);
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(at.toFloat()), {},
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
    const auto hovered = Clock::now();
    const auto limit = hovered + std::chrono::seconds(10);
    while (!main.Tooltips().isVisible() && Clock::now() < limit)
        testing::PumpMessages(5);
    const auto shownAfter = Clock::now() - hovered;
    ASSERT_TRUE(main.Tooltips().isVisible()) << "no tip within 10 s";
    EXPECT_GE(shownAfter, std::chrono::milliseconds(650));
    EXPECT_EQ(main.Tooltips().getParentComponent(), &main);
}

} // namespace
} // namespace kestrune::desktop
