// The host state text: its exact layout, round trips, clamps, errors and the 4 MiB limit.
#include "plugin/state/HostStateText.h"

#include "io/PatchTags.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "plugin/state/HostParameterInfo.h"
#include "plugin/state/HostParameterValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrune::plugin {
namespace {

// A patch as patch text carries it, for comparing patches.
std::string PatchText(const dsp::Patch& patch, std::string name = "UNTITLED", std::vector<std::string> tags = {})
{
    // Two patches count as equal here when their texts are equal. Name and tags go into the text
    // as well, so their defaults are fixed and only the sound can make a difference.
    io::PatchDocument document;
    document.patch = patch;
    document.name = std::move(name);
    document.tags = std::move(tags);
    return io::WritePatchText(document);
}

// A block is a decimal length, a line feed and then the bytes with no terminator, so "abc" becomes
// 3, a line feed and abc. The length counts bytes, not characters: "é" in UTF-8 adds 2.
std::string Block(const std::string& bytes) { return std::to_string(bytes.size()) + "\n" + bytes; }

// 18 bytes long with its line feed, so Block puts the length 18 before it. It has no name or tags,
// and as the first block it reads as UNTITLED with no tags.
constexpr const char* kMinimalPatch = "KESTRUNE_PATCH=18\n";

// A small hand-written state: header, the given settings line and three minimal patches.
std::string SmallState(const std::string& settingsLine, const std::string& tail = "")
{
    // The settings line has to bring its own line feed, because the reader requires one directly
    // after the last value.
    return "KESTRUNE_AU_STATE 1\n" + settingsLine + Block(kMinimalPatch) + Block(kMinimalPatch) +
           Block(kMinimalPatch) + tail;
}

std::string ReadError(const std::string& text)
{
    try {
        // Only std::runtime_error is turned into text. An exception of another type escapes and
        // fails the calling test, so the error type is checked along with the message.
        ReadHostState(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(read)";
}

TEST(HostStateDefaults, MatchTheFreshInstance)
{
    const HostState state;
    const std::string defaultPatch = PatchText(dsp::Patch{});
    EXPECT_EQ(PatchText(state.patch), defaultPatch);
    EXPECT_EQ(PatchText(state.patchA), defaultPatch);
    EXPECT_EQ(PatchText(state.patchB), defaultPatch);
    EXPECT_TRUE(state.hostTempoSync);
    EXPECT_FALSE(state.keyboardLatch);
    EXPECT_EQ(state.name, "UNTITLED");
    EXPECT_TRUE(state.tags.empty());
    EXPECT_EQ(state.morphPosition, 0.0f);
    EXPECT_EQ(state.view, 1);
    EXPECT_EQ(state.width, 1280);
    EXPECT_EQ(state.height, 800);
    EXPECT_EQ(state.octave, 4);
    EXPECT_FALSE(state.keyboardShown);

    const HostSnapshot snapshot;
    EXPECT_EQ(snapshot.revision, 0u);
    EXPECT_EQ(snapshot.hostChangeCount, 0u);
}

TEST(HostStateText, FreshStateIsHeaderSettingsAndThreeBlocks)
{
    const std::string text = WriteHostState(HostState{});
    // The settings are, in order, tempo sync, latch, morph position, view, width, height, octave
    // and keyboard shown. Only the first block carries the name of the state; the other two have
    // the fixed names A and B.
    const std::string expected = "KESTRUNE_AU_STATE 1\n"
                                 "1 0 0 1 1280 800 4 0\n" +
                                 Block(PatchText(dsp::Patch{}, "UNTITLED")) + Block(PatchText(dsp::Patch{}, "A")) +
                                 Block(PatchText(dsp::Patch{}, "B"));
    EXPECT_EQ(text, expected);
}

TEST(HostStateText, SettingsLineFormsEveryValue)
{
    struct Case {
        float morph;
        const char* settings;
    };
    // Nine significant digits are enough to bring any float back exactly, which is why 0.1f
    // appears as 0.100000001 and why the value read back is compared with EXPECT_EQ, without a
    // tolerance.
    const Case cases[] = {
        {0.5f, "0 1 0.5 6 2400 1600 7 1\n"},
        {1.0f, "0 1 1 6 2400 1600 7 1\n"},
        {0.1f, "0 1 0.100000001 6 2400 1600 7 1\n"}, // nine significant digits
        {1.0f / 3.0f, "0 1 0.333333343 6 2400 1600 7 1\n"},
        {1e-5f, "0 1 9.99999975e-06 6 2400 1600 7 1\n"},
    };
    for (const Case& c : cases) {
        HostState state;
        state.hostTempoSync = false;
        state.keyboardLatch = true;
        state.morphPosition = c.morph;
        state.view = 6;
        state.width = 2400;
        state.height = 1600;
        state.octave = 7;
        state.keyboardShown = true;
        const std::string text = WriteHostState(state);
        // The header takes 20 bytes, its line feed at index 19 included, so a search from 20 finds
        // the line feed that ends the settings line.
        EXPECT_EQ(text.substr(0, text.find('\n', 20) + 1), std::string("KESTRUNE_AU_STATE 1\n") + c.settings);
        EXPECT_EQ(ReadHostState(text).morphPosition, c.morph);
    }
}

// A state whose position is not a number would be written as a text that can never be read.
TEST(HostStateText, MorphPositionThatIsNotFiniteIsWrittenAsZero)
{
    for (const float morph : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        HostState state;
        state.morphPosition = morph;
        const std::string text = WriteHostState(state);
        // Skips the 20 header bytes and takes the 21 bytes of the settings line, whose third value
        // must be 0 and not nan or inf.
        EXPECT_EQ(text.substr(20, 21), "1 0 0 1 1280 800 4 0\n");
        EXPECT_EQ(ReadHostState(text).morphPosition, 0.0f);
    }
}

// Random valid UTF-8 pieces, markup of the patch text included.
std::string RandomText(std::mt19937& random, std::size_t pieces)
{
    // Each piece is one or more whole characters, so any sequence of them stays valid UTF-8, which
    // picking random bytes would not ensure. Line feeds, equals signs and backslashes force the
    // patch text to protect them inside names.
    static const char* const kPieces[] = {"a", "Z", " ", "=", "\\", "\n", "\r", "é", "日本", "🎹", "#", ",", "0"};
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i)
        text += kPieces[random() % std::size(kPieces)];
    return text;
}

// Sets every host parameter of the patch to a random value, as host automation would.
dsp::HostPatch RandomHostPatch(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    dsp::HostPatch patch;
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        WriteHostParameter(patch, i, unit(random));
    return patch;
}

TEST(HostStateText, RandomStatesRoundTrip)
{
    // The fixed seed makes a failing round repeatable with the same standard library. The
    // distributions, unlike the engine, may give other numbers with another library.
    std::mt19937 random(20240611);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        HostState state;
        // Assigning through the base class replaces the sound and the two host flags together and
        // leaves the rest of the state alone. The flags are random too, since latch and tempo sync
        // are host parameters.
        static_cast<dsp::HostPatch&>(state) = RandomHostPatch(random);
        state.patchA = RandomHostPatch(random).patch;
        state.patchB = RandomHostPatch(random).patch;
        state.name = RandomText(random, random() % 40); // odd sizes, empty included
        std::vector<std::string> tags;
        for (std::size_t t = random() % 5; t > 0; --t)
            tags.push_back(RandomText(random, 1 + random() % 6));
        // Tags are normalised before they are stored, so the comparison below does not depend on
        // what becomes of raw pieces such as commas and line feeds.
        state.tags = io::NormalizeTags(tags);
        state.morphPosition = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
        // The view and the three values after it are drawn from exactly the ranges the reader
        // accepts: view 0..6, width 960..2400, height 640..1600 and octave 1..7. A value outside
        // them would come back clamped and fail the comparison.
        state.view = static_cast<int>(random() % 7);
        state.width = 960 + static_cast<int>(random() % 1441);
        state.height = 640 + static_cast<int>(random() % 961);
        state.octave = 1 + static_cast<int>(random() % 7);
        state.keyboardShown = random() % 2 == 0;

        const HostState read = ReadHostState(WriteHostState(state));
        EXPECT_EQ(read.hostTempoSync, state.hostTempoSync);
        EXPECT_EQ(read.keyboardLatch, state.keyboardLatch);
        EXPECT_EQ(read.name, state.name);
        EXPECT_EQ(read.tags, state.tags);
        EXPECT_EQ(read.morphPosition, state.morphPosition);
        EXPECT_EQ(read.view, state.view);
        EXPECT_EQ(read.width, state.width);
        EXPECT_EQ(read.height, state.height);
        EXPECT_EQ(read.octave, state.octave);
        EXPECT_EQ(read.keyboardShown, state.keyboardShown);
        // The sounds come back as their patch text carries them.
        EXPECT_EQ(PatchText(read.patch), PatchText(io::ReadPatchText(PatchText(state.patch)).patch));
        // The expected side has also been through patch text once. Comparing with the original
        // directly would demand that patch text itself loses nothing, which is not the subject
        // here.
        EXPECT_EQ(PatchText(read.patchA), PatchText(io::ReadPatchText(PatchText(state.patchA)).patch));
        EXPECT_EQ(PatchText(read.patchB), PatchText(io::ReadPatchText(PatchText(state.patchB)).patch));
    }
}

TEST(HostStateText, BlocksTwoAndThreeKeepOnlyTheirSound)
{
    io::PatchDocument named;
    named.patch.gain = 0.5f;
    named.name = "not read";
    named.tags = {"ignored"};
    // The named patch goes second, while the first block has no name or tags. If the reader took
    // them from the wrong block, "not read" and "ignored" would show up in the state.
    const std::string text = "KESTRUNE_AU_STATE 1\n1 0 0 1 1280 800 4 0\n" + Block(kMinimalPatch) +
                             Block(io::WritePatchText(named)) + Block(kMinimalPatch);
    const HostState state = ReadHostState(text);
    EXPECT_EQ(state.patchA.gain, 0.5f);
    EXPECT_EQ(state.name, "UNTITLED");
    EXPECT_TRUE(state.tags.empty());
}

TEST(HostStateText, SettingsOutsideTheirRangesAreClamped)
{
    struct Case {
        const char* settings;
        float morph;
        int view, width, height, octave;
    };
    // The ranges are morph 0..1, view 0..6, width 960..2400, height 640..1600 and octave 1..7.
    // Each clamping row has one value out of range, so a failure points to one clamp and shows
    // that its neighbours are left alone. The last row clamps nothing: it shows that a leading
    // plus sign is accepted for both kinds of number.
    const Case cases[] = {
        {"1 0 0 1 500 800 4 0\n", 0.0f, 1, 960, 800, 4},
        {"1 0 0 1 5000 800 4 0\n", 0.0f, 1, 2400, 800, 4},
        {"1 0 0 -3 1280 800 4 0\n", 0.0f, 0, 1280, 800, 4},
        {"1 0 0 9 1280 800 4 0\n", 0.0f, 6, 1280, 800, 4},
        {"1 0 0 1 1280 100 4 0\n", 0.0f, 1, 1280, 640, 4},
        {"1 0 0 1 1280 9000 4 0\n", 0.0f, 1, 1280, 1600, 4},
        {"1 0 0 1 1280 800 9 0\n", 0.0f, 1, 1280, 800, 7},
        {"1 0 0 1 1280 800 0 0\n", 0.0f, 1, 1280, 800, 1},
        {"1 0 1.5 1 1280 800 4 0\n", 1.0f, 1, 1280, 800, 4},
        {"1 0 -0.25 1 1280 800 4 0\n", 0.0f, 1, 1280, 800, 4},
        {"1 0 +0.75 1 +1000 800 4 0\n", 0.75f, 1, 1000, 800, 4},
    };
    for (const Case& c : cases) {
        const HostState state = ReadHostState(SmallState(c.settings));
        EXPECT_EQ(state.morphPosition, c.morph) << c.settings;
        EXPECT_EQ(state.view, c.view) << c.settings;
        EXPECT_EQ(state.width, c.width) << c.settings;
        EXPECT_EQ(state.height, c.height) << c.settings;
        EXPECT_EQ(state.octave, c.octave) << c.settings;
    }
    // Written unclamped, read back clamped.
    HostState wide;
    // The limits belong to the reader, so a state written with odd values still opens.
    wide.width = 500;
    wide.octave = 9;
    wide.morphPosition = 1.5f;
    const HostState read = ReadHostState(WriteHostState(wide));
    EXPECT_EQ(read.width, 960);
    EXPECT_EQ(read.octave, 7);
    EXPECT_EQ(read.morphPosition, 1.0f);
}

TEST(HostStateText, FlagsAreTrueWhenNonZero)
{
    // The reader takes flags as whole numbers, negative ones included, although the writer puts
    // out only 0 and 1.
    const HostState on = ReadHostState(SmallState("7 -1 0 1 1280 800 4 2\n"));
    EXPECT_TRUE(on.hostTempoSync);
    EXPECT_TRUE(on.keyboardLatch);
    EXPECT_TRUE(on.keyboardShown);
    const HostState off = ReadHostState(SmallState("0 0 0 1 1280 800 4 0\n"));
    EXPECT_FALSE(off.hostTempoSync);
    EXPECT_FALSE(off.keyboardLatch);
    EXPECT_FALSE(off.keyboardShown);
}

TEST(HostStateText, EveryFaultHasItsMessage)
{
    const std::string good = SmallState("1 0 0 1 1280 800 4 0\n");
    // An assertion, not an expectation: many cases below are this text with one fault, and they
    // would prove nothing if it could not be read as it stands.
    ASSERT_EQ(ReadError(good), "(read)");
    std::string oversized = good;
    // One byte over the limit, padded after a complete state. The size has to be checked before
    // anything is parsed, or this text would be reported as having trailing data.
    oversized.resize(kHostStateByteLimit + 1, ' ');
    const std::string header = "KESTRUNE_AU_STATE 1\n";
    const std::string settings = "1 0 0 1 1280 800 4 0\n";
    const std::string three = Block(kMinimalPatch) + Block(kMinimalPatch) + Block(kMinimalPatch);

    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // The messages show the order of the checks. With seven values, the reader skips the line feed
    // and takes the first block's length, 18, as the eighth; it then finds patch text where a
    // length should be, hence the length error. An integer that overflows is a settings error, but
    // 1e999 counts as a morph that is not finite. The length 4194305 is refused for its size
    // before the remaining bytes are counted, or it would be "Truncated". The last row's message
    // comes from the content of a block, not its framing.
    const Case cases[] = {
        {"over 4 MiB", oversized, "Kestrune state is too large"},
        {"empty", "", "Unsupported Kestrune host state"},
        {"version 2", "KESTRUNE_AU_STATE 2\n" + settings + three, "Unsupported Kestrune host state"},
        {"CR before LF", "KESTRUNE_AU_STATE 1\r\n" + settings + three, "Unsupported Kestrune host state"},
        {"header only, no line feed", "KESTRUNE_AU_STATE 1", "Invalid Kestrune host settings"},
        {"letter for a number", header + "1 0 0 x 1280 800 4 0\n" + three, "Invalid Kestrune host settings"},
        {"space before the line feed", header + "1 0 0 1 1280 800 4 0 \n" + three, "Invalid Kestrune host settings"},
        {"two signs", header + "1 0 +-0 1 1280 800 4 0\n" + three, "Invalid Kestrune host settings"},
        {"integer overflow", header + "1 0 0 1 99999999999 800 4 0\n" + three, "Invalid Kestrune host settings"},
        {"settings end the text", header + "1 0 0 1 1280 800 4 0", "Invalid Kestrune host settings"},
        {"infinite morph", header + "1 0 inf 1 1280 800 4 0\n" + three, "Invalid morph value"},
        {"NaN morph", header + "1 0 nan 1 1280 800 4 0\n" + three, "Invalid morph value"},
        {"morph beyond float", header + "1 0 1e999 1 1280 800 4 0\n" + three, "Invalid morph value"},
        {"seven values", header + "1 0 0 1 1280 800 4\n" + three, "Invalid Kestrune state length"},
        {"no blocks", header + settings, "Invalid Kestrune state length"},
        {"length over 4 MiB", header + settings + "4194305\n" + kMinimalPatch, "Invalid Kestrune state length"},
        {"negative length", header + settings + "-5\n" + kMinimalPatch, "Invalid Kestrune state length"},
        {"length not ended by a line feed", header + settings + "18 " + kMinimalPatch, "Invalid Kestrune state length"},
        {"second block missing", header + settings + Block(kMinimalPatch), "Invalid Kestrune state length"},
        {"length 5 with 3 bytes left", header + settings + Block(kMinimalPatch) + Block(kMinimalPatch) + "5\nabc",
         "Truncated Kestrune state"},
        {"final line feed", good + "\n", "Trailing Kestrune state data"},
        {"fourth block", good + Block(kMinimalPatch), "Trailing Kestrune state data"},
        {"block is no patch", header + settings + Block("hello\n") + Block(kMinimalPatch) + Block(kMinimalPatch),
         "not a Kestrune patch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.text), c.message) << c.what;
}

// White space before a number is skipped, line feeds included, as a stream would.
TEST(HostStateText, WhiteSpaceBeforeNumbersIsSkipped)
{
    // The settings are spread over two lines, and a space and a line feed stand before the second
    // length. This freedom ends with the number: a length must be followed at once by its line
    // feed, and everything after that belongs to the block.
    const HostState state = ReadHostState("KESTRUNE_AU_STATE 1\n 0\t1 \n0.5 2 1300 900 3 1\n" + Block(kMinimalPatch) +
                                          " \n" + Block(kMinimalPatch) + Block(kMinimalPatch));
    EXPECT_FALSE(state.hostTempoSync);
    EXPECT_TRUE(state.keyboardLatch);
    EXPECT_EQ(state.morphPosition, 0.5f);
    EXPECT_EQ(state.view, 2);
    EXPECT_EQ(state.width, 1300);
}

TEST(HostStateText, NullTextIsUnsupported)
{
    // A null pointer with length 0 must fail with the same error type as empty text, instead of
    // being read.
    EXPECT_THROW(ReadHostState(nullptr, 0), std::runtime_error);
}

TEST(HostStateBlock, WriteStopsAtTheBlockThatCrossesTheLimit)
{
    struct Case {
        std::size_t used;  // bytes already in the text
        std::size_t bytes; // block size
        bool fits;
    };
    // The length line counts towards the limit. After limit - 13 bytes, a block of 10 needs 2
    // digits + 1 line feed + 10 = 13 and fits, while 11 needs 14. The last row fails even on empty
    // text, because its own length line takes it over.
    const Case cases[] = {
        {kHostStateByteLimit - 10, 8, true},  // "8\n" + 8 bytes ends exactly at the limit
        {kHostStateByteLimit - 10, 9, false}, // one byte over
        {kHostStateByteLimit - 13, 10, true}, // two length digits
        {kHostStateByteLimit - 13, 11, false},
        {kHostStateByteLimit - 2, 0, true},   // "0\n"
        {kHostStateByteLimit - 1, 0, false},
        {0, kHostStateByteLimit, false},
    };
    for (const Case& c : cases) {
        std::string out(c.used, 'x');
        const std::string bytes(c.bytes, 'b');
        if (c.fits) {
            WriteHostStateBlock(out, bytes);
            // Each case that fits is chosen to end exactly on the limit, so one size serves them
            // all.
            EXPECT_EQ(out.size(), kHostStateByteLimit);
            EXPECT_EQ(out.substr(c.used), Block(bytes));
        } else {
            try {
                WriteHostStateBlock(out, bytes);
                ADD_FAILURE() << "block of " << c.bytes << " after " << c.used << " was written";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Kestrune state is too large");
            }
            // The writer must therefore work out the full size, length line included, before it
            // appends anything.
            EXPECT_EQ(out.size(), c.used) << "a refused block leaves the text as it was";
        }
    }
}

TEST(HostStateBlock, ReadTakesExactlyOneBlock)
{
    // Three blocks run together: the spaces before the first length are skipped, but nothing
    // separates abc from the next length, 0. An empty block is valid and still uses two bytes.
    HostStateInput input{"  3\nabc0\n12\n"};
    EXPECT_EQ(ReadHostStateBlock(input), "abc");
    EXPECT_EQ(ReadHostStateBlock(input), "");
    // 4 bytes up to the first line feed, 3 for abc and 2 for the empty block make 9, the start of
    // the third length.
    EXPECT_EQ(input.position, 9u);
    EXPECT_THROW(ReadHostStateBlock(input), std::runtime_error); // "12" with nothing after it
}

// The whole text may use the 4 MiB to the byte; the next byte fails at whichever block
// crosses the limit, and the caller keeps the text it had.
TEST(HostStateLimit, NameFillsTheStateToTheByte)
{
    const std::string blockA = Block(PatchText(dsp::Patch{}, "A"));
    const std::string blockB = Block(PatchText(dsp::Patch{}, "B"));
    const std::size_t head = std::string("KESTRUNE_AU_STATE 1\n1 0 0 1 1280 800 4 0\n").size();
    // Measured with an empty name, so that each plain letter n added later makes the block exactly
    // one byte longer.
    const std::size_t emptyNamePatch = PatchText(dsp::Patch{}, "").size();

    // The name length at which the whole text is exactly 4 MiB (block 1 has a 7-digit length).
    const std::size_t fixed = head + blockA.size() + blockB.size() + 7 + 1 + emptyNamePatch;
    // The subtraction below is unsigned and would wrap round to a huge name length if the fixed
    // part reached the limit.
    ASSERT_LT(fixed, kHostStateByteLimit);
    const std::size_t fullName = kHostStateByteLimit - fixed;

    HostState state;
    state.name.assign(fullName, 'n');
    const std::string full = WriteHostState(state);
    EXPECT_EQ(full.size(), kHostStateByteLimit);
    EXPECT_EQ(ReadHostState(full).name, state.name);

    std::string saved = full;
    // Without over, the text ends on the limit. One more byte pushes block 3 across. Adding the
    // size of blockB makes block 2 end one byte past the limit, and adding blockA as well does the
    // same for block 1.
    for (const std::size_t over : {std::size_t{1}, blockB.size() + 1, blockB.size() + blockA.size() + 1}) {
        SCOPED_TRACE("over by " + std::to_string(over)); // crossing at block 3, 2 and 1
        state.name.assign(fullName + over, 'n');
        try {
            // The assignment takes place only after WriteHostState returns, so when it throws,
            // saved still holds the earlier full text.
            saved = WriteHostState(state);
            ADD_FAILURE() << "a state over 4 MiB was written";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Kestrune state is too large");
        }
        EXPECT_EQ(saved, full);
    }
}

} // namespace
} // namespace kestrune::plugin
