/*
 * Builds popup menus for choosing a note length, with 0 standing for free time.
 * BuildControlTempoSyncMenu turns a control's range into seconds and passes it to
 * BuildTempoSyncMenu, which sorts the divisions into submenus and disables those outside the
 * range.
 */
#include "ui/common/TempoSyncMenu.h"

#include "model/ControlTable.h"
#include "model/TempoSync.h"
#include "ui/common/SharedLookAndFeel.h"

namespace kestrune::desktop {

juce::PopupMenu BuildTempoSyncMenu(int current, float bpm, int firstId, float minSeconds, float maxSeconds)
{
    auto menu = MakeThemedPopupMenu();
    // JUCE reports a dismissed menu as 0, so firstId must not be 0. With firstId = 100, this item
    // returns 100 and division 5 returns 105.
    menu.addItem(firstId, "FREE / seconds or Hz", true, current == 0);
    // Divisions run triplet, straight, dotted for each note value.
    const struct {
        const char* title;
        int residue;
    } groups[] = {{"STRAIGHT", 1}, {"DOTTED", 2}, {"TRIPLET", 0}};
    for (const auto& group : groups) {
        auto sub = MakeThemedPopupMenu();
        for (int i = 1; i < dsp::kTempoDivisionCount; ++i) {
            // Division 2 gives (2 - 1) % 3 = 1 and so lands under STRAIGHT; 1 goes to TRIPLET and
            // 3 to DOTTED.
            if ((i - 1) % 3 != group.residue)
                continue;
            const auto division = static_cast<std::uint8_t>(i);
            const float seconds = dsp::TempoDivisionSeconds(division, bpm);
            const bool enabled = seconds >= minSeconds && seconds <= maxSeconds;
            const auto name = dsp::TempoDivisionName(division);
            auto text = juce::String(name.data(), name.size());
            if (!enabled)
                text << " / outside range";
            sub.addItem(firstId + i, text, enabled, current == i);
        }
        menu.addSubMenu(group.title, sub);
    }
    return menu;
}

juce::PopupMenu BuildControlTempoSyncMenu(const dsp::Patch& patch, dsp::ControlId id, float bpm, int firstId)
{
    const auto* d = dsp::FindControlDescriptor(id);
    if (d == nullptr)
        return MakeThemedPopupMenu();
    float lo = d->min, hi = d->max;
    switch (dsp::TempoSyncKind(id)) {
    case dsp::TempoSyncUnit::Seconds: break;
    case dsp::TempoSyncUnit::Milliseconds: lo *= 0.001f; hi *= 0.001f; break;
    // A period is the inverse of a rate, so the bounds swap: 0.5 to 20 Hz becomes 0.05 to 2
    // seconds.
    case dsp::TempoSyncUnit::RateHz: lo = 1.0f / d->max; hi = 1.0f / d->min; break;
    case dsp::TempoSyncUnit::None: return MakeThemedPopupMenu();
    }
    return BuildTempoSyncMenu(patch.tempo.control[id], bpm, firstId, lo, hi);
}

} // namespace kestrune::desktop
