/*
 * Checks the chord type table and the interval helpers built on it. The table is tested first for
 * its structure and then at chosen rows; later tests pass row numbers back through the lookup
 * functions, so a chord type here is simply its index in the table. Intervals are semitones above
 * the root, and may exceed an octave until a helper folds them.
 */
#include "ui/sequence/harmony/ChordTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kestrune::desktop::harmony;
using Ints = std::vector<int>;

TEST(ChordTypes, TableRowsAreWellFormed)
{
    std::set<std::string_view> suffixes;
    std::vector<std::string_view> categoriesInOrder;
    for (const ChordType& row : ChordTypeTable) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(suffixes.insert(row.suffix).second) << "every suffix names exactly one type";
        // These two bounds are assertions because the loop below indexes the intervals by this
        // count; a bad count ends the test before any such read.
        ASSERT_GE(row.intervalCount, 2);
        ASSERT_LE(row.intervalCount, 7);
        EXPECT_EQ(row.intervals[0], 0);
        for (int i = 1; i < row.intervalCount; ++i)
            EXPECT_LT(row.intervals[i - 1], row.intervals[i]);
        EXPECT_FALSE(row.description.empty());
        // Records each category only at its first appearance, so rows of one category need not be
        // adjacent, but the order of first appearances must match kChordTypeCategories.
        if (categoriesInOrder.empty() || std::find(categoriesInOrder.begin(), categoriesInOrder.end(), row.category) ==
                                             categoriesInOrder.end())
            categoriesInOrder.push_back(row.category);
    }
    EXPECT_EQ(categoriesInOrder, std::vector<std::string_view>(kChordTypeCategories.begin(), kChordTypeCategories.end()));
}

TEST(ChordTypes, NamedRowsAndIntervals)
{
    // The type is a position in the table, so inserting or reordering rows breaks these cases even
    // if every row stays correct.
    struct Case { unsigned type; std::string_view name, suffix, category; Ints intervals; };
    const Case cases[] = {
        {0, "Major", "", "Triads & simple", {0, 4, 7}},
        {6, "m9", "m9", "Extended", {0, 3, 7, 10, 14}},
        {17, "13", "13", "Extended", {0, 4, 10, 14, 21}},
        {18, "Power / 5", "5", "Triads & simple", {0, 7}},
        {39, "m13", "m13", "Extended", {0, 3, 7, 10, 14, 17, 21}},
        {56, "7alt", "7alt", "Altered dominants", {0, 4, 6, 8, 10, 13, 15}},
        {63, "Quintal / fifths", "quintal", "Stacked intervals", {0, 7, 14, 21, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ChordTypeTable[c.type].name, c.name);
        EXPECT_EQ(ChordTypeTable[c.type].suffix, c.suffix);
        EXPECT_EQ(ChordTypeTable[c.type].category, c.category);
        EXPECT_EQ(ChordTypeIntervals(c.type), c.intervals);
    }
    // Index 64 is the first one rejected; the lookup answers with an empty list.
    EXPECT_TRUE(ChordTypeIntervals(64).empty());
    EXPECT_TRUE(ChordTypeIntervals(1000).empty());
}

TEST(ChordTypes, IntervalHelpers)
{
    EXPECT_EQ(PitchClassSet({0, 4, 10, 14, 21}), (Ints{0, 2, 4, 9, 10}));
    // 12 folds onto the root and is merged with it, while -1 wraps up to 11, which a plain % would
    // leave negative.
    EXPECT_EQ(PitchClassSet({0, 7, 12, -1}), (Ints{0, 7, 11}));

    struct Case { Ints intervals; int third, seventh; };
    // With neither 3 nor 4 present, the expected third falls back to another tone, down to the
    // root itself for {0}. A 9 counts as the seventh in {0, 3, 6, 9} but not in {0, 4, 7, 9}.
    const Case cases[] = {
        {{0, 4, 7, 11}, 4, 11},  {{0, 3, 7, 10}, 3, 10},    {{0, 5, 7, 10}, 5, 10},
        {{0, 2, 7}, 2, -1},      {{0, 7}, 7, -1},           {{0}, 0, -1},
        {{0, 3, 6, 9}, 3, 9},    {{0, 4, 7, 9}, 4, -1},     {{0, 7, 16}, 7, -1}, // 16 is no third
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThirdOf(c.intervals), c.third);
        EXPECT_EQ(SeventhOf(c.intervals), c.seventh);
    }
}

TEST(ChordTypes, GuideTonesKeepAlterationsAndDropPlainExtensions)
{
    struct Case { unsigned type; bool withRoot; Ints tones; };
    const Case cases[] = {
        {17, true, {0, 4, 10}},                  // 13: ninth and thirteenth dropped
        {56, true, {0, 4, 6, 8, 10, 13, 15}},    // 7alt keeps every alteration
        {28, false, {4, 11, 18}},                // maj7#11
        {12, true, {0, 3, 6, 9}},                // dim7
        {21, true, {0, 4, 7, 14}},               // add9: no seventh, tones as authored
        {21, false, {4, 7, 14}},
        {18, false, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GuideTones(ChordTypeIntervals(c.type), c.withRoot), c.tones);
    }
}

TEST(ChordTypes, ToneImportanceScores)
{
    struct Case { int note, root, type, score; };
    // Scores depend on the note's distance from the root modulo 12: 54 against 60 is -6, scored as
    // 6. The same distance can score differently by type: 9 gives 64 in type 39 but 88 in type 12.
    // Types 64 and -1 score 0.
    const Case cases[] = {
        {60, 60, 39, 100}, {63, 60, 39, 92}, {62, 60, 39, 72}, {65, 60, 39, 68}, {67, 60, 39, 48},
        {69, 60, 39, 64},  {70, 60, 39, 88}, {74, 60, 8, 92},  {65, 48, 9, 90},  {69, 60, 12, 88},
        {61, 60, 14, 84},  {54, 60, 56, 84}, {59, 60, 2, 88},  {60, 60, 64, 0},  {60, 60, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToneImportance(c.note, c.root, c.type), c.score) << c.note << " " << c.root << " " << c.type;
}
