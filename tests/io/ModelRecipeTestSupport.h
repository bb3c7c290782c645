#pragma once
#include <string>
#include <string_view>

namespace kestrune::io::test {

// The smallest recipe the reader accepts, without its header line.
inline constexpr std::string_view kMinimalRecipeBody = "name N\n"
                                                       "patch p.kestrune\n"
                                                       "section S \"\"\n"
                                                       "control 0 L \"\" \"\"\n";

// "KESTRUNE_MODEL 1", then `body`.
inline std::string RecipeText(std::string_view body)
{
    return "KESTRUNE_MODEL 1\n" + std::string(body);
}

// The minimal recipe with `lines` after it.
inline std::string MinimalRecipeWith(std::string_view lines)
{
    return RecipeText(std::string(kMinimalRecipeBody) + std::string(lines));
}

} // namespace kestrune::io::test
