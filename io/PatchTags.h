#pragma once
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::io {

// A tag is 1..48 bytes, not framed by white space, without ",", CR, LF or
// ASCII capitals, and unique in its list. Lists keep the order of first addition.
inline constexpr std::size_t kMaxTagBytes = 48;
inline constexpr std::size_t kMaxTagCount = 32;

// Trims, cuts to 48 bytes on a UTF-8 boundary and lower-cases `text`, then
// appends it unless it is empty, holds ",", CR or LF, or is already listed.
void AddTag(std::vector<std::string>& tags, std::string_view text);

// The valid tags of `tags`, first 32 only.
std::vector<std::string> NormalizeTags(std::vector<std::string> tags);

// At most 32 tags from comma-separated text.
std::vector<std::string> ParseTagList(std::string_view text);

// The normalised tags joined with ", ": the form patch files store and the browser shows.
std::string JoinTags(const std::vector<std::string>& tags);

// "Could not update saved patch tags", the cause's message if it is a standard
// exception, and the files left unrestored.
std::string TagEditFailureMessage(const std::exception_ptr& cause,
                                  const std::vector<std::filesystem::path>& notRestored);

// Raised when saved tags could not be changed; carries what went wrong and
// which files a rollback could not put back.
class TagEditFailure : public std::runtime_error {
public:
    TagEditFailure(std::exception_ptr cause, std::vector<std::filesystem::path> notRestored);

    const std::exception_ptr& Cause() const noexcept { return cause_; }
    const std::vector<std::filesystem::path>& NotRestored() const noexcept { return notRestored_; }

private:
    std::exception_ptr cause_;
    std::vector<std::filesystem::path> notRestored_;
};

} // namespace kestrune::io
