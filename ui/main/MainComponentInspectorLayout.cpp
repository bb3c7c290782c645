// The inspector's geometry: tabs, title row, release stages, filter chooser, then the slots on a
// grid (layout editing) or in framed groups.
#include "ui/main/MainComponent.h"

#include "ui/main/InspectorGroups.h"
#include "ui/main/InspectorRowLayout.h"

namespace kestrune::desktop {

namespace {

// Cuts a strip off the top of rest and shrinks rest with it. When space runs out the strip is just
// shorter: asking for 30 with 20 left gives 20, and the next call gives 0.
juce::Rectangle<int> Take(juce::Rectangle<int>& rest, int height) { return rest.removeFromTop(std::min(rest.getHeight(), height)); }

// Leaves 2 pixels on each side. A rectangle narrower than 4 gets width 0 instead of a negative
// one.
juce::Rectangle<int> Inset(juce::Rectangle<int> r)
{
    return {r.getX() + 2, r.getY() + 2, std::max(r.getWidth() - 4, 0), std::max(r.getHeight() - 4, 0)};
}

} // namespace

// Hides everything that depends on the page and then lets LayoutInspector show what the current
// page needs. Learn mode overrides detailsShown.
void MainComponent::PlaceInspector(juce::Rectangle<int> sidePanel)
{
    const bool shown = detailsShown && !learnMode;
    for (juce::Component* c : {static_cast<juce::Component*>(&inspectorViewport), static_cast<juce::Component*>(&inspectorActions),
                               static_cast<juce::Component*>(&inspectorTitle)})
        c->setVisible(shown);
    for (auto& tab : inspectorTabs)
        tab.setVisible(shown);
    // From here the controls are hidden whether or not the inspector is shown. This has to precede
    // the early return, or buttons of the previous page would stay on screen.
    for (auto& button : releaseStageButtons)
        button.setVisible(false);
    filterTypeBox.setVisible(false);
    for (auto* group : {&sourceButtons, &effectButtons})
        for (auto& button : *group)
            button.setVisible(false);
    for (auto& button : stepButtons)
        button.setVisible(false);
    for (auto* button : {&filterButton, &delaySendButton, &reverbSendButton, &pagePrevButton, &pageNextButton})
        button->setVisible(false);
    // An empty area tells paint to skip the caption panel; LayoutInspector fills it in again.
    captionPanelArea = {};
    if (!shown)
        return;
    juce::Rectangle<int> area(sidePanel.getX() + 20, sidePanel.getY() + 2, std::max(sidePanel.getWidth() - 40, 0),
                              std::max(sidePanel.getHeight() - 4, 0));
    LayoutInspector(area);
}

// Works downwards through rest: each row is cut off in turn and the slots get what remains. The
// order of the steps is therefore the order on screen.
void MainComponent::LayoutInspector(juce::Rectangle<int>& area)
{
    const int c = std::max(area.getWidth() - 24, 0);
    const int x0 = area.getX() + 12;
    captionPanelArea = area;

    juce::Rectangle<int> rest(x0, area.getY() + 8, c, std::max(area.getHeight() - 16, 0));
    // Nothing is placed in these 20 pixels, because paint draws the panel's caption there.
    Take(rest, 20);
    auto tabRow = Take(rest, 30);
    const int unit = c / 7;
    for (int i = 0; i < 7; ++i) {
        // Six tabs get a seventh each and the last one takes the remainder. With c at 256 the unit
        // is 36, so the last slice is 40 wide and the row is filled.
        const auto slice = i < 6 ? tabRow.removeFromLeft(std::min(tabRow.getWidth(), unit)) : tabRow;
        inspectorTabs[i].setBounds(slice.getX() + 2, tabRow.getY() + 2, std::max(slice.getWidth() - 4, 0),
                                   std::max(slice.getHeight() - 4, 0));
    }
    Take(rest, 5);
    auto titleRow = Take(rest, 26);
    inspectorActions.setBounds(titleRow.removeFromRight(std::min(titleRow.getWidth(), 90)));
    inspectorTitle.setBounds(titleRow.withTrimmedRight(std::min(titleRow.getWidth(), 8)));

    if (inspectorSurface == 16 && detailsShown) {
        auto row = Take(rest, 30);
        // c/5 first, then a quarter, a third and a half of what remains, the fifth the rest.
        static constexpr int kShareOfRest[] = {0, 4, 3, 2, 1};
        for (int i = 0; i < 5; ++i) {
            // Dividing what is left spreads the rounding: for c at 203 the widths are 40, 40, 41,
            // 41 and 41, which add up to 203.
            const int w = i == 0 ? c / 5 : row.getWidth() / kShareOfRest[i];
            releaseStageButtons[i].setBounds(Inset(row.removeFromLeft(std::min(w, row.getWidth()))));
            releaseStageButtons[i].setVisible(true);
        }
    }
    const bool shape = IsShapeSurface(inspectorSurface);
    if (detailsShown && (shape || inspectorSurface == 0 || inspectorSurface == 9)) {
        filterTypeBox.setBounds(Take(rest, 32).reduced(2));
        filterTypeBox.setTooltip(shape ? "Selected engine filter response" : "Filter Bus response");
        filterTypeBox.setVisible(true);
        ShowFilterType();
    }

    // Must come before the viewport gets its bounds, since it takes rows from the top of rest and,
    // with the step buttons, from the bottom as well.
    if (shape)
        LayoutShapeToggles(rest, c);

    inspectorViewport.setBounds(rest);
    const int canvasWidth = std::max(c - 14, 1);
    // ConfigureControlSlot's drag handler divides this area into its 4 by 3 places, so it has to
    // follow each change of the canvas size.
    inspectorCanvasArea = {0, 0, canvasWidth, rest.getHeight()};

    // Collected in the order the user arranged. Indexes outside 0 to 11 and slots not in use are
    // passed over, so the list has no gaps.
    std::vector<std::pair<int, dsp::ControlId>> visible;
    for (const int slot : inspectorOrder)
        if (slot >= 0 && slot <= 11 && controlSlots[slot].inUse)
            visible.emplace_back(slot, controlSlots[slot].controlId);
    for (auto& slot : controlSlots) {
        slot.setVisible(slot.inUse);
        slot.caption.setVisible(slot.inUse);
    }

    for (auto& frame : groupRects)
        frame = {};
    // Reset ahead of the grid branch, which returns early; otherwise the frames of the previous
    // page would still be painted.
    groupCount = 0;
    if (layoutEditing || visible.empty()) {
        const int columns = layoutEditing ? 4 : 2;
        const int g = std::max(canvasWidth / columns, 1);
        // Rounds up: 9 slots in 4 columns make (9 + 3) / 4 = 3 rows. An empty list still counts as
        // one row.
        const int rows = std::max((static_cast<int>(visible.size()) + columns - 1) / columns, 1);
        controlCanvas.setSize(canvasWidth, std::max(rest.getHeight(), inspectorRowHeight * rows));
        const int labelHeight = std::min(inspectorRowHeight, 17);
        for (std::size_t j = 0; j < visible.size(); ++j) {
            auto& slot = controlSlots[visible[j].first];
            // Fills row by row: with 4 columns, the sixth slot (j = 5) goes to column 1 of row 1.
            const int col = static_cast<int>(j) % columns, rowTop = static_cast<int>(j) / columns * inspectorRowHeight;
            slot.caption.setBounds(g * col, rowTop, g, labelHeight);
            slot.setBounds(g * col + 1, rowTop + labelHeight + 1, columns >= 3 ? g - 2 : 0,
                           std::max(inspectorRowHeight - labelHeight - 2, 0));
        }
        controlCanvas.repaint();
        return;
    }

    // Grouping and measuring are separate steps: the groups decide which slots belong together,
    // and the row layout needs only their sizes to return a frame and cells for each.
    const auto groups = GroupInspectorSlots(inspectorSurface, visible);
    groupCount = static_cast<int>(groups.size());
    int counts[kInspectorGroupCount] = {};
    for (int i = 0; i < groupCount; ++i)
        counts[i] = static_cast<int>(groups[static_cast<std::size_t>(i)].slots.size());
    const auto rows = InspectorRowLayout(canvasWidth, counts, groupCount, inspectorRowHeight);
    // The canvas is at least as high as the viewport, and taller groups make it scroll.
    controlCanvas.setSize(canvasWidth, std::max(rest.getHeight(), rows.totalHeight));
    for (int i = 0; i < groupCount; ++i) {
        const auto& group = groups[static_cast<std::size_t>(i)];
        groupRects[i] = rows.groups[i].frame;
        groupCaptions[i] = group.caption;
        // The second condition keeps k inside the fixed number of cells in a group's layout, even
        // if a group lists more slots.
        for (std::size_t k = 0; k < group.slots.size() && k < kInspectorSlotCount; ++k) {
            auto& slot = controlSlots[group.slots[k]];
            const auto r = rows.groups[i].slots[k];
            // In a cell 60 high the caption takes 18 and the slider 38, with 2 pixels free above
            // and below the slider.
            const int labelHeight = std::min(r.getHeight(), 18);
            slot.caption.setBounds(r.withHeight(labelHeight));
            slot.setBounds(r.getX() + 2, r.getY() + labelHeight + 2, std::max(r.getWidth() - 4, 0),
                           std::max(r.getHeight() - labelHeight - 4, 0));
        }
    }
    controlCanvas.repaint();
}

// The block of 84 is divided into 26 for the sources, 28 for the filter and sends, and 30 for the
// effects. rest comes back smaller, which leaves the slots less height.
void MainComponent::LayoutShapeToggles(juce::Rectangle<int>& rest, int c)
{
    auto block = Take(rest, 84);
    auto sources = block.removeFromTop(std::min(block.getHeight(), 26));
    for (const int slot : {0, 1, 2, 4}) {
        auto& button = sourceButtons[slot];
        button.setBounds(sources.removeFromLeft(std::min(sources.getWidth(), c / 4)).reduced(2, 0).withHeight(22));
        button.setVisible(true);
    }
    auto sends = block.removeFromTop(std::min(block.getHeight(), 28));
    filterButton.setBounds(sends.removeFromLeft(std::min(sends.getWidth(), c / 3)).reduced(2, 0).withHeight(24));
    delaySendButton.setBounds(sends.removeFromLeft(std::min(sends.getWidth(), c / 3)).reduced(2, 0).withHeight(24));
    // The third button takes the remainder, so no pixels of the row are lost when c is not
    // divisible by 3.
    reverbSendButton.setBounds(sends.reduced(2, 0).withHeight(24));
    for (auto* button : {&filterButton, &delaySendButton, &reverbSendButton})
        button->setVisible(true);
    for (auto& button : effectButtons) {
        button.setBounds(block.removeFromLeft(std::min(block.getWidth(), c / 5)).withWidth(std::max(c / 5 - 4, 0)).withHeight(24));
        button.setVisible(true);
    }
    // The step buttons and their pager appear only when the mode differs from the enum's zero
    // value. PlaceInspector has already hidden them, so returning here is enough.
    if (patch.performance.mode == dsp::PerformanceMode{})
        return;
    // Taken from the bottom, so the steps stay under the scrolling slots. With the gap of 4 they
    // cost the viewport 72 pixels.
    auto steps = rest.removeFromBottom(std::min(rest.getHeight(), 68));
    rest.removeFromBottom(std::min(rest.getHeight(), 4));
    auto pager = steps.removeFromTop(std::min(steps.getHeight(), 26));
    pagePrevButton.setBounds(pager.removeFromLeft(std::min(pager.getWidth(), 34)));
    pageNextButton.setBounds(pager.removeFromRight(std::min(pager.getWidth(), 34)));
    // With c at 256 each step is 16 apart and 14 wide. Below 16 the spacing stays at 1, so the
    // steps keep distinct positions.
    const int w = std::max(c / 16, 1);
    for (int i = 0; i < 16; ++i) {
        stepButtons[i].setBounds(steps.getX() + i * w, steps.getY(), std::max(w - 2, 0), std::max(steps.getHeight() - 8, 0));
        stepButtons[i].setVisible(true);
    }
    for (auto* button : {&pagePrevButton, &pageNextButton})
        button->setVisible(true);
}

} // namespace kestrune::desktop
