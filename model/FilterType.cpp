/*
 * Maps the single filter type of the editors onto the stored model and mode, and computes the
 * height of the drawn curve. The drawing is an approximation by simple formulas and reads nothing
 * from the patch.
 */
#include "model/FilterType.h"

#include <algorithm>
#include <cmath>

namespace kestrune::dsp {

int SetFilterType(Patch& patch, int slot, int type, bool bus)
{
    const bool known = type >= kFilterTypeLowPass && type <= kFilterTypeLadder;
    // The cast relies on FilterMode numbering its values like types 0..3. The ladder and unknown
    // types store LowPass.
    const FilterMode mode = known && type < kFilterTypeLadder ? static_cast<FilterMode>(type) : FilterMode::LowPass;
    const FilterModel model = type == kFilterTypeLadder ? FilterModel::Ladder : FilterModel::Multimode;
    if (bus) {
        patch.filter.model = model;
        patch.filter.mode = mode;
    } else if (slot >= 0 && slot < kSourceSlotCount) {
        SourceLayer& layer = patch.mix.engine[slot];
        layer.filter_model = model;
        layer.filter_mode = mode;
        layer.filter_enabled = true;
    }
    return type;
}

float FilterResponseHeight(int type, float cutoffPosition, float resonancePosition, float x)
{
    const float slope = type == kFilterTypeLadder ? 36.0f : 22.0f;
    const float e = x - cutoffPosition;
    // A falling step that passes 0.5 at the cutoff.
    const float low = 1.0f / (std::exp(slope * e) + 1.0f);
    const float width = (10.0f * resonancePosition + 8.0f) * e;
    const float peak = std::exp(-(width * width));
    float response = low;
    float lift = 0.25f * resonancePosition * peak;
    switch (type) {
    case kFilterTypeHighPass: response = 1.0f - low; break;
    case kFilterTypeBandPass: response = peak; break;
    case kFilterTypeNotch:
        response = 1.0f - peak;
        lift = 0.0f;
        break;
    default: break;
    }
    // For a low pass at its cutoff with zero resonance: 0.9 - 0.55 * 0.5 = 0.625.
    const float y = 0.9f - 0.55f * response - lift;
    return std::isnan(y) ? 0.97f : std::clamp(y, 0.03f, 0.97f);
}

} // namespace kestrune::dsp
