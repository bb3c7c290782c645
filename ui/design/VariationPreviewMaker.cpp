/*
 * Gives any patch the default preview: an all-zero outline and no summary.
 */
#include "ui/design/VariationPreviewMaker.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(MakeVariationPreview);

VariationPreview MakeVariationPreview(const dsp::Patch&) { return {}; }

} // namespace kestrune::desktop
