/*
 * Fills raw arrays of model records by constructing each element in place, so that its fields
 * start from the default member initialisers. One private template does the work, and the exported
 * functions fix its type for each record. They share no state and may be called in any order.
 */
#include "model/EngineRoute.h"
#include "model/HostPatch.h"
#include "model/Modulation.h"
#include "model/RelativeMacro.h"
#include "model/Rhythm.h"
#include "model/SourceLayer.h"

#include <memory>

// Records embedded in larger objects (engine, editors, plug-in) are initialised
// exactly as inside a default Patch.
namespace kestrune::dsp {
namespace {
// Construction runs over whatever the storage held and destroys nothing first. A count of zero
// leaves the memory untouched.
template <typename T>
void Fill(T* first, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        std::construct_at(first + i);
}
} // namespace

void DefaultConstructSourceLayers(SourceLayer* first, std::size_t count) { Fill(first, count); }
void DefaultConstructEngineRoutes(EngineRoute* first, std::size_t count) { Fill(first, count); }
void DefaultConstructModulationRoutes(ModulationRoute* first, std::size_t count) { Fill(first, count); }
void DefaultConstructRelativeMacros(RelativeMacro* first, std::size_t count) { Fill(first, count); }
void DefaultConstructRhythmLanes(RhythmLane* first, std::size_t count) { Fill(first, count); }
void DefaultConstructPerformanceSteps(PerformanceStep* first, std::size_t count) { Fill(first, count); }
void DefaultConstructHostPatches(HostPatch* first, std::size_t count) { Fill(first, count); }

} // namespace kestrune::dsp
