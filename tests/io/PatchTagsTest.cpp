/*
 * Pins down how tag text typed by a user or read from a list becomes the stored form, and what
 * message follows when a tag edit fails. AddTag is checked entry by entry against a list that
 * already holds one tag. The list functions are then checked for the same trimming, lower-casing
 * and duplicate rules, for the limit of 32 tags, and for a join that parses back to the same list.
 * The failure tests compare whole message strings, so any change of wording has to be made here
 * too.
 */
#include "io/PatchTags.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune::io {
namespace {

using Tags = std::vector<std::string>;

struct AddTagCase {
    const char* what;
    std::string text;
    Tags expected; // after adding to the list {"bass"}
};

TEST(PatchTags, AddTagTrimsCutsLowerCasesAndRefuses)
{
    const std::string fifty(50, 'q');
    // Bytes 48 and 49 are one two-byte character: the cut keeps 47 bytes.
    const std::string splitChar = std::string(47, 'a') + "\xC3\xA4" + "zz";
    // A cut that ends in a space leaves no trailing space.
    const std::string cutAtSpace = std::string(47, 'b') + " xyz";
    const AddTagCase cases[] = {
        {"empty", "", {"bass"}},
        {"white space only", " \t\r\n ", {"bass"}},
        {"trimmed at both ends", " \tLead\r\n", {"bass", "lead"}},
        {"duplicate after lower-casing", "BASS", {"bass"}},
        {"comma refused, not split", "pad,keys", {"bass"}},
        {"inner LF refused", "pad\nkeys", {"bass"}},
        {"inner CR refused", "pad\rkeys", {"bass"}},
        {"inner space and tab kept", "warm\tpad x", {"bass", "warm\tpad x"}},
        {"non-ASCII capitals kept", "\xC3\x84rger", {"bass", "\xC3\x84rger"}},
        {"symbols kept", "a=b\\c", {"bass", "a=b\\c"}},
        {"48 bytes kept", std::string(48, 'k'), {"bass", std::string(48, 'k')}},
        {"50 letters cut to 48", fifty, {"bass", std::string(48, 'q')}},
        {"character not split", splitChar, {"bass", std::string(47, 'a')}},
        {"cut end trimmed", cutAtSpace, {"bass", std::string(47, 'b')}},
        {"only a continuation byte run", std::string(60, '\x80'), {"bass"}},
    };
    for (const AddTagCase& c : cases) {
        // A fresh list for each case keeps an accepted tag from turning a later case into a
        // duplicate.
        Tags tags = {"bass"};
        AddTag(tags, c.text);
        EXPECT_EQ(tags, c.expected) << c.what;
    }
}

TEST(PatchTags, ParseTagListSkipsEmptyPiecesAndDuplicates)
{
    // The second "bass" matches the first only after trimming and lower-casing, and the blank
    // pieces add nothing.
    EXPECT_EQ(ParseTagList(" Bass ,LEAD,bass,,  "), (Tags{"bass", "lead"}));
    EXPECT_EQ(ParseTagList(""), Tags{});
    EXPECT_EQ(ParseTagList(",,,"), Tags{});
    EXPECT_EQ(ParseTagList("pad, keys"), (Tags{"pad", "keys"}));
}

TEST(PatchTags, ListsStopAtThirtyTwoTags)
{
    Tags forty;
    std::string commaSeparated;
    for (int i = 0; i < 40; ++i) {
        forty.push_back("tag" + std::to_string(i));
        commaSeparated += (i ? "," : "") + forty.back();
    }
    // Of tag0 to tag39, the list keeps tag0 to tag31: the first ones win and the rest are dropped.
    const Tags firstThirtyTwo(forty.begin(), forty.begin() + 32);
    EXPECT_EQ(NormalizeTags(forty), firstThirtyTwo);
    EXPECT_EQ(ParseTagList(commaSeparated), firstThirtyTwo);

    // Invalid entries do not count against the limit.
    Tags withInvalid = {"", "a,b", " "};
    withInvalid.insert(withInvalid.end(), forty.begin(), forty.end());
    EXPECT_EQ(NormalizeTags(withInvalid), firstThirtyTwo);
}

TEST(PatchTags, JoinTagsNormalisesAndSurvivesParsing)
{
    const Tags raw = {" Warm ", "PAD", "warm", "", "a,b", "\xC3\x84sthetik", "x=y\\z"};
    const std::string joined = JoinTags(raw);
    EXPECT_EQ(joined, "warm, pad, \xC3\x84sthetik, x=y\\z");
    // JoinTags separates with a comma and a space, so the round trip relies on ParseTagList
    // trimming each piece.
    EXPECT_EQ(ParseTagList(joined), NormalizeTags(raw));
    EXPECT_EQ(JoinTags({}), "");
    EXPECT_EQ(JoinTags({"A,B", "  "}), "");
}

TEST(PatchTags, TagEditFailureMessageNamesCauseAndUnrestoredFiles)
{
    const auto standardCause = std::make_exception_ptr(std::runtime_error("disk full"));
    const std::vector<std::filesystem::path> two = {"/music/a.kestrune", "/music/b b.kestrune"};
    EXPECT_EQ(TagEditFailureMessage(standardCause, two),
              "Could not update saved patch tags: disk full. Recovery incomplete; check these files: "
              "/music/a.kestrune /music/b b.kestrune");
    // A thrown int carries no what() text, so the message ends without a cause, just as it does
    // for a null exception pointer.
    EXPECT_EQ(TagEditFailureMessage(std::make_exception_ptr(42), {}), "Could not update saved patch tags");
    EXPECT_EQ(TagEditFailureMessage(nullptr, {}), "Could not update saved patch tags");
    EXPECT_EQ(TagEditFailureMessage(standardCause, {}), "Could not update saved patch tags: disk full");

    const TagEditFailure failure(standardCause, two);
    EXPECT_STREQ(failure.what(), TagEditFailureMessage(standardCause, two).c_str());
    // Equal exception pointers refer to the same exception object, so the original cause can still
    // be rethrown.
    EXPECT_EQ(failure.Cause(), standardCause);
    EXPECT_EQ(failure.NotRestored(), two);
    // The binding compiles only while TagEditFailure derives publicly from std::runtime_error,
    // which handlers for that type depend on.
    const std::runtime_error& asRuntimeError = failure;
    EXPECT_NE(std::string(asRuntimeError.what()).find("disk full"), std::string::npos);
}

} // namespace
} // namespace kestrune::io
