#pragma once
#include "io/ModelRecipe.h"
#include "model/ControlId.h"

#include <string>

// Three built-in recipes that bring no sound of their own: they arrange controls of
// the current sound, mostly its subtractive layer and classic oscillator pair, into
// six fixed panels.
namespace kestrune::io {

// A new recipe: 0 the slider panel, 1 the dual oscillator, any other n the signal flow.
ModelRecipe LayoutOnlyRecipe(int n);

// A plain (non-macro) control that edits `id` of the current sound.
ModelControl MakeLayoutControl(dsp::ControlId id, std::string label);

} // namespace kestrune::io
