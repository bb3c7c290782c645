/*
 * Builds the complete text in one string and returns it only when it fits the limit that the
 * reader applies too. The main patch and both morph patches go through the same key table and
 * differ only in the prefix of their keys.
 */
#include "io/PatchTextWriter.h"

#include "io/PatchEscaping.h"
#include "io/PatchTags.h"
#include "io/PatchTextFormat.h"
#include "io/PatchTextKeys.h"

#include <memory>
#include <stdexcept>

namespace kestrune::io {
namespace {

// A written patch is about 190 KB.
constexpr std::size_t kTypicalPatchTextBytes = 256 * 1024;

// Adds no escaping: the reader splits at line feeds and at the first "=", so the caller has to
// pass a value without raw line feeds.
void AppendLine(std::string& out, std::string_view key, std::string_view value)
{
    out.append(key).append(1, '=').append(value).append(1, '\n');
}

// Works on a copy: bringing the release stages and bypass flags up to date
// must not change the document.
void AppendPatchLines(std::string& out, const dsp::Patch& patch, std::string_view keyPrefix)
{
    const auto copy = std::make_unique<dsp::Patch>(patch);
    BringKeyedFlagsUpToDate(*copy);
    for (const PatchKey& row : PatchKeys()) {
        if (!row.IsWritten())
            continue;
        out.append(keyPrefix).append(row.key).append(1, '=');
        AppendPatchValue(out, FieldIn(*copy, row));
        out.append(1, '\n');
    }
}

} // namespace

std::string WritePatchText(const PatchDocument& document)
{
    // Checked before escaping, so an oversized name is refused without building a second string
    // from it.
    if (document.name.size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);
    const std::string name = EscapePatchText(document.name);
    if (name.size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);

    std::string out;
    // Three shares with a morph pair, 768 KiB, for the main patch and the two snapshots; the
    // string still grows if needed.
    out.reserve(name.size() + kTypicalPatchTextBytes * (document.snapshots ? 3 : 1));
    AppendLine(out, kPatchHeaderKey, std::to_string(kPatchFormatVersion));
    AppendLine(out, kPatchNameKey, name);
    if (!document.tags.empty())
        AppendLine(out, kPatchTagsKey, EscapePatchText(JoinTags(document.tags)));
    AppendPatchLines(out, document.patch, {});

    if (const auto& pair = document.snapshots) {
        std::string position;
        AppendPatchFloat(position, pair->position);
        AppendLine(out, kMorphPositionKey, position);
        AppendPatchLines(out, pair->a, kMorphAKeyPrefix);
        AppendPatchLines(out, pair->b, kMorphBKeyPrefix);
    }
    // The first check that also counts the tags and all patch lines.
    if (out.size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);
    return out;
}

} // namespace kestrune::io
