#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::io::test {

// "KESTRUNE_PATCH=<version>" followed by the given lines, each ended with LF.
inline std::string PatchTextOf(const std::vector<std::string>& lines, std::string_view version = "18")
{
    std::string text = "KESTRUNE_PATCH=" + std::string(version) + "\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

struct TextLine {
    std::string key;
    std::string value;
};

// The lines of patch text split at LF and at the first "=".
inline std::vector<TextLine> LinesOf(std::string_view text)
{
    std::vector<TextLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const std::size_t equals = line.find('=');
        lines.push_back({std::string(line.substr(0, equals)),
                         equals == std::string_view::npos ? std::string() : std::string(line.substr(equals + 1))});
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

inline std::map<std::string, std::string> ValuesOf(std::string_view text)
{
    std::map<std::string, std::string> values;
    for (TextLine& line : LinesOf(text))
        values[line.key] = std::move(line.value);
    return values;
}

// The message of the runtime error `action` throws, "" when it throws none.
inline std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// "" when both texts are equal, else the first line that differs in each.
inline std::string FirstDifference(std::string_view a, std::string_view b)
{
    if (a == b)
        return "";
    const auto la = LinesOf(a);
    const auto lb = LinesOf(b);
    for (std::size_t i = 0; i < la.size() || i < lb.size(); ++i) {
        const std::string x = i < la.size() ? la[i].key + "=" + la[i].value : "(end)";
        const std::string y = i < lb.size() ? lb[i].key + "=" + lb[i].value : "(end)";
        if (x != y)
            return "line " + std::to_string(i + 1) + ": " + x + " | " + y;
    }
    return "texts differ";
}

} // namespace kestrune::io::test
