// Tag text from patch files and the tag editor: whatever the bytes, the parsed list holds only
// valid tags (1..48 bytes, no ",", CR, LF or ASCII capitals, not framed by white space, unique, at
// most 32), normalising it again changes nothing, and its joined text parses back to it.
#include "io/PatchTags.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kestrune::io;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; } // the tag rules' white space

bool IsValidList(const std::vector<std::string>& tags)
{
    if (tags.size() > kMaxTagCount)
        return false;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::string& tag = tags[i];
        if (tag.empty() || tag.size() > kMaxTagBytes || IsSpace(tag.front()) || IsSpace(tag.back()))
            return false;
        if (std::any_of(tag.begin(), tag.end(), [](char c) { return c == ',' || c == '\r' || c == '\n' || (c >= 'A' && c <= 'Z'); }))
            return false;
        if (std::find(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(i), tag) != tags.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parsed = ParseTagList(text);
    if (!IsValidList(parsed) || NormalizeTags(parsed) != parsed || ParseTagList(JoinTags(parsed)) != parsed)
        std::abort();

    // The same bytes as single tags added one by one, split at every byte 0x1F.
    std::vector<std::string> added;
    std::vector<std::string> raw;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\x1f', start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        AddTag(added, piece);
        raw.emplace_back(piece);
        start = end + 1;
    }
    const std::vector<std::string> normalized = NormalizeTags(raw);
    if (!IsValidList(normalized) || NormalizeTags(normalized) != normalized)
        std::abort();
    if (added.size() <= kMaxTagCount && !IsValidList(added))
        std::abort();
    return 0;
}
