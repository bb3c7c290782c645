#include "ui/main/InspectorRowLayout.h"

#include <algorithm>

namespace kestrune::desktop {

InspectorRows InspectorRowLayout(int width, const int* slotCounts, int groupCount, int rowHeight)
{
    InspectorRows rows;
    const int m = std::clamp(rowHeight, 112, 300);
    const int half = (width - 8) / 2;
    int y = 0;
    bool pending = false;
    const int groups = slotCounts == nullptr ? 0 : std::clamp(groupCount, 0, kInspectorGroupCount);
    for (int i = 0; i < groups; ++i) {
        const int n = std::max(slotCounts[i], 0);
        const bool wide = n >= 4;
        if (wide && pending) {
            y += m + 44;
            pending = false;
        }
        const bool rightHalf = !wide && pending;
        auto& group = rows.groups[i];
        const int frameWidth = wide ? width : half;
        const int columns = wide ? 4 : std::max(n, 1);
        const int frameHeight = m * ((n + columns - 1) / columns) + 36;
        group.frame = {rightHalf ? half + 8 : 0, y, frameWidth, frameHeight};
        const int slotWidth = (frameWidth - 16) / columns;
        for (int k = 0; k < std::min(n, kInspectorSlotCount); ++k)
            group.slots[k] = {group.frame.getX() + 8 + (k % columns) * slotWidth,
                              group.frame.getY() + 28 + (k / columns) * m, slotWidth, m};
        rows.totalHeight = std::max(rows.totalHeight, group.frame.getBottom());
        if (wide || rightHalf) {
            y += frameHeight + 8;
            pending = false;
        } else {
            pending = true;
        }
    }
    return rows;
}

} // namespace kestrune::desktop
