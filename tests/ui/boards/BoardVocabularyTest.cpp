/*
 * Pins down the names and ranks that boards are sorted and labelled by. Section and group ranks
 * are exact text lookups with one shared last rank for anything unlisted, while a control's group
 * comes from its id. Section and group join into a module path with " / ", which can be split
 * again or turned into a component id. The ranks are the sort keys that BoardOrderTest relies on,
 * so a changed number here moves modules there.
 */
#include "ui/boards/BoardVocabulary.h"

#include <gtest/gtest.h>

using namespace kestrune::desktop;

TEST(BoardVocabulary, SectionRanksMatchWholeNamesWithCase)
{
    struct Case { const char* section; int rank; };
    // Rank 8 is the answer for all text that is not a section name. Case, a trailing space or a
    // whole module path is enough to miss, so callers must split the path first.
    for (Case c : {Case{"SUBTRACTIVE", 0}, {"FM", 1}, {"ADDITIVE", 2}, {"WAVETABLE", 3}, {"VOICE", 4},
                   {"WHOLE SOUND", 5}, {"FX", 6}, {"MODULATION", 7}, {"Subtractive", 8}, {"FM ", 8},
                   {"SUBTRACTIVE / Macros", 8}, {"", 8}})
        EXPECT_EQ(SectionRank(c.section), c.rank) << c.section;
}

TEST(BoardVocabulary, GroupRanksFollowTheGroupTable)
{
    struct Case { const char* group; int rank; };
    // 28 is shared by listed names such as Delay and by unknown or empty ones. Groups at 28 tie,
    // and their order on a board then comes from the input, not from this table.
    for (Case c : {Case{"Macros", 0}, {"Oscillator 1", 1}, {"Waveform mix", 3}, {"Operator 4", 7},
                   {"Modulation into operator 1", 8}, {"Modulation into operator 4", 11}, {"Harmonics", 12},
                   {"Amp envelope", 13}, {"Filter envelope", 15}, {"Level and sends", 19},
                   {"Shared amp envelope", 22}, {"Output", 26}, {"Chorus", 27}, {"Delay", 28}, {"Reverb", 28},
                   {"LFO 1", 28}, {"Wavetable", 28}, {"Operator routing", 28}, {"macros", 28}, {"", 28}})
        EXPECT_EQ(GroupRank(c.group), c.rank) << c.group;
}

TEST(BoardVocabulary, AccentsAndDisplayNames)
{
    struct Case { const char* section; int accent; const char* display; };
    // Accent 4 serves VOICE, WHOLE SOUND, MODULATION and unknown names alike. An unknown name is
    // shown unchanged, so "fx" stays "fx" while "FX" becomes "Effects".
    for (Case c : {Case{"SUBTRACTIVE", 0, "Subtractive"}, {"FM", 1, "FM"}, {"ADDITIVE", 2, "Additive"},
                   {"WAVETABLE", 3, "Wavetable"}, {"VOICE", 4, "Voice"}, {"WHOLE SOUND", 4, "Whole sound"},
                   {"FX", 5, "Effects"}, {"MODULATION", 4, "Modulation"}, {"", 4, ""}, {"fx", 4, "fx"}}) {
        EXPECT_EQ(SectionAccent(c.section), c.accent) << c.section;
        EXPECT_EQ(SectionDisplayName(c.section), juce::String(c.display)) << c.section;
    }
}

