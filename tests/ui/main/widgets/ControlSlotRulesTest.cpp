// Slot knob sensitivity, architecture words and the inspector's group frames.
#include "ui/main/ControlSlotRules.h"
#include "ui/main/InspectorRowLayout.h"

#include <gtest/gtest.h>
#include <vector>

namespace kestrune::desktop {
namespace {

TEST(ControlSlotRules, DragSensitivityIsClampedAndTruncated)
{
    const struct { float dragScale; int pixels; } cases[] = {
        {0.1f, 900}, {0.0f, 900}, {-3.0f, 900}, {0.25f, 900}, {0.5f, 600}, {0.7f, 428},
        {1.0f, 300}, {1.3f, 230}, {2.0f, 220}, {50.0f, 220}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotDragSensitivity(c.dragScale), c.pixels) << c.dragScale;
}

TEST(ControlSlotRules, ArchitectureWordsAndPagesOfTheInspector)
{
    const char* words[] = {"SUBTRACTIVE", "FM", "ADDITIVE", "RETIRED", "HYBRID", "UNKNOWN", "UNKNOWN", "UNKNOWN"};
    // The last round passes 255 instead of 7, so the highest byte value is covered as well as the
    // first values past HYBRID.
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(ArchitectureWord(static_cast<std::uint8_t>(a == 7 ? 255 : a)), words[a]) << a;
    // Surfaces 12, 13, 14 and 23 belong to slots 0, 1, 2 and 4, and other surfaces such as 15 fall
    // back to slot 0. The mix page answers to 10 and 11 alone, which also report slot 0, so the
    // slot by itself cannot tell the mix page apart.
    const struct { int surface; int slot; bool mix; } pages[] = {
        {0, 0, false}, {10, 0, true}, {11, 0, true}, {12, 0, false}, {13, 1, false}, {14, 2, false},
        {23, 4, false}, {15, 0, false}};
    for (const auto& p : pages) {
        EXPECT_EQ(InspectedSourceSlotFor(static_cast<dsp::ControlSurface>(p.surface)), p.slot) << p.surface;
        EXPECT_EQ(OpensMixPage(static_cast<dsp::ControlSurface>(p.surface)), p.mix) << p.surface;
    }
}

TEST(ControlSlotRules, PagesOfTheSelectorAndTheTabs)
{
    // A surface without a selector text gives an empty string and not a placeholder; 255 checks
    // this for a value far beyond the others.
    const struct { int surface; const char* text; } selector[] = {
        {0, "SUB SOURCE"}, {6, "FM ROUTING"}, {8, ""}, {10, "MIXER"}, {11, "BUS"}, {15, ""},
        {16, "MASTER ENVELOPE"}, {20, "CLASSIC OSCILLATORS"}, {21, ""}, {23, ""}, {255, ""}};
    for (const auto& s : selector)
        EXPECT_EQ(SurfaceSelectorText(static_cast<dsp::ControlSurface>(s.surface)), s.text) << s.surface;

    // The surfaces are not in step with the slots, so they cannot be computed from the slot
    // number. A slot outside the known ones, such as 9, falls back to surface 0.
    const struct { std::uint64_t slot; int surface; } source[] = {{0, 0}, {1, 1}, {2, 7}, {4, 22}, {9, 0}};
    for (const auto& s : source)
        EXPECT_EQ(SourceTabSurface(s.slot), s.surface) << s.slot;

    // For architectures 0 to 2 the current page does not matter: architecture 0 goes from 13 to
    // 12. For hybrid, 4, the result is the page after the current one, in the ring 12, 13, 14, 23
    // and back to 12; from a page outside the ring, such as 16, it enters at 12.
    const struct { int architecture; int current; int surface; } shape[] = {
        {0, 13, 12}, {1, 12, 13}, {2, 0, 14},                // one page per architecture
        {4, 12, 13}, {4, 13, 14}, {4, 14, 23}, {4, 23, 12}, {4, 16, 12}}; // hybrid steps through
    for (const auto& s : shape)
        EXPECT_EQ(ShapeTabSurface(static_cast<std::uint8_t>(s.architecture), static_cast<dsp::ControlSurface>(s.current)),
                  s.surface)
            << s.architecture << " from " << s.current;
}

TEST(ControlSlotRules, FilterChooserItems)
{
    using M = dsp::FilterModel;
    using F = dsp::FilterMode;
    // The model is looked at before the mode: Ladder with HighPass gives item 5, not the 3 that
    // HighPass has under Multimode. A mode value outside the enum falls back to item 1.
    const struct { M model; F mode; int item; } rows[] = {
        {M::Multimode, F::LowPass, 1}, {M::Multimode, F::BandPass, 2}, {M::Multimode, F::HighPass, 3},
        {M::Multimode, F::Notch, 4},   {M::Ladder, F::HighPass, 5},    {M::Multimode, static_cast<F>(7), 1}};
    for (const auto& r : rows)
        EXPECT_EQ(FilterTypeItem(r.model, r.mode), r.item) << static_cast<int>(r.mode);
}

// Width 808 gives half-width frames of 400; row height 120.
TEST(InspectorRowLayout, GroupsPairUpAndWideGroupsTakeTheirOwnRow)
{
    using R = juce::Rectangle<int>;
    // counts holds the number of slots per group, and frames holds the expected frames from the
    // first group on.
    struct Case {
        const char* name;
        std::vector<int> counts;
        int rowHeight;
        std::vector<R> frames;
        int totalHeight;
    };
    // A frame is 36 px plus its slot rows: one row of 120 gives 156, two give 276. Three slots
    // still fit a half-width frame, while four take the full width. Frames are 8 px apart both
    // ways, so the second column starts at 408 and the next row at 156 + 8 = 164, and a wide group
    // there ends at 440. The clamped cases show a row height range of 112 to 300: 148 - 36 and 336
    // - 36.
    const Case cases[] = {
        {"one wide group", {6}, 120, {R(0, 0, 808, 276)}, 276},
        {"two small groups share a row", {2, 3}, 120, {R(0, 0, 400, 156), R(408, 0, 400, 156)}, 156},
        {"a wide group after a lone small one starts below it", {2, 5}, 120,
         {R(0, 0, 400, 156), R(0, 164, 808, 276)}, 440},
        {"three small groups: the third waits on a new row", {1, 1, 3}, 120,
         {R(0, 0, 400, 156), R(408, 0, 400, 156), R(0, 164, 400, 156)}, 320},
        {"row height below the range is clamped", {4}, 40, {R(0, 0, 808, 148)}, 148},
        {"row height above the range is clamped", {4}, 999, {R(0, 0, 808, 336)}, 336},
        {"an empty group is one caption high", {0}, 120, {R(0, 0, 400, 36)}, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = InspectorRowLayout(808, c.counts.data(), static_cast<int>(c.counts.size()), c.rowHeight);
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(rows.groups[i].frame, c.frames[i]) << i;
        // Group entries past the given count must be empty rectangles at the origin. The position
        // is checked too, because a rectangle of zero size counts as empty wherever it lies.
        for (std::size_t i = c.frames.size(); i < rows.groups.size(); ++i)
            EXPECT_TRUE(rows.groups[i].frame.isEmpty() && rows.groups[i].frame.getPosition().isOrigin()) << i;
        EXPECT_EQ(rows.totalHeight, c.totalHeight);
    }
}

TEST(InspectorRowLayout, SlotsFillFourColumnsThenWrap)
{
    const int counts[] = {6, 2};
    const auto rows = InspectorRowLayout(808, counts, 2, 120);
    const auto& wide = rows.groups[0];
    // Slots start 8 px in from the frame and 28 px down, below the caption. Four columns share 808
    // - 16 = 792 px, which is 198 each.
    EXPECT_EQ(wide.slots[0], juce::Rectangle<int>(8, 28, 198, 120));
    EXPECT_EQ(wide.slots[3], juce::Rectangle<int>(8 + 3 * 198, 28, 198, 120));
    // The fifth slot wraps to the first column, one row height lower: 28 + 120 = 148.
    EXPECT_EQ(wide.slots[4], juce::Rectangle<int>(8, 148, 198, 120));
    EXPECT_TRUE(wide.slots[6].isEmpty());
    const auto& small = rows.groups[1];
    // The first frame is 276 high, and the 8 px gap puts the next one at 284.
    EXPECT_EQ(small.frame.getY(), 284);
    // With two slots the half-width frame is split in two, not four: (400 - 16) / 2 = 192. Slot
    // rectangles share the frames' coordinates, hence the 284 in y.
    EXPECT_EQ(small.slots[1], juce::Rectangle<int>(8 + 192, 284 + 28, 192, 120));
}

} // namespace
} // namespace kestrune::desktop
