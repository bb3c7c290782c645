/*
 * Feeds random but repeatable boards to ArrangeSourceModules and checks rules that hold for any
 * board, not exact coordinates. RandomRequest pins, resizes, opens and closes things, and the test
 * then walks request and result side by side by index, so equal sizes and equal order are what the
 * rest stands on. Compact requests give loose boxes with no section frames and are checked on
 * their own path; the others are checked frame by frame from the top down. ExpectItemsInside and
 * ExpectDisjoint do the geometry for both paths.
 */
#include "ArrangementFixtures.h"

#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kestrune::desktop;
using namespace kestrune::desktop::testing;

namespace {

// Both ends are included, so Between(random, 0, 3) reaches all four densities in RandomRequest;
// low must not exceed high.
int Between(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
bool Chance(std::mt19937& random, double p) { return std::bernoulli_distribution(p)(random); }

// A board as a player might leave it: some controls pinned in any order, some modules and tiles
// resized within the board file's limits, sections opened and closed.
ModuleArrangementRequest RandomRequest(std::mt19937& random)
{
    // One density holds for the whole board, so rounds range from a few scattered controls (0.03)
    // to nearly full sections (0.95) instead of all hovering around an average.
    const double density = std::array{0.03, 0.15, 0.5, 0.95}[static_cast<std::size_t>(Between(random, 0, 3))];
    Ids pinned;
    // Ids without a descriptor are passed over before a chance is drawn for them. The draws come
    // from one shared generator, so an added or removed draw changes every board after it.
    for (int id = 0; id < kestrune::dsp::kControlCount; ++id)
        if (kestrune::dsp::FindControlDescriptor(static_cast<kestrune::dsp::ControlId>(id)) != nullptr
            && Chance(random, density))
            pinned.push_back(static_cast<kestrune::dsp::ControlId>(id));
    std::shuffle(pinned.begin(), pinned.end(), random);

    ModuleArrangementRequest request = RequestForPinned(pinned, Chance(random, 0.3), Chance(random, 0.15));
    request.layoutEditing = Chance(random, 0.2);
    const bool resizing = Chance(random, 0.3);
    for (ModulePanelRecord& panel : request.panels) {
        // When resizing is off the && stops before the draw, leaving the panel without a custom
        // size from here.
        if (resizing && Chance(random, 0.2))
            panel.customSize = std::pair{Between(random, 0, 1200), Between(random, 0, 1800)};
        // Tile sizes stay within 100 to 600 wide and 112 to 360 high and keep their id; only the
        // size changes.
        for (ModuleTileSize& tile : panel.tiles)
            if (resizing && Chance(random, 0.1))
                tile = {tile.id, Between(random, 100, 600), Between(random, 112, 360)};
    }
    for (SectionRecord& section : request.sections) {
        section.open = Chance(random, 0.8);
        if (Chance(random, 0.1))
            section.layoutBottom = Between(random, 0, 1500);
    }
    return request;
}

// Zero passes: a page of no width may still have a frame, but a width or height below zero may not
// appear.
bool HasNoNegativeSize(const Rect& r) { return r.getWidth() >= 0 && r.getHeight() >= 0; }

void ExpectItemsInside(const PanelPlacement& panel, const std::string& where)
{
    for (const Rect& item : panel.items) {
        EXPECT_TRUE(HasNoNegativeSize(item)) << where;
        // Edges count as inside, so an item may touch the frame of its module but not cross it.
        EXPECT_TRUE(panel.bounds.contains(item)) << where << " item " << item.toString() << " in " << panel.bounds.toString();
    }
}

// Compares each pair once. Boxes that share an edge do not intersect, so modules placed without a
// gap still pass.
void ExpectDisjoint(const std::vector<const PanelPlacement*>& panels, const std::string& where)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        for (std::size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE(panels[i]->bounds.intersects(panels[j]->bounds))
                << where << ": " << panels[i]->bounds.toString() << " and " << panels[j]->bounds.toString();
}

} // namespace

TEST(ArrangementInvariants, RandomBoardsPlaceEveryModuleOnceWithoutOverlap)
{
    // The fixed seed repeats the same rounds on one standard library; the distributions may draw
    // other values on another. The round number and width in each message tell which board failed.
    std::mt19937 random(20261227);
    for (int round = 0; round < 600; ++round) {
        const ModuleArrangementRequest request = RandomRequest(random);
        // Negative widths are part of the range, and the frame check below expects them to act as
        // 0.
        const int width = Between(random, -100, 2400);
        const ModuleArrangement result = ArrangeSourceModules(request, width);
        const std::string where = "round " + std::to_string(round) + " width " + std::to_string(width);

        // These two stop the test on failure, since the loops below index result and request with
        // the same i and s.
        ASSERT_EQ(result.panels.size(), request.panels.size()) << where;
        ASSERT_EQ(result.sections.size(), request.compact ? 0u : request.sections.size()) << where;

        if (request.compact) {
            std::vector<const PanelPlacement*> boxes;
            for (std::size_t i = 0; i < result.panels.size(); ++i) {
                const PanelPlacement& panel = result.panels[i];
                EXPECT_FALSE(panel.bounds.isEmpty()) << where;
                EXPECT_EQ(panel.items.size(), request.panels[i].tiles.size()) << where;
                ExpectItemsInside(panel, where);
                boxes.push_back(&panel);
            }
            ExpectDisjoint(boxes, where);
            continue;
        }

        int top = 0;
        for (std::size_t s = 0; s < result.sections.size(); ++s) {
            const SectionFrame& frame = result.sections[s];
            const SectionRecord& record = request.sections[s];
            EXPECT_EQ(frame.name, record.name) << where;
            EXPECT_EQ(frame.bounds.getPosition(), juce::Point<int>(0, top)) << where; // frames never overlap
            EXPECT_EQ(frame.bounds.getWidth(), std::max(width, 0)) << where;
            EXPECT_TRUE(HasNoNegativeSize(frame.bounds)) << where;
            EXPECT_GE(frame.bounds.getHeight(), request.sourceRack ? 0 : 40) << where;
            // The next frame must start exactly here. With a gap of 12, say, a frame from 0 to 200
            // puts the next one at 212.
            top = frame.bounds.getBottom() + request.sectionGap;

            // Layout editing arranges closed sections too, so closed alone does not mean empty.
            const bool arranged = record.open || request.layoutEditing;
            std::vector<const PanelPlacement*> modules;
            for (std::size_t i = 0; i < request.panels.size(); ++i) {
                if (request.panels[i].section != record.name)
                    continue;
                const PanelPlacement& panel = result.panels[i];
                const std::string module = where + " " + record.name + " / " + request.panels[i].group;
                if (!arranged) {
                    EXPECT_TRUE(panel.bounds.isEmpty() && panel.items.empty()) << module;
                    continue;
                }
                EXPECT_FALSE(panel.bounds.isEmpty()) << module;
                EXPECT_GE(panel.bounds.getY(), frame.bounds.getY()) << module;
                ExpectItemsInside(panel, module);
                modules.push_back(&panel);
            }
            ExpectDisjoint(modules, where + " " + record.name);
        }
        // The total height ends at the last frame, with no gap after it.
        if (!result.sections.empty())
            EXPECT_EQ(result.height, result.sections.back().bounds.getBottom()) << where;
        else
            EXPECT_EQ(result.height, 0) << where;
    }
}
