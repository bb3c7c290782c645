#include "io/PatchTextReader.h"

#include "io/PatchEscaping.h"
#include "io/PatchMigration.h"
#include "io/PatchTags.h"
#include "io/PatchTextFormat.h"
#include "io/PatchTextKeys.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace kestrune::io {
namespace {

using KeyIndex = std::unordered_map<std::string_view, const Binding*>;

// Keys are unique; should two ever collide, the first entry answers.
void IndexBindings(KeyIndex& index, const std::vector<Binding>& table)
{
    for (const Binding& binding : table)
        index.emplace(binding.key, &binding);
}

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

// The morph pair, created when the first "morph." line appears.
struct MorphReading {
    std::shared_ptr<PatchSnapshots> pair = std::make_shared<PatchSnapshots>();
    std::vector<Binding> a = Bindings(pair->a, kMorphAKeyPrefix);
    std::vector<Binding> b = Bindings(pair->b, kMorphBKeyPrefix);
    KeyIndex index;

    MorphReading()
    {
        index.reserve(a.size() + b.size());
        IndexBindings(index, a);
        IndexBindings(index, b);
    }
};

} // namespace

PatchDocument ReadPatchText(std::string_view text)
{
    if (text.size() > kPatchTextByteLimit)
        throw std::runtime_error(kPatchTooLargeMessage);
    if (text.empty())
        throw std::runtime_error(kNotAPatchMessage);

    PatchDocument document;
    const std::vector<Binding> table = Bindings(document.patch);
    KeyIndex index;
    index.reserve(table.size());
    IndexBindings(index, table);

    std::unique_ptr<MorphReading> morph;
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
            if (!morph)
                morph = std::make_unique<MorphReading>();
            if (key == kMorphPositionKey) {
                morph->pair->position = std::clamp(ParsePatchFloat(value), 0.0f, 1.0f);
            } else if (const auto found = morph->index.find(key); found != morph->index.end()) {
                found->second->Assign(value);
            }
        } else if (const auto found = index.find(key); found != index.end()) {
            found->second->Assign(value);
        }
    });
    if (!sawHeader)
        throw std::runtime_error(kNotAPatchMessage);

    MigratePatch(version, document.patch);
    if (morph) {
        MigratePatch(version, morph->pair->a);
        MigratePatch(version, morph->pair->b);
        document.snapshots = std::move(morph->pair);
    }
    return document;
}

} // namespace kestrune::io
