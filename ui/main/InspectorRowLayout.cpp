/*
 * Computes the frames and slot rectangles of the inspector's groups from slot counts alone, and
 * separately paints frames with their captions. The layout walks the groups once from top to
 * bottom, remembering whether a left half frame still waits for a partner. Both parts rely on the
 * 28 pixels kept for the caption at the top of a frame.
 */
#include "ui/main/InspectorRowLayout.h"

#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

#include <algorithm>

namespace kestrune::desktop {

InspectorRows InspectorRowLayout(int width, const int* slotCounts, int groupCount, int rowHeight)
{
    InspectorRows rows;
    const int m = std::clamp(rowHeight, 112, 300);
    const int half = (width - 8) / 2;
    int y = 0;
    bool pending = false;
    // A null count array lays out nothing and leaves the total height at 0.
    const int groups = slotCounts == nullptr ? 0 : std::clamp(groupCount, 0, kInspectorGroupCount);
    for (int i = 0; i < groups; ++i) {
        const int n = std::max(slotCounts[i], 0);
        const bool wide = n >= 4;
        // A wide group cannot sit beside a waiting half frame, so that row is closed first. Its
        // one row of slots takes m, its caption and padding 36, and the gap 8.
        if (wide && pending) {
            y += m + 44;
            pending = false;
        }
        const bool rightHalf = !wide && pending;
        auto& group = rows.groups[i];
        const int frameWidth = wide ? width : half;
        const int columns = wide ? 4 : std::max(n, 1);
        // The division rounds up: five slots in four columns need (5 + 3) / 4 = 2 rows, so with m
        // at 136 the frame is 308 high.
        const int frameHeight = m * ((n + columns - 1) / columns) + 36;
        group.frame = {rightHalf ? half + 8 : 0, y, frameWidth, frameHeight};
        // 8 pixels stay free on either side; in a full frame 808 wide, each of the four slots gets
        // (808 - 16) / 4 = 198.
        const int slotWidth = (frameWidth - 16) / columns;
        for (int k = 0; k < std::min(n, kInspectorSlotCount); ++k)
            group.slots[k] = {group.frame.getX() + 8 + (k % columns) * slotWidth,
                              group.frame.getY() + 28 + (k / columns) * m, slotWidth, m};
        // Taken for every frame, not only at the end of a row, so a last half frame without a
        // partner still counts.
        rows.totalHeight = std::max(rows.totalHeight, group.frame.getBottom());
        if (wide || rightHalf) {
            y += frameHeight + 8;
            pending = false;
        } else {
            // y stays put here, so the next small group lands at the same height on the right.
            pending = true;
        }
    }
    return rows;
}

void PaintInspectorGroups(juce::Graphics& g, std::span<const juce::Rectangle<int>> frames,
                          std::span<const juce::String> captions)
{
    const auto palette = CurrentThemePalette();
    for (std::size_t i = 0; i < frames.size() && i < captions.size(); ++i) {
        const auto frame = frames[i];
        // Unused layout entries have zero-sized frames and are passed over here.
        if (frame.getWidth() <= 0 || frame.getHeight() <= 0)
            continue;
        g.setColour(palette.background.withAlpha(0.45f));
        g.fillRoundedRectangle(frame.toFloat(), 8.0f);
        g.setColour(palette.outline.withAlpha(0.42f));
        g.drawLine(static_cast<float>(frame.getX() + 11), static_cast<float>(frame.getY() + 28),
                   static_cast<float>(frame.getRight() - 11), static_cast<float>(frame.getY() + 28));
        g.setColour(palette.text);
        g.setFont(MakeUiFont(11.0f, juce::Font::bold));
        g.drawText(captions[i],
                   juce::Rectangle<int>(frame.getX() + 11, frame.getY() + 6, std::max(frame.getWidth() - 22, 0),
                                        std::min(std::max(frame.getHeight() - 12, 0), 17)),
                   juce::Justification::centredLeft, true);
    }
}

} // namespace kestrune::desktop
