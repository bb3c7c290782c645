// The undo-state text: its shape, a byte-exact round trip through JUCE's XML, and every kind of
// text it refuses.
#include "plugin/state/HostStateText.h"
#include "ui/main/UndoStateText.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace kestrune::desktop {
namespace {

// Writes undo states to text and reads them back, using host states serialized by the plug-in's
// own writer as the sound and design parts. One filled content serves the shape test, the round
// trip and, with single pieces replaced, many of the refusals; a nearly empty one shows which
// parts are optional. The refusals also check which message comes out, so a fault in the outer
// text stays distinct from one in the host state inside it.
std::unique_ptr<plugin::HostState> StateNamed(std::string name, std::vector<std::string> tags)
{
    auto state = std::make_unique<plugin::HostState>();
    state->name = std::move(name);
    state->tags = std::move(tags);
    state->patch.gain = 0.31f;
    return state;
}

UndoStateContent FullContent(const std::string& soundText)
{
    UndoStateContent content;
    // The largest unsigned 64-bit value: a detour through a signed integer or a double on the way
    // to text and back would change it.
    content.designEpoch = 18446744073709551615ull;
    content.designNode = 7;
    content.morphPreview = true;
    content.soundFile = juce::File("/tmp/sounds/Bright lead.kestrune");
    content.layoutFile = juce::File("/tmp/layouts/Wide.kestrune-layout");
    // Design and sound share one text here, so a test that has to tell them apart must change one
    // of them in the written text.
    content.designText = soundText;
    content.soundText = soundText;
    // Added with b before a, while the shape test expects a first: the order in the text comes
    // from the map's keys, not from insertion.
    content.tagFiles[juce::File("/tmp/sounds/b.kestrune")] = {"pad", "warm"};
    content.tagFiles[juce::File("/tmp/sounds/a.kestrune")] = {"lead"};
    content.layout = std::make_unique<juce::XmlElement>("Layout");
    content.layout->setAttribute("keyHeight", 200);
    return content;
}

TEST(UndoStateText, IsOneLineWithItsAttributesAndChildrenInOrder)
{
    const auto state = StateNamed("Lead", {"bright"});
    const std::string text = WriteUndoStateText(FullContent(plugin::WriteHostState(*state)));
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // rfind with position 0 can match only at the start, so this is a prefix test. It also pins
    // the single space between the XML declaration and the root element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KestruneUndo designPatchEpoch=", 0), 0u) << text;

    std::size_t at = 0;
    for (const char* part : {"designPatchEpoch=\"18446744073709551615\"", "designNode=\"7\"", "morphPreview=\"1\"",
                             "file=\"/tmp/sounds/Bright lead.kestrune\"",
                             "layoutFile=\"/tmp/layouts/Wide.kestrune-layout\"", "<DesignSound>", "<Sound>",
                             "<TagFile path=\"/tmp/sounds/a.kestrune\" tags=\"lead\"/>",
                             "<TagFile path=\"/tmp/sounds/b.kestrune\" tags=\"pad, warm\"/>", "<Layout keyHeight=\"200\"/>",
                             "</KestruneUndo>"}) {
        SCOPED_TRACE(part);
        // Each search starts where the previous part was found, so a part that is present but too
        // early counts as missing. "<Sound>" can't match inside "<DesignSound>" because of its
        // opening bracket.
        const std::size_t found = text.find(part, at);
        // Has to stop here, as a failed search would leave npos as the start of the next one.
        ASSERT_NE(found, std::string::npos) << text;
        at = found;
    }
}

// CR, LF, "=" and "\" in the name and the tags: the stored host-state bytes come back exactly, so the
// block lengths inside them still hold. JUCE's parser turns a raw CR into LF; the text carries none.
TEST(UndoStateText, HostStateBytesSurviveTheRoundTrip)
{
    const auto state = StateNamed("Cr\rLf\nBoth\r\nEq=Back\\slash\\", {"a=b", "back\\slash", "end\\"});
    const std::string sound = plugin::WriteHostState(*state);
    // Guards the test itself: without a raw CR in the host-state text, the round trip would not
    // exercise the case it is for.
    ASSERT_NE(sound.find('\r'), std::string::npos);

    const ParsedUndoState parsed = ReadUndoStateText(WriteUndoStateText(FullContent(sound)));
    ASSERT_TRUE(parsed.designText.has_value());
    EXPECT_EQ(*parsed.designText, sound);
    // Writing the parsed state again must give the same bytes, which covers the whole state and
    // not just the fields compared below.
    EXPECT_EQ(plugin::WriteHostState(parsed.state), sound);
    EXPECT_EQ(parsed.state.name, state->name);
    EXPECT_EQ(parsed.state.tags, state->tags);
    EXPECT_EQ(parsed.designEpoch, 18446744073709551615ull);
    EXPECT_EQ(parsed.designNode, 7u);
    EXPECT_TRUE(parsed.morphPreview);
    EXPECT_EQ(parsed.soundFile, juce::File("/tmp/sounds/Bright lead.kestrune"));
    EXPECT_EQ(parsed.layoutFile, juce::File("/tmp/layouts/Wide.kestrune-layout"));
    ASSERT_NE(parsed.layout, nullptr);
    EXPECT_EQ(parsed.layout->getIntAttribute("keyHeight"), 200);
    // The layout element carries only keyHeight, so there is no recipe to find.
    EXPECT_FALSE(parsed.recipe.has_value());
}

TEST(UndoStateText, WithoutDesignNodeFileOrLayoutTheDefaultsComeBack)
{
    const auto state = StateNamed("Plain", {});
    UndoStateContent content;
    content.soundText = plugin::WriteHostState(*state);
    const std::string text = WriteUndoStateText(content);
    EXPECT_EQ(text.find("DesignSound"), std::string::npos);
    EXPECT_EQ(text.find("<Layout"), std::string::npos);

    const ParsedUndoState parsed = ReadUndoStateText(text);
    // A missing design comes back as no value, which differs from a design with empty text.
    EXPECT_FALSE(parsed.designText.has_value());
    EXPECT_EQ(parsed.soundFile, juce::File());
    EXPECT_EQ(parsed.layout, nullptr);
    EXPECT_FALSE(parsed.morphPreview);
}

TEST(UndoStateText, RefusesWhatIsNotAWholeUndoState)
{
    const auto state = StateNamed("Good", {});
    const std::string sound = plugin::WriteHostState(*state);
    const std::string good = WriteUndoStateText(FullContent(sound));
    // Replaces the first match only, in a fresh copy of the good text. If the piece isn't there,
    // the expectation names it, and replace then throws std::out_of_range because npos lies past
    // the end.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Row {
        const char* name;
        std::string text;
        const char* message; // nullptr: the host-state reader's own message
    };
    // The too-large epoch is one above the greatest 64-bit value, so it must be refused and not
    // wrapped to 0. The bad design row leaves the Sound element intact, which shows that the
    // design text is checked for itself.
    const Row rows[] = {
        {"empty", "", kInvalidUndoStateMessage},
        {"not XML", "KESTRUNE_AU_STATE 1", kInvalidUndoStateMessage},
        {"cut short", good.substr(0, good.size() / 2), kInvalidUndoStateMessage},
        {"other root", "<KestruneLayout><Sound>x</Sound></KestruneLayout>", kInvalidUndoStateMessage},
        {"no Sound", "<KestruneUndo designNode=\"1\"/>", kInvalidUndoStateMessage},
        {"epoch not a number", replaced("designPatchEpoch=\"18446744073709551615\"", "designPatchEpoch=\"-1\""),
         kInvalidUndoStateMessage},
        {"epoch too large", replaced("18446744073709551615", "18446744073709551616"), kInvalidUndoStateMessage},
        {"relative sound file", replaced("file=\"/tmp/sounds/", "file=\"sounds/"), kInvalidUndoStateMessage},
        {"tag file without path", replaced("path=\"/tmp/sounds/a.kestrune\"", "path=\"\""), kInvalidUndoStateMessage},
        {"bad sound text", "<KestruneUndo><Sound>KESTRUNE_AU_STATE 2</Sound></KestruneUndo>",
         plugin::kUnsupportedHostStateMessage},
        {"bad design text", replaced("<DesignSound>KESTRUNE_AU_STATE 1", "<DesignSound>KESTRUNE_AU_STATE 9"),
         plugin::kUnsupportedHostStateMessage},
        {"bad recipe", replaced("<Layout keyHeight", "<Layout modelRecipe=\"KESTRUNE_MODEL 9\" keyHeight"), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            (void) ReadUndoStateText(row.text);
            // Reached only when nothing was thrown; the parsed result is of no interest.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // A row without a message asks only that the text differs from the general refusal, so
            // the recipe's error must not be replaced by it.
            if (row.message != nullptr)
                EXPECT_STREQ(error.what(), row.message);
            else
                EXPECT_STRNE(error.what(), kInvalidUndoStateMessage);
        }
    }
}

} // namespace
} // namespace kestrune::desktop
