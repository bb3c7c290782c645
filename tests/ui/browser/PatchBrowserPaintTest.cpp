/*
 * Opens the browser on its factory sounds, selects a row and probes two pixels of the snapshot,
 * one inside that row and one on the right edge at half height.
 */
#include "io/FactoryBank.h"
#include "tests/ui/browser/BrowserTestSupport.h"
#include "ui/common/ThemePalette.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using namespace testing;

TEST(PatchBrowserPaint, ASelectedRowIsFilledAndTheRightEdgeIsOutlined)
{
    LibraryTree tree;
    ScannedBrowser scanned(ScanningFirst(tree.Root()));
    auto& browser = scanned.browser;
    browser.SetFactorySounds(io::CollectFactorySounds());
    // The synchronous notification runs the change handler before the call returns, so the list is
    // filled when a row is selected.
    LocationBox(browser).setSelectedId(2, juce::sendNotificationSync);
    auto& list = List(browser);
    list.selectRow(1);
    const juce::Image image = Snapshot(browser);
    SavePng(image, "patch-browser-factory-sounds");

    const ThemePalette palette = CurrentThemePalette();
    // Row index 1 is the second row, hence the 46 on top of the first 48.
    const auto row = list.getBounds().getTopLeft() + juce::Point<int>(2, 48 + 46); // below the tags line
    EXPECT_TRUE(PixelNear(image, row.x, row.y, palette.control));
    EXPECT_TRUE(PixelNear(image, browser.getWidth() - 1, browser.getHeight() / 2, palette.outline));
}

} // namespace
} // namespace kestrune::desktop
