// Recipe text comes from ".ksmodel" files users share and from layout files: the
// reader must refuse damaged input with an error and never crash. What it accepts
// keeps the recipe limits, names a patch beside the recipe, and writes and reads
// back to an equal recipe and the same text.
#include "io/ModelRecipe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

bool KeepsLimits(const kestrune::io::ModelRecipe& recipe)
{
    using namespace kestrune::io;
    if (recipe.name.empty() || !IsSiblingPatchName(recipe.patch) || recipe.sections.empty() ||
        recipe.sections.size() > kMaxModelSections)
        return false;
    std::size_t controls = 0;
    for (const ModelSection& section : recipe.sections) {
        if (section.controls.empty() || section.title.empty() || section.title.size() > kMaxModelLabelBytes)
            return false;
        for (const ModelControl& control : section.controls)
            if (control.label.empty() || control.macroName.size() > kMaxModelMacroNameBytes ||
                control.macroName.empty() == kestrune::dsp::IsMacroControl(control.id))
                return false;
        controls += section.controls.size();
    }
    return controls <= kMaxModelControls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kestrune::io::ModelRecipe recipe;
    try {
        recipe = kestrune::io::ReadModelRecipe(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!KeepsLimits(recipe))
        std::abort();
    const std::string written = kestrune::io::WriteModelRecipe(recipe);
    const kestrune::io::ModelRecipe again = kestrune::io::ReadModelRecipe(written);
    if (!(again == recipe) || kestrune::io::WriteModelRecipe(again) != written)
        std::abort();
    return 0;
}
