/*
 * Keeps patch tags in one normal form. Every list is built through AddTag, which drops what is no
 * valid tag, so NormalizeTags, ParseTagList and JoinTags share its rules. The last part turns a
 * failed tag edit into one message and an exception that also carries the cause and the files.
 */
#include "io/PatchTags.h"

#include "base/Utf8Prefix.h"

#include <algorithm>

namespace kestrune::io {
namespace {

bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimTagSpace(std::string_view text)
{
    while (!text.empty() && IsTagSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTagSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

void AddTag(std::vector<std::string>& tags, std::string_view text)
{
    text = TrimTagSpace(text);
    // The cut comes before the check, so a comma beyond the limit does not reject the tag.
    text = text.substr(0, core::Utf8PrefixLength(text, kMaxTagBytes));
    if (text.empty() || text.find_first_of(",\r\n") != std::string_view::npos)
        return;
    // The cut may leave white space at the new end, and a tag never ends with
    // it (it would not survive being written and read back).
    text = TrimTagSpace(text);
    std::string tag(text);
    // Changes only ASCII letters, leaving the bytes of multi-byte UTF-8 characters alone. Done
    // before the search, so "Pad" and "pad" count as one tag.
    for (char& c : tag)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (std::find(tags.begin(), tags.end(), tag) == tags.end())
        tags.push_back(std::move(tag));
}

std::vector<std::string> NormalizeTags(std::vector<std::string> tags)
{
    std::vector<std::string> out;
    out.reserve(kMaxTagCount);
    for (const std::string& text : tags) {
        // Counts accepted tags, so invalid or repeated ones do not use up the limit.
        if (out.size() == kMaxTagCount)
            break;
        AddTag(out, text);
    }
    return out;
}

std::vector<std::string> ParseTagList(std::string_view text)
{
    std::vector<std::string> out;
    out.reserve(kMaxTagCount);
    while (!text.empty() && out.size() < kMaxTagCount) {
        const std::size_t comma = text.find(',');
        if (comma == std::string_view::npos) {
            AddTag(out, text);
            break;
        }
        AddTag(out, text.substr(0, comma));
        text.remove_prefix(comma + 1);
    }
    return out;
}

std::string JoinTags(const std::vector<std::string>& tags)
{
    std::string out;
    for (const std::string& tag : NormalizeTags(tags)) {
        if (!out.empty())
            out += ", ";
        out += tag;
    }
    return out;
}

std::string TagEditFailureMessage(const std::exception_ptr& cause,
                                  const std::vector<std::filesystem::path>& notRestored)
{
    std::string message = "Could not update saved patch tags";
    // std::rethrow_exception must not be given a null pointer.
    if (cause) {
        try {
            std::rethrow_exception(cause);
        } catch (const std::exception& e) {
            message += ": ";
            message += e.what();
        } catch (...) {
        }
    }
    if (!notRestored.empty()) {
        message += ". Recovery incomplete; check these files:";
        for (const std::filesystem::path& path : notRestored) {
            message += ' ';
            message += path.string();
        }
    }
    return message;
}

// The base class is initialised before the members, so the message is built from both arguments
// before they are moved from.
TagEditFailure::TagEditFailure(std::exception_ptr cause, std::vector<std::filesystem::path> notRestored)
    : std::runtime_error(TagEditFailureMessage(cause, notRestored)), cause_(std::move(cause)),
      notRestored_(std::move(notRestored))
{
}

} // namespace kestrune::io
