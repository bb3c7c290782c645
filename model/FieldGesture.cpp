/*
 * Turns a perceptual drag into bounded changes of several patch parameters. Four helpers each
 * handle one direction and its opposite through the sign of the amount, so a mirrored force calls
 * the same helper with the amount negated. Brightness and roughness choose their parameters by
 * architecture, while width and depth treat all architectures alike. The patch is sanitised after
 * the helper has run.
 */
#include "model/FieldGesture.h"

#include "model/Clamp.h"
#include "model/SanitizePatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrune::dsp {
namespace {

constexpr const char* kLabels[kPerceptualForceCount] = {"BRIGHT", "WILD",  "WIDE",    "DEEP",
                                                        "DARK",   "CLEAN", "FOCUSED", "DRY"};

// x += d, limited to lo..hi.
void Push(float& x, float d, float lo, float hi) { x = std::clamp(x + d, lo, hi); }

// x scaled by 2^octaves, limited to lo..hi.
void Scale(float& x, float octaves, float lo, float hi) { x = std::clamp(x * std::exp2(octaves), lo, hi); }

void Brighten(Patch& p, float v)
{
    switch (p.architecture) {
    case Architecture::Fm:
        Push(p.fm.matrix[1], 2.0f * v, 0.0f, 20.0f);
        Push(p.fm.op[1].level, 0.35f * v, 0.0f, 2.0f);
        break;
    case Architecture::Additive: {
        // Signed arithmetic lets the sum go below zero before the limit: 4 partials with v = -1
        // give -10, stored as 1.
        const auto partials = static_cast<std::int64_t>(p.add.partials) + std::lround(14.0f * v);
        p.add.partials = static_cast<std::uint32_t>(std::clamp<std::int64_t>(partials, 1, 48));
        // The sign is reversed: a brighter step lowers the slope.
        Push(p.add.slope, -0.55f * v, 0.05f, 6.0f);
        break;
    }
    // A full step is 2.5 octaves, taking 1000 to about 5657.
    default: Scale(p.filter.cutoff, 2.5f * v, 20.0f, 24000.0f); break;
    }
}

void Roughen(Patch& p, float v)
{
    switch (p.architecture) {
    case Architecture::Fm:
        Push(p.fm.matrix[1], 3.2f * v, 0.0f, 20.0f);
        Push(p.fm.matrix[6], 1.8f * v, 0.0f, 20.0f);
        Push(p.fm.op[2].feedback, 1.2f * v, 0.0f, 6.0f);
        break;
    case Architecture::Additive:
        Push(p.add.stretch, 1.4f * v, -0.95f, 4.0f);
        Push(p.add.shimmer, 0.55f * v, 0.0f, 1.0f);
        break;
    default:
        Push(p.filter.drive, 0.38f * v, 0.0f, 1.0f);
        Push(p.osc.drift_cents, 7.0f * v, 0.0f, 20.0f);
        break;
    }
}

void Widen(Patch& p, float v)
{
    Push(p.unison.width, 0.45f * v, 0.0f, 1.0f);
    Push(p.unison.detune, 8.0f * v, 0.0f, 80.0f);
    // This works one way only: a negative step narrows width and detune but keeps the voices.
    if (v > 0.0f && p.unison.voices < 3)
        p.unison.voices = 3; // spread needs voices to spread
}

void Deepen(Patch& p, float v)
{
    Push(p.fx.reverb_mix, 0.42f * v, 0.0f, 1.0f);
    Scale(p.fx.reverb_decay, 1.2f * v, 0.1f, 30.0f);
    Push(p.fx.delay_mix, 0.12f * v, 0.0f, 1.0f);
}

} // namespace

const char* PerceptualForceLabel(PerceptualForce force)
{
    const auto index = static_cast<int>(force);
    return index < kPerceptualForceCount ? kLabels[index] : "";
}

void ApplyFieldGesture(Patch& patch, PerceptualForce force, float amount)
{
    // Limited before negation, so mirrored forces stay within -1..1 too.
    const float v = PlainClamp(amount, -1.0f, 1.0f, 0.0f);
    switch (force) {
    case PerceptualForce::Bright: Brighten(patch, v); break;
    case PerceptualForce::Wild: Roughen(patch, v); break;
    case PerceptualForce::Wide: Widen(patch, v); break;
    case PerceptualForce::Deep: Deepen(patch, v); break;
    case PerceptualForce::Dark: Brighten(patch, -v); break;
    case PerceptualForce::Focused: Widen(patch, -v); break;
    case PerceptualForce::Dry: Deepen(patch, -v); break;
    case PerceptualForce::Clean:
        // The nested call sanitises the patch itself, hence the early return below. With v = 1 the
        // default saturation of 0.03 then drops to 0.
        ApplyFieldGesture(patch, PerceptualForce::Wild, -v);
        Push(patch.fx.saturation, -0.25f * v, 0.0f, 1.0f); // already in range: left unsanitised
        return;
    default: break;
    }
    SanitizePatch(patch);
}

} // namespace kestrune::dsp
