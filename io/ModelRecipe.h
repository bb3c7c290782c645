#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A model recipe presents a patch as an instrument: titled sections of labelled
// controls over a sibling ".kestrune" file in the recipe's own folder. Strings
// hold UTF-8; every limit counts bytes.
namespace kestrune::io {

inline constexpr std::size_t kModelRecipeByteLimit = 65536;
inline constexpr std::size_t kMaxModelSections = 16;
inline constexpr std::size_t kMaxModelControls = 128;
inline constexpr std::size_t kMaxModelLabelBytes = 80;
inline constexpr std::size_t kMaxModelDescriptionBytes = 512;
inline constexpr std::size_t kMaxModelFieldBytes = 1024;
inline constexpr std::size_t kMaxModelMacroNameBytes = 47;
inline constexpr std::string_view kModelPatchExtension = ".kestrune";
// Also the refusal of a recipe file that is too large to be read at all.
inline constexpr std::string_view kModelRecipeTooLargeMessage = "Model recipe is too large";

struct ModelControl {
    dsp::ControlId id = 0;
    std::string label;       // 1..80 bytes
    std::string description; // 0..512 bytes
    std::string macroName;   // macro controls 177..184: 1..47 bytes; otherwise empty

    // True for a control that is not a macro; for a macro control, true only when
    // that macro of `patch` is present under exactly `macroName` (the patch's name
    // field ends at its first zero byte or at its 48th byte).
    bool MatchesMacro(const dsp::Patch& patch) const;

    bool operator==(const ModelControl&) const = default;
};

struct ModelSection {
    std::string title;       // 1..80 bytes
    std::string description; // 0..512 bytes
    std::vector<ModelControl> controls;

    bool operator==(const ModelSection&) const = default;
};

struct ModelRecipe {
    std::string name;
    std::string patch; // a bare file name ending ".kestrune"
    std::string description;
    std::string note;
    std::vector<ModelSection> sections; // 1..16, in display order

    bool operator==(const ModelRecipe&) const = default;
};

// Whether `patch` names a file beside the recipe: it ends with ".kestrune" and
// holds no "/", "\" or ":" and no control byte (NUL included), so it can neither
// leave the recipe's folder nor be cut short where a file name ends.
bool IsSiblingPatchName(std::string_view patch);

// Parses "KESTRUNE_MODEL 1" recipe text. Throws std::runtime_error at the first
// fault, with one of the fixed messages of ModelRecipeReader.cpp; nothing partial.
ModelRecipe ReadModelRecipe(std::string_view text);

// The recipe text: every string quoted, every line ended by LF. Checks no limit;
// a recipe that keeps them reads back equal.
std::string WriteModelRecipe(const ModelRecipe& recipe);

} // namespace kestrune::io
