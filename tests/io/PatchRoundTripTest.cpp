// Property: write, read, write gives the same text, and every keyed member,
// the name, the tags and the morph pair come back unchanged, for hand-varied
// sounds and for seeded mutations of them.
#include "engine/ExpressionCompiler.h"
#include "io/PatchTags.h"
#include "io/PatchTextKeys.h"
#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "model/Mutation.h"
#include "model/SanitizePatch.h"
#include "tests/io/PatchTextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace kestrune::io {
namespace {

// Builds random documents from one seeded generator. All helpers draw from rng_, so the same build
// repeats the same documents for a seed; adding, removing or reordering a draw changes every
// document after it.
class Varied {
public:
    explicit Varied(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t Next() { return rng_(); }
    // The upper 53 bits fill a double exactly and give a fraction from 0 to just below 1, so p = 0
    // never holds and p = 1 always does.
    bool Chance(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // Uses 24 random bits, which a float holds exactly, as a fraction below 1.
    float Between(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) * 0x1.0p-24f; }

    // Bytes that stress the text form: escapes, line ends, "=", UTF-8, NUL.
    std::string TrickyText(int maxBytes, bool allowNul)
    {
        static const char* const pieces[] = {"=", "\\", "\n", "\r", " ", ",", "\xC3\xA9", "\xE2\x99\xAB",
                                             "\xF0\x9F\x98\x80", "A", "z", "7", "\\n", "\r\n", "\t"};
        std::string text;
        const int target = Below(maxBytes + 1);
        while (static_cast<int>(text.size()) < target) {
            // One piece in five is a single byte from 1 to 255, so broken UTF-8 and control
            // characters occur as well. Zero is left out here and comes in below if the caller
            // allows it.
            std::string piece = Chance(0.2) ? std::string(1, static_cast<char>(1 + Below(255)))
                                            : pieces[Below(static_cast<int>(std::size(pieces)))];
            if (allowNul && Chance(0.02))
                piece = std::string(1, '\0');
            // Stops short instead of cutting a piece: with 3 of 5 bytes filled, a 4-byte piece is
            // dropped and the text stays at 3.
            if (static_cast<int>(text.size() + piece.size()) > target)
                break;
            text += piece;
        }
        return text;
    }

    float AnyFloat()
    {
        switch (Below(6)) {
        case 0: return Between(-1.0f, 1.0f);
        case 1: return Between(0.0f, 24000.0f);
        case 2: return static_cast<float>(Below(5)) * 0.25f;
        // Negative zero equals zero under ==, so a lost sign is caught just by comparing text or
        // bytes. The other half are 0 to 99 times the smallest denormal.
        case 3: return Chance(0.5) ? -0.0f : std::numeric_limits<float>::denorm_min() * static_cast<float>(Below(100));
        case 4: return Between(-40.0f, 40.0f);
        default: {
            float value;
            // Random bit patterns reach all magnitudes; infinities and NaNs are drawn again.
            do {
                const auto word = static_cast<std::uint32_t>(Next());
                std::memcpy(&value, &word, sizeof value);
            } while (!std::isfinite(value));
            return value;
        }
        }
    }

    // Sets some members of the patch straight in memory, each by its kind.
    void Vary(dsp::Patch& patch)
    {
        static const char* const expressions[] = {"cosine(x)*0.25", "rampDown(0.5,2s)", "sine(input,beats(1))*0.5",
                                                  "LOOP(ENV(.2,.2,.6,.2,bars(1),rampDown(1)))", "x"};
        // One share from 0.05 to 0.545 applies to the whole patch, so some sounds stay near the
        // initial one and others change in about half their members.
        const double share = 0.05 + 0.5 * static_cast<double>(Below(100)) / 100.0;
        for (const PatchKey& row : PatchKeys()) {
            if (!row.IsWritten() || !Chance(share))
                continue;
            // The address is untyped, so each cast below has to match the type that the row's kind
            // stands for.
            void* at = FieldIn(patch, row).address;
            switch (row.kind) {
            case PatchValueKind::Float: *static_cast<float*>(at) = AnyFloat(); break;
            case PatchValueKind::Bool: *static_cast<bool*>(at) = Chance(0.5); break;
            // Any byte may land in an enum here, in range or not; SanitizePatch sees it before the
            // patch is used.
            case PatchValueKind::U8:
            case PatchValueKind::Enum: *static_cast<std::uint8_t*>(at) = static_cast<std::uint8_t>(Next()); break;
            case PatchValueKind::I8: *static_cast<std::int8_t*>(at) = static_cast<std::int8_t>(Next()); break;
            case PatchValueKind::U32: *static_cast<std::uint32_t*>(at) = static_cast<std::uint32_t>(Next()); break;
            // The + 1 lets kNoControl itself be drawn.
            case PatchValueKind::Control:
                *static_cast<dsp::ControlId*>(at) = static_cast<dsp::ControlId>(Below(dsp::kNoControl + 1));
                break;
            case PatchValueKind::Text32:
            case PatchValueKind::Text48: {
                const std::size_t capacity = row.kind == PatchValueKind::Text32 ? 32 : 48;
                const std::string text = TrickyText(static_cast<int>(capacity - 1), false);
                // The text has at most capacity - 1 bytes, 31 of 32, so clearing first leaves a
                // terminator. It also removes old bytes behind the text, which the comparison of
                // the full capacity would otherwise see.
                std::memset(at, 0, capacity);
                std::memcpy(at, text.data(), text.size());
                break;
            }
            // Compiling keeps the program's text and its validity consistent, which loose bytes
            // would not.
            case PatchValueKind::Expression:
                *static_cast<dsp::ExpressionProgram*>(at) =
                    dsp::CompileExpression(expressions[Below(static_cast<int>(std::size(expressions)))]).program;
                break;
            case PatchValueKind::Legacy: break;
            }
        }
        // Reading sanitises too, so a patch that skipped this step could come back different
        // without any fault in the text form.
        dsp::SanitizePatch(patch); // as a program would hold it
        // Half the sounds go on as the Mutate command leaves them: seeded variants of the above.
        if (Chance(0.5))
            patch = dsp::MutatePatch(patch, Next(), Between(0.0f, 1.0f));
    }

    PatchDocument Document()
    {
        PatchDocument document;
        Vary(document.patch);
        document.name = TrickyText(120, true);
        const int tagCount = Below(41);
        for (int i = 0; i < tagCount; ++i)
            document.tags.push_back(TrickyText(60, false));
        if (Chance(1.0 / 3.0)) {
            auto pair = std::make_shared<PatchSnapshots>();
            Vary(pair->a);
            Vary(pair->b);
            // One position in five is exactly 0 or 1, ends that a random fraction would hardly
            // ever hit.
            pair->position = Chance(0.2) ? static_cast<float>(Below(2)) : Between(0.0f, 1.0f);
            document.snapshots = pair;
        }
        return document;
    }

private:
    std::mt19937_64 rng_;
};

// Every keyed member of `read` equals that of `original` as the writer stores it.
void ExpectKeyedMembersEqual(const dsp::Patch& original, dsp::Patch& read, const char* which)
{
    const auto stored = std::make_unique<dsp::Patch>(original);
    // Works on a copy because this changes the patch. Without it, flags that were out of date in
    // the original would differ from those read back.
    BringKeyedFlagsUpToDate(*stored);
    for (const PatchKey& row : PatchKeys()) {
        if (!row.IsWritten())
            continue;
        const PatchField a = FieldIn(*stored, row);
        const PatchField b = FieldIn(read, row);
        // A program is compared by its source text and validity, not by the bytes of its compiled
        // form.
        if (row.kind == PatchValueKind::Expression) {
            const auto& pa = *static_cast<const dsp::ExpressionProgram*>(a.address);
            const auto& pb = *static_cast<const dsp::ExpressionProgram*>(b.address);
            EXPECT_EQ(std::string(pa.text), std::string(pb.text)) << which << row.key;
            EXPECT_EQ(pa.valid, pb.valid) << which << row.key;
            continue;
        }
        // Sizes follow the kinds as Vary writes them; the final 1 serves the bool, enum and 8-bit
        // kinds.
        const std::size_t bytes = row.kind == PatchValueKind::Text32 ? 32
            : row.kind == PatchValueKind::Text48                     ? 48
            : row.kind == PatchValueKind::Float || row.kind == PatchValueKind::U32 ? 4
            : row.kind == PatchValueKind::Control                    ? 2
                                                                     : 1;
        // Comparing bytes tells -0.0 from 0.0 and includes what follows a text's terminator. A
        // failed ASSERT leaves this function but not the calling test.
        ASSERT_EQ(std::memcmp(a.address, b.address, bytes), 0) << which << row.key;
    }
}

// The property is single-threaded: under the thread sanitizer, which can find
// nothing here and slows text handling some 25 times, fewer documents do.
#if defined(__SANITIZE_THREAD__)
constexpr int kDocumentCount = 60;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// __has_feature is asked in an inner #if, because a compiler without it could not parse the call
// in the #elif line.
constexpr int kDocumentCount = 60;
#else
constexpr int kDocumentCount = 240;
#endif
#else
constexpr int kDocumentCount = 240;
#endif

TEST(PatchRoundTrip, VariedDocumentsSurviveWriteAndRead)
{
    Varied varied(0x6b657374'72756e65ULL);
    // All documents come from one generator, so repeating document 57 means building the 57 before
    // it as well.
    for (int i = 0; i < kDocumentCount; ++i) {
        SCOPED_TRACE("document " + std::to_string(i));
        const PatchDocument original = varied.Document();
        const std::string first = WritePatchText(original);
        PatchDocument read = ReadPatchText(first);
        // A list of nothing but invalid tags is written as an empty "tags" line,
        // which reads as no tags and is then no longer written.
        std::string expected = first;
        // Erasing 6 characters takes the line feed and "tags=" but leaves the second line feed to
        // end the line before: "name=x\ntags=\ngain=1" becomes "name=x\ngain=1". The search cannot
        // hit a name or tag, since line feeds inside values are escaped.
        if (!original.tags.empty() && NormalizeTags(original.tags).empty())
            expected.erase(expected.find("\ntags=\n"), 6);
        ASSERT_EQ(test::FirstDifference(WritePatchText(read), expected), "");

        EXPECT_EQ(read.name, original.name);
        // The original keeps its raw tags, while the text carries the normalised list, so that
        // list is what has to come back.
        EXPECT_EQ(read.tags, NormalizeTags(original.tags));
        ExpectKeyedMembersEqual(original.patch, read.patch, "");
        // Stops here on a mismatch, as the block below dereferences both pairs.
        ASSERT_EQ(static_cast<bool>(read.snapshots), static_cast<bool>(original.snapshots));
        if (original.snapshots) {
            EXPECT_EQ(read.snapshots->position, original.snapshots->position);
            // The check takes the patch it reads by non-const reference, so it is given a copy
            // instead of the document's shared pair.
            auto pair = std::make_shared<PatchSnapshots>(*read.snapshots);
            ExpectKeyedMembersEqual(original.snapshots->a, pair->a, "morph.a.");
            ExpectKeyedMembersEqual(original.snapshots->b, pair->b, "morph.b.");
        }
    }
}

} // namespace
} // namespace kestrune::io
