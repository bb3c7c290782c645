/*
 * Default-constructs the matrix; its state arrives later through the inline setters.
 */
#include "ui/modulation/ModulationMatrix.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ModulationMatrix);

ModulationMatrix::ModulationMatrix() = default;

} // namespace kestrune::desktop
