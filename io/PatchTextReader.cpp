#include "io/PatchTextReader.h"

#include "io/PatchEscaping.h"
#include "io/PatchMigration.h"
#include "io/PatchTags.h"
#include "io/PatchTextFormat.h"
#include "io/PatchTextKeys.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace kestrune::io {
namespace {

// Calls `line(key, value)` for every line that holds "=", split at LF only.
template <typename LineHandler>
void ForEachKeyLine(std::string_view text, LineHandler line)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view current = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t equals = current.find('=');
        if (equals != std::string_view::npos)
            line(current.substr(0, equals), current.substr(equals + 1));
    }
}

// Finds keys in the table; patch text normally lists them in table order, so
// the row after the previous match is tried before the index.
class KeyLookup {
public:
    const PatchKey* Find(std::string_view key)
    {
        const auto rows = PatchKeys();
        if (next_ < rows.size() && rows[next_].key == key)
            return &rows[next_++];
        const PatchKey* row = FindPatchKey(key);
        if (row)
            next_ = static_cast<std::size_t>(row - rows.data()) + 1;
        return row;
    }

private:
    std::size_t next_ = 0;
};

// Stores a value into `patch` when the key table knows `key`; other keys are skipped.
void AssignKnownKey(KeyLookup& lookup, dsp::Patch& patch, std::string_view key, std::string_view value)
{
    if (const PatchKey* row = lookup.Find(key))
        AssignPatchValue(FieldIn(patch, *row), value);
}

std::shared_ptr<PatchSnapshots> NewMorphPair()
{
    auto pair = std::make_shared<PatchSnapshots>();
    BringKeyedFlagsUpToDate(pair->a);
    BringKeyedFlagsUpToDate(pair->b);
    return pair;
}

} // namespace

PatchDocument ReadPatchText(std::string_view text)
{
    if (text.size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);
    if (text.empty())
        throw std::runtime_error(kNotAPatchMessage);

    PatchDocument document;
    BringKeyedFlagsUpToDate(document.patch);
    std::shared_ptr<PatchSnapshots> morph;
    KeyLookup mainKeys, aKeys, bKeys;
    bool sawHeader = false;
    std::uint32_t version = 0;

    ForEachKeyLine(text, [&](std::string_view key, std::string_view value) {
        if (key == kPatchHeaderKey) {
            sawHeader = true;
            version = ParsePatchUnsigned32(value);
        } else if (key == kPatchTagsKey) {
            document.tags = ParseTagList(UnescapePatchText(value));
        } else if (key == kPatchNameKey) {
            document.name = UnescapePatchText(value);
        } else if (key.starts_with(kMorphKeyPrefix)) {
            // Any "morph." line gives the document a pair, even one naming no member.
            if (!morph)
                morph = NewMorphPair();
            if (key == kMorphPositionKey)
                morph->position = std::clamp(ParsePatchFloat(value), 0.0f, 1.0f);
            else if (key.starts_with(kMorphAKeyPrefix))
                AssignKnownKey(aKeys, morph->a, key.substr(kMorphAKeyPrefix.size()), value);
            else if (key.starts_with(kMorphBKeyPrefix))
                AssignKnownKey(bKeys, morph->b, key.substr(kMorphBKeyPrefix.size()), value);
        } else {
            AssignKnownKey(mainKeys, document.patch, key, value);
        }
    });
    if (!sawHeader)
        throw std::runtime_error(kNotAPatchMessage);

    MigratePatch(version, document.patch);
    if (morph) {
        MigratePatch(version, morph->a);
        MigratePatch(version, morph->b);
        document.snapshots = std::move(morph);
    }
    return document;
}

} // namespace kestrune::io
