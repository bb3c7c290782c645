#pragma once
#include "model/Patch.h"
#include "ui/design/VariationPreview.h"

namespace kestrune::desktop {

// The small picture of a sound that the tree of variations shows beside its node.
VariationPreview MakeVariationPreview(const dsp::Patch& patch);

} // namespace kestrune::desktop