TEST(BoardVocabulary, ControlGroupsAtTheEdgesOfEveryRange)
{
    struct Case { int id; const char* group; };
    // A group is not one run of ids: 7 and 158 to 160 are all Oscillator 1, and Layer weight has
    // 69 and 204. Operators take seven ids each from 18, so operator 4 runs from 18 + 3 x 7 = 39
    // to 45, and the amounts follow at 46, three to an operator. Names also repeat across
    // sections, as Amp envelope does for 85, 96 and 208, so a group alone does not identify a
    // module.
    for (Case c : {Case{0, "Output"}, {1, "Velocity response"}, {2, "Waveform mix"}, {6, "Waveform mix"},
                   {7, "Oscillator 1"}, {8, "Analog drift"}, {9, "Shared filter"}, {13, "Shared filter"},
                   {14, "Shared amp envelope"}, {17, "Shared amp envelope"}, {18, "Operator 1"}, {24, "Operator 1"},
                   {25, "Operator 2"}, {45, "Operator 4"}, {46, "Modulation into operator 1"},
                   {49, "Modulation into operator 2"}, {57, "Modulation into operator 4"}, {58, "Harmonics"},
                   {62, "Harmonics"}, {63, "Output"}, {69, "Layer weight"}, {204, "Layer weight"},
                   {72, "Output"}, {73, "Level and sends"}, {129, "Level and sends"}, {135, "Level and sends"},
                   {219, "Level and sends"}, {76, "Output"}, {77, "Character"}, {225, "Character"},
                   {85, "Amp envelope"}, {88, "Amp envelope"}, {89, "Filter"}, {90, "Filter"},
                   {91, "Filter envelope"}, {95, "Filter envelope"}, {96, "Amp envelope"}, {117, "Filter envelope"},
                   {137, "Unison"}, {141, "Output character"}, {176, "Output character"}, {143, "Chorus"},
                   {146, "Delay"}, {149, "Reverb"}, {153, "Reverb"}, {154, "LFO 1"}, {157, "LFO 2"},
                   {158, "Oscillator 1"}, {160, "Oscillator 1"}, {161, "Oscillator 2"}, {164, "Oscillator 2"},
                   {177, "Macros"}, {184, "Macros"}, {185, "Output"}, {186, "Vibrato"}, {222, "Vibrato"},
                   {202, "Wavetable"}, {208, "Amp envelope"}, {212, "Filter"}, {214, "Filter envelope"},
                   {218, "Filter envelope"}, {226, "Output"}})
        EXPECT_EQ(ControlGroupName(static_cast<kestrune::dsp::ControlId>(c.id)), juce::String(c.group)) << c.id;
}

TEST(BoardVocabulary, ModulePathsSplitAtTheFirstSeparator)
{
    EXPECT_EQ(ControlModulePath(85), "SUBTRACTIVE / Amp envelope");
    EXPECT_EQ(ControlModulePath(100), "FM / Filter");
    EXPECT_EQ(ControlModulePath(154), "MODULATION / LFO 1");

    struct Case { const char* path; const char* section; const char* group; };
    // The separator includes its spaces, so "FM/Operator 2" is all section. Without a separator
    // the group is empty, and only the first one splits: the rest of "A / B / C" stays in the
    // group.
    for (Case c : {Case{"FM / Operator 2", "FM", "Operator 2"}, {"WHOLE SOUND", "WHOLE SOUND", ""}, {"", "", ""},
                   {"A / B / C", "A", "B / C"}, {"FM/Operator 2", "FM/Operator 2", ""}}) {
        EXPECT_EQ(ModulePathSection(c.path), juce::String(c.section)) << c.path;
        EXPECT_EQ(ModulePathGroup(c.path), juce::String(c.group)) << c.path;
    }
}

TEST(BoardVocabulary, ModuleComponentIds)
{
    // The name is lowered and each space becomes a hyphen, but the whole " / " becomes a single
    // one. Component lookups by id depend on this exact form.
    EXPECT_EQ(ModuleComponentId("rack-module-", "SUBTRACTIVE / Amp envelope"), "rack-module-subtractive-amp-envelope");
    EXPECT_EQ(ModuleComponentId("rack-module-", "WHOLE SOUND / Output character"),
              "rack-module-whole-sound-output-character");
    EXPECT_EQ(ModuleComponentId("perform-inline-", "FM / Modulation into operator 3"),
              "perform-inline-fm-modulation-into-operator-3");
    // An empty path, as a box context gives for its controls, leaves just the prefix.
    EXPECT_EQ(ModuleComponentId("rack-module-", ""), "rack-module-");
}
