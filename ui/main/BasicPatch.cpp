/*
 * Builds the starting patch by filling a value-initialized Patch field by field. The engine slots
 * first get one common set of values, then slot 0 receives its own filter settings and the release
 * flags are set per slot. Fields not named here keep what value initialization gives them.
 */
#include "ui/main/BasicPatch.h"

#include <iterator>

namespace kestrune::desktop {

dsp::Patch MakeBasicPatch()
{
    dsp::Patch p{};
    p.architecture = dsp::Architecture::Subtractive;
    // The decltype cast follows whatever type the field has, so only the stored number is written
    // here.
    p.quality = static_cast<decltype(p.quality)>(1);
    // The five levels add up to 1: 0.18 + 0.72 + 0.10 + 0 + 0.
    p.osc.sine = 0.18f;
    p.osc.saw = 0.72f;
    p.osc.square = 0.10f;
    p.osc.triangle = 0.0f;
    p.osc.noise = 0.0f;
    p.filter.model = static_cast<decltype(p.filter.model)>(1);
    p.filter.cutoff = 6800.0f;
    p.filter.resonance = 0.14f;
    p.filter.drive = 0.05f;
    p.filter.env = 0.32f;
    p.env = {0.0001f, 0.0001f, 1.0f, 0.0001f, 0.0f, 0.0f, 0.0f};
    p.release_stages.env = false;

    // Every slot, the unkeyed slot 3 too, takes the same values.
    for (auto& layer : p.mix.engine) {
        layer.enabled = true;
        layer.level = 1.0f;
        layer.drive = 0.0f;
        layer.tone = 0.0f;
        layer.amp_env = {0.006f, 0.22f, 0.72f, 0.34f, -0.38f, -0.52f, -0.48f};
        layer.filter_env = {0.002f, 0.24f, 0.05f, 0.22f, -0.45f, -0.45f, -0.45f};
        layer.filter_enabled = true;
        layer.filter_cutoff = 18000.0f;
        layer.filter_resonance = 0.06f;
        layer.filter_amount = 0.18f;
        layer.delay_send = 1.0f;
        layer.reverb_send = 1.0f;
    }
    // Has to follow the loop, which would otherwise put 18000 and 0.18 back.
    p.mix.engine[0].filter_cutoff = 15000.0f;
    p.mix.engine[0].filter_amount = 0.28f;
    const bool releases[] = {true, true, true, false, false}; // slots 0, 1, 2 and 4; slot 3 has none
    // Both sizes bound the loop, so a different number of source slots cannot index past either
    // array; a slot past the fifth would keep its initial value.
    for (size_t s = 0; s < std::size(p.release_stages.source) && s < std::size(releases); ++s)
        p.release_stages.source[s] = releases[s];
    p.release_stages.assigned = true;

    p.fx.saturation = 0.02f;
    p.fx.chorus_mix = 0.0f;
    p.fx.delay_mix = 0.0f;
    p.fx.reverb_mix = 0.0f;
    p.performance.voice_mode = static_cast<decltype(p.performance.voice_mode)>(0);
    p.performance.mode = static_cast<decltype(p.performance.mode)>(0);
    p.performance.bars = static_cast<decltype(p.performance.bars)>(1);
    p.performance.bpm = 120.0f;
    p.performance.gate = 0.72f;
    for (auto& route : p.mod.route)
        route.enabled = false;
    for (auto& route : p.route.engine)
        route.enabled = false;
    return p;
}

} // namespace kestrune::desktop
