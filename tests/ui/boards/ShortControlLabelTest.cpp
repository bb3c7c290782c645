/*
 * Pins the caption text that ShortControlLabel returns for a control id and a patch. A table of
 * ids is checked against an untouched patch, then macro names are written into a patch to show
 * that the caption of a macro id depends on the patch as well as on the id.
 */
#include "ui/boards/ShortControlLabel.h"

#include "model/Patch.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kestrune::desktop;
using kestrune::dsp::ControlId;
using kestrune::dsp::Patch;

TEST(ShortControlLabel, CaptionsByControl)
{
    const Patch patch;
    struct Case { int id; const char* caption; };
    // The comparison is exact, including case: id 14 must give "ATTACK" while id 24 gives
    // "Release".
    for (Case c : {Case{0, "Level"}, {7, "Pulse width"}, {9, "Cutoff"}, {12, "Key tracking"}, {13, "Envelope amount"},
                   {14, "ATTACK"}, {17, "RELEASE"}, {18, "Ratio"}, {19, "Level"}, {20, "Feedback"}, {24, "Release"},
                   {25, "Ratio"}, {45, "Release"}, {46, "From 2"}, {49, "From 1"}, {57, "From 3"}, {69, "Weight"},
                   {73, "Level"}, {77, "Drive"}, {81, "Tone"}, {85, "Attack"}, {89, "Cutoff"}, {90, "Resonance"},
                   {91, "Attack"}, {95, "Envelope amount"}, {96, "Attack"}, {117, "Envelope amount"},
                   {129, "Delay send"}, {133, "Reverb send"}, {137, "Voices"}, {140, "Phase"}, {143, "Mix"},
                   {147, "Time"}, {148, "Feedback"}, {151, "Decay"}, {153, "Width"}, {158, "Level"},
                   {160, "Fine tune"}, {163, "Fine tune"}, {164, "Pulse width"}, {185, "Cutoff"}, {186, "Rate"},
                   {191, "Depth"}, {206, "Drive"}, {207, "Tone"}, {225, "Pitch"}, {221, "VIBRATO RATE"},
                   {62, "SHIMMER"}, {194, "GAIN"},
                   // No descriptor: retired ids inside captioned ranges and "none".
                   {63, "CONTROL"}, {132, "CONTROL"}, {192, "CONTROL"}, {226, "CONTROL"}, {65535, "CONTROL"}})
        EXPECT_EQ(ShortControlLabel(patch, static_cast<ControlId>(c.id)), juce::String::fromUTF8(c.caption)) << c.id;
}

TEST(ShortControlLabel, MacroShowsItsUserNameElseItsTableCaption)
{
    Patch patch;
    // Macro ids count up from 177, so macro[1] belongs to id 178 and macro[7] to id 184.
    std::strcpy(patch.macro[1].name, "BRIGHTNESS");
    EXPECT_EQ(ShortControlLabel(patch, 178), "BRIGHTNESS");
    EXPECT_EQ(ShortControlLabel(patch, 177), "RELATIVE MACROS / MACRO 1");

    // A name filling the whole field without a terminator is read only up to the field's end.
    std::memset(patch.macro[7].name, 'X', sizeof patch.macro[7].name);
    // Each X is one byte and one character, so the caption's length must equal the field's size in
    // bytes.
    EXPECT_EQ(ShortControlLabel(patch, 184).length(), static_cast<int>(sizeof patch.macro[7].name));
}
