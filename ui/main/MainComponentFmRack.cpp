// The one-time rewrite of element layouts saved with the FM rack's earlier arrangement: the
// utilities strip above the filter, the FM level strip below it, and the columns aligned.
#include "ui/main/MainComponent.h"

#include <cmath>

namespace kestrune::desktop {
namespace {

// These strings are component IDs. A saved entry's key is the rack's path prefix followed by one
// of them, so a changed ID would no longer match layouts already stored.
const juce::String kUtilities = "fm-source-utilities";
const juce::String kFilter = "rack-component-fm-filter";
const juce::String kSubtractiveLevel = "rack-component-subtractive-level-and-sends";
const juce::String kFmLevel = "rack-component-fm-level-and-sends";
constexpr const char* kBackupName = "element-layout-before-fm-arrange-done.txt";
constexpr float kAligned = 0.02f;
// Stored fractions are floats: a difference meant as exactly 0.02 may read a hair either side.
constexpr double kSlack = 1.0e-6;

// The two tests differ only at the limit. Columns at 0.30 and 0.32 fail this one and pass Aligned,
// and kSlack keeps float rounding from tipping that case either way.
bool StrictlyAligned(float a, float b) { return std::abs(static_cast<double>(a) - b) < kAligned - kSlack; }
bool Aligned(float a, float b) { return std::abs(static_cast<double>(a) - b) <= kAligned + kSlack; }

// The showing utilities strips of the registered racks, with the prefix their siblings share.
struct Rack {
    juce::String key, prefix;
    juce::Component* utilities;
};

// Reads context.registry without a check, so the caller has to rule out null first. Entries whose
// component is gone or not showing are skipped.
std::vector<Rack> ShowingRacks(const LayoutMigrationContext& context)
{
    std::vector<Rack> racks;
    for (const auto& [path, pointer] : context.registry->Paths()) {
        juce::Component* c = pointer.getComponent();
        if (c == nullptr || c->getComponentID() != kUtilities || !c->isShowing())
            continue;
        const juce::String key(path);
        // The prefix keeps its final slash: "a/b/fm-source-utilities" gives "a/b/", to which a
        // sibling's ID can be appended directly.
        racks.push_back({key, key.upToLastOccurrenceOf("/", true, false), c});
    }
    return racks;
}

// Looks up without inserting, so asking for a missing key leaves the saved layout as it was. The
// pointer refers to the stored entry, and writing through it edits the layout.
LayoutAdjustment* Find(LayoutAdjustments& adjustments, const juce::String& key)
{
    const auto found = adjustments.find(key);
    return found != adjustments.end() ? &found->second : nullptr;
}

} // namespace

bool MainComponent::MigrateFmRackLayout(LayoutMigrationContext& context)
{
    if (context.registry == nullptr || context.adjustments == nullptr)
        return false;
    auto& adjustments = *context.adjustments;
    const auto changedKey = [&context](const juce::String& key) {
        if (context.forgetSource)
            context.forgetSource(key);
    };
    const auto racks = ShowingRacks(context);

    bool changedA = false;
    // Must run before an entry is overwritten or erased in the loop below. changedA doubles as the
    // guard that keeps the backup to one call for all racks.
    const auto beforeFirstChange = [&] {
        if (!changedA && context.writeBackup)
            context.writeBackup(kBackupName);
        changedA = true;
    };
    for (const auto& rack : racks) {
        // A strip without width has no usable geometry yet; converting it would store a width
        // fraction of zero.
        if (rack.utilities->getWidth() <= 0)
            continue;
        const LayoutAdjustment* filter = Find(adjustments, rack.prefix + kFilter);
        if (filter == nullptr || !filter->sourceRelative)
            continue;
        const LayoutAdjustment f = *filter;
        // An entry that is not source-relative holds an offset and a scale on the strip's current
        // bounds. With x 100 and width 400 in a parent of 1000, a stored 0.05 and 0.5 become 0.15
        // and 0.2. The top goes 84 above the filter, 72 of height plus a gap of 12, but no higher
        // than 216. The new entry is source-relative, so a later run passes it by.
        if (auto* strip = Find(adjustments, rack.key); strip != nullptr && !strip->sourceRelative) {
            beforeFirstChange();
            const float parentWidth = static_cast<float>(std::max(rack.utilities->getParentWidth(), 1));
            *strip = {static_cast<float>(rack.utilities->getX()) / parentWidth + strip->x, std::max(f.y - 84.0f, 216.0f),
                      static_cast<float>(rack.utilities->getWidth()) / parentWidth * strip->w, 72.0f, true, 1};
            changedKey(rack.key);
        }
        const juce::String oldKey = rack.prefix + kSubtractiveLevel, newKey = rack.prefix + kFmLevel;
        const LayoutAdjustment* old = Find(adjustments, oldKey);
        LayoutAdjustment* level = Find(adjustments, newKey);
        // The level strip takes the old strip's column only if that strip started below the
        // filter's bottom edge and lined up with it. For a filter at y 300 with height 200, an old
        // strip at 520 with height 80 yields y 512 and height 100.
        if (old != nullptr && level != nullptr && old->sourceRelative && level->compositionVersion == 0
            && old->y > f.y + f.h && StrictlyAligned(old->x, f.x) && StrictlyAligned(old->w, f.w)) {
            beforeFirstChange();
            *level = {old->x, f.y + f.h + 12.0f, old->w, std::max(old->h, 100.0f), true, 1};
            // The erase comes after the copy because old points into the entry being removed.
            adjustments.erase(oldKey);
            changedKey(oldKey);
            changedKey(newKey);
        }
    }

    bool changedB = false;
    // The first name of a pair is the reference and the second is moved onto it. The filter is
    // never a second name, so both of its strips end on the same column.
    static const std::pair<const char*, const char*> kColumns[] = {
        {"rack-component-fm-operator-1", "rack-component-fm-operator-3"},
        {"rack-component-fm-operator-2", "rack-component-fm-operator-4"},
        {"rack-component-fm-filter", "fm-source-utilities"},
        {"rack-component-fm-filter", "rack-component-fm-level-and-sends"},
        {"rack-component-fm-amp-envelope", "rack-component-fm-filter-envelope"},
    };
    for (const auto& rack : racks) {
        for (const auto& [firstName, secondName] : kColumns) {
            const LayoutAdjustment* first = Find(adjustments, rack.prefix + firstName);
            LayoutAdjustment* second = Find(adjustments, rack.prefix + secondName);
            // Version 2 marks a pair as settled, so it is not snapped again. Entries written by
            // the loop above carry version 1 and still qualify here.
            if (first == nullptr || second == nullptr || !first->sourceRelative || !second->sourceRelative
                || second->compositionVersion >= 2 || !Aligned(first->x, second->x) || !Aligned(first->w, second->w))
                continue;
            second->x = first->x;
            second->w = first->w;
            second->compositionVersion = 2;
            changedB = true;
        }
        // This floor ignores the version, so a level strip given height 100 above grows to 112 in
        // the same call.
        if (auto* level = Find(adjustments, rack.prefix + kFmLevel); level != nullptr && level->sourceRelative
                                                                      && level->h < 112.0f) {
            level->h = 112.0f;
            changedB = true;
        }
    }
    return changedA || changedB;
}

} // namespace kestrune::desktop
