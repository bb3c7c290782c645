/*
 * Blends two complete patches into one. MorphPatches pins the position to 0..1, returns an
 * untouched end at 0 or 1, and otherwise copies the nearer patch and lets the Blend helpers
 * overwrite its continuous fields. The helpers read the two inputs and write to the copy, so a
 * field they skip keeps the nearer side's value and changes over at 0.5. They write separate parts
 * of the patch and may run in a different order, but the copy must come first and SanitizePatch
 * last.
 */
#include "model/Morph.h"

#include "model/EnvelopeRules.h"
#include "model/SanitizePatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrune::dsp {
namespace {

float Linear(float a, float b, float x) { return a + (b - a) * x; }

// Log-scale blend; values below the floor count as the floor.
float Logarithmic(float a, float b, float x, float floor)
{
    // The floor keeps zero and negative values away from the logarithm. It also shapes the blend:
    // 0 and 1 with a floor of 0.01 give 0.1 at 0.5, and near the side that holds 0 the result
    // approaches 0.01, not 0.
    const float la = std::log(a < floor ? floor : a);
    const float lb = std::log(b < floor ? floor : b);
    // Equal steps of x multiply by equal factors, so 1 and 4 meet at 2 halfway, where a linear
    // blend would give 2.5.
    return std::exp(la + (lb - la) * x);
}

// The float blend rounded half away from zero, kept within what the field can hold.
std::uint32_t Rounded(std::uint32_t a, std::uint32_t b, float x)
{
    // The counts are blended as floats, so 1 and 4 at 0.5 give 2.5 and round to 3.
    const float r = std::round(Linear(static_cast<float>(a), static_cast<float>(b), x));
    // Written as a negated test so that a result that is not a number also becomes 0; casting it
    // to an integer would be undefined.
    if (!(r > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32. Casting a larger one to the field's type would
    // be undefined, so the limit is tested before the cast.
    return r >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(r);
}

// Rates and cutoff take the log blend because they are heard as ratios; the other numbers are
// linear. The enabled flag is not written here and stays as out already has it.
void BlendLayer(SourceLayer& out, const SourceLayer& a, const SourceLayer& b, float x)
{
    out.vibrato_rate = Logarithmic(a.vibrato_rate, b.vibrato_rate, x, 0.01f);
    out.vibrato_depth = Linear(a.vibrato_depth, b.vibrato_depth, x);
    out.level = Linear(a.level, b.level, x);
    out.drive = Linear(a.drive, b.drive, x);
    out.tone = Linear(a.tone, b.tone, x);
    out.amp_env = MorphEnvelope(a.amp_env, b.amp_env, x);
    out.filter_env = MorphEnvelope(a.filter_env, b.filter_env, x);
    out.filter_cutoff = Logarithmic(a.filter_cutoff, b.filter_cutoff, x, 20.0f);
    out.filter_resonance = Linear(a.filter_resonance, b.filter_resonance, x);
    out.filter_amount = Linear(a.filter_amount, b.filter_amount, x);
    out.delay_send = Linear(a.delay_send, b.delay_send, x);
    out.reverb_send = Linear(a.reverb_send, b.reverb_send, x);
}

// The chorus, delay and reverb switches are not blended, so an effect that is on at one side only
// starts or stops at 0.5, at the mix the blend has reached there.
void BlendEffects(EffectsParams& out, const EffectsParams& a, const EffectsParams& b, float x)
{
    out.saturation = Linear(a.saturation, b.saturation, x);
    out.tone = Linear(a.tone, b.tone, x);
    out.chorus_mix = Linear(a.chorus_mix, b.chorus_mix, x);
    out.chorus_rate = Logarithmic(a.chorus_rate, b.chorus_rate, x, 0.01f);
    out.chorus_depth = Linear(a.chorus_depth, b.chorus_depth, x);
    out.delay_mix = Linear(a.delay_mix, b.delay_mix, x);
    out.delay_time = Logarithmic(a.delay_time, b.delay_time, x, 0.001f);
    out.delay_feedback = Linear(a.delay_feedback, b.delay_feedback, x);
    out.reverb_mix = Linear(a.reverb_mix, b.reverb_mix, x);
    out.reverb_size = Linear(a.reverb_size, b.reverb_size, x);
    out.reverb_decay = Logarithmic(a.reverb_decay, b.reverb_decay, x, 0.05f);
    out.reverb_damping = Linear(a.reverb_damping, b.reverb_damping, x);
    out.reverb_width = Linear(a.reverb_width, b.reverb_width, x);
    out.warmth = Linear(a.warmth, b.warmth, x);
    out.trim = Linear(a.trim, b.trim, x);
    out.resonance = Linear(a.resonance, b.resonance, x);
    out.postTone = Linear(a.postTone, b.postTone, x);
    out.stereoWidth = Linear(a.stereoWidth, b.stereoWidth, x);
    out.brightness = Logarithmic(a.brightness, b.brightness, x, 20.0f);
}

// The values of the sound's own sections; every discrete field stays as on the nearer side.
void BlendSections(Patch& out, const Patch& a, const Patch& b, float x)
{
    // On the log scale, 110 and 440 Hz meet at 220 Hz halfway, one octave from either side.
    out.fundamental_hz = Logarithmic(a.fundamental_hz, b.fundamental_hz, x, 1.0f);
    out.gain = Linear(a.gain, b.gain, x);
    out.velocity_sensitivity = Linear(a.velocity_sensitivity, b.velocity_sensitivity, x);

    out.osc.sine = Linear(a.osc.sine, b.osc.sine, x);
    out.osc.saw = Linear(a.osc.saw, b.osc.saw, x);
    out.osc.square = Linear(a.osc.square, b.osc.square, x);
    out.osc.triangle = Linear(a.osc.triangle, b.osc.triangle, x);
    out.osc.noise = Linear(a.osc.noise, b.osc.noise, x);
    out.osc.pulse_width = Linear(a.osc.pulse_width, b.osc.pulse_width, x);
    out.osc.drift_cents = Linear(a.osc.drift_cents, b.osc.drift_cents, x);

    out.classic.osc1Level = Linear(a.classic.osc1Level, b.classic.osc1Level, x);
    out.classic.osc1Tune = Linear(a.classic.osc1Tune, b.classic.osc1Tune, x);
    out.classic.osc1Fine = Linear(a.classic.osc1Fine, b.classic.osc1Fine, x);
    out.classic.osc2Level = Linear(a.classic.osc2Level, b.classic.osc2Level, x);
    out.classic.osc2Tune = Linear(a.classic.osc2Tune, b.classic.osc2Tune, x);
    out.classic.osc2Fine = Linear(a.classic.osc2Fine, b.classic.osc2Fine, x);
    out.classic.osc2PulseWidth = Linear(a.classic.osc2PulseWidth, b.classic.osc2PulseWidth, x);

    out.filter.cutoff = Logarithmic(a.filter.cutoff, b.filter.cutoff, x, 10.0f);
    out.filter.resonance = Linear(a.filter.resonance, b.filter.resonance, x);
    out.filter.drive = Linear(a.filter.drive, b.filter.drive, x);
    out.filter.keytrack = Linear(a.filter.keytrack, b.filter.keytrack, x);
    out.filter.env = Linear(a.filter.env, b.filter.env, x);

    for (int k = 0; k < kFmOperatorCount; ++k) {
        const FmOperator& oa = a.fm.op[k];
        const FmOperator& ob = b.fm.op[k];
        FmOperator& o = out.fm.op[k];
        o.ratio = Logarithmic(oa.ratio, ob.ratio, x, 0.001f);
        o.level = Linear(oa.level, ob.level, x);
        o.feedback = Linear(oa.feedback, ob.feedback, x);
        o.env = MorphEnvelope(oa.env, ob.env, x);
    }
    for (int n = 0; n < 16; ++n)
        out.fm.matrix[n] = Linear(a.fm.matrix[n], b.fm.matrix[n], x);

    out.add.partials = Rounded(a.add.partials, b.add.partials, x);
    out.add.slope = Linear(a.add.slope, b.add.slope, x);
    out.add.odd_even = Linear(a.add.odd_even, b.add.odd_even, x);
    out.add.stretch = Linear(a.add.stretch, b.add.stretch, x);
    out.add.shimmer = Linear(a.add.shimmer, b.add.shimmer, x);

    out.hybrid.subtractive = Linear(a.hybrid.subtractive, b.hybrid.subtractive, x);
    out.hybrid.fm = Linear(a.hybrid.fm, b.hybrid.fm, x);
    out.hybrid.additive = Linear(a.hybrid.additive, b.hybrid.additive, x);
    out.hybrid.wavetable = Linear(a.hybrid.wavetable, b.hybrid.wavetable, x);
    out.wavetable.position = Linear(a.wavetable.position, b.wavetable.position, x);
    out.wavetable.pitch = Linear(a.wavetable.pitch, b.wavetable.pitch, x);

    for (int s = 0; s < kSourceSlotCount; ++s)
        BlendLayer(out.mix.engine[s], a.mix.engine[s], b.mix.engine[s], x);

    out.unison.voices = Rounded(a.unison.voices, b.unison.voices, x);
    out.unison.detune = Linear(a.unison.detune, b.unison.detune, x);
    out.unison.width = Linear(a.unison.width, b.unison.width, x);
    out.unison.phase = Linear(a.unison.phase, b.unison.phase, x);
    out.unison.center = Linear(a.unison.center, b.unison.center, x);

    BlendEffects(out.fx, a.fx, b.fx, x);

    out.performance.bpm = Linear(a.performance.bpm, b.performance.bpm, x);
    out.performance.gate = Linear(a.performance.gate, b.performance.gate, x);
    out.performance.swing = Linear(a.performance.swing, b.performance.swing, x);

    for (int k = 0; k < kLfoCount; ++k) {
        const LfoParams& la = a.mod.lfo[k];
        const LfoParams& lb = b.mod.lfo[k];
        out.mod.lfo[k].rate = Logarithmic(la.rate, lb.rate, x, 0.001f);
        out.mod.lfo[k].depth = Linear(la.depth, lb.depth, x);
        out.mod.lfo[k].phase = Linear(la.phase, lb.phase, x);
    }
    out.env = MorphEnvelope(a.env, b.env, x);
}

// Lanes with the same id on both sides blend their amounts and step values.
void BlendRhythmLanes(Patch& out, const Patch& a, const Patch& b, float x)
{
    for (int n = 0; n < kRhythmLaneCount; ++n) {
        const RhythmLane& la = a.rhythm[n];
        const RhythmLane& lb = b.rhythm[n];
        // Lanes are matched by position and id. Where one is missing or the ids differ, the values
        // belong to unrelated lanes, so the whole lane stays as the nearer side has it.
        if (!la.present || !lb.present || la.id != lb.id)
            continue;
        RhythmLane& lane = out.rhythm[n];
        lane.level = Linear(la.level, lb.level, x);
        lane.gate = Linear(la.gate, lb.gate, x);
        lane.swing = Linear(la.swing, lb.swing, x);
        lane.smooth = Linear(la.smooth, lb.smooth, x);
        for (int s = 0; s < kRhythmStepCount; ++s)
            lane.step[s].value = Linear(la.step[s].value, lb.step[s].value, x);
        // A depth is tied to what it drives, so it blends where both sides agree on destination
        // and mode. Otherwise this lane route stays with the nearer side while the rest of the
        // lane still blends.
        for (int r = 0; r < kRhythmRouteCount; ++r)
            if (la.route[r].destination == lb.route[r].destination && la.route[r].mode == lb.route[r].mode)
                lane.route[r].depth = Linear(la.route[r].depth, lb.route[r].depth, x);
    }
}

bool SameExpressionText(const ExpressionProgram& a, const ExpressionProgram& b)
{
    // The bounded compare stops at the terminator or after kExpressionTextBytes, so bytes behind
    // the terminator do not count and text that fills the buffer is not read past its end.
    return std::strncmp(a.text, b.text, kExpressionTextBytes) == 0;
}

void BlendRoutes(Patch& out, const Patch& a, const Patch& b, float x)
{
    for (int r = 0; r < kModulationRouteCount; ++r) {
        const ModulationRoute& ra = a.mod.route[r];
        const ModulationRoute& rb = b.mod.route[r];
        // Routes are matched slot by slot and must agree in what they connect and how. Mixing the
        // depths of two unrelated routes would give a strength meant for neither, so such a pair
        // stays with the nearer side.
        if (!ra.enabled || !rb.enabled || ra.source != rb.source || ra.destination != rb.destination ||
            ra.mode != rb.mode || ra.curve != rb.curve || ra.cc != rb.cc ||
            !SameExpressionText(ra.expression, rb.expression))
            continue;
        // Differences in bypassed, random_locked and slew_division do not stop the blend; those
        // fields keep the nearer side's value.
        ModulationRoute& route = out.mod.route[r];
        route.depth = Linear(ra.depth, rb.depth, x);
        route.bias = Linear(ra.bias, rb.bias, x);
        route.slew = Linear(ra.slew, rb.slew, x);
    }
    for (int r = 0; r < kEngineRouteCount; ++r) {
        const EngineRoute& ra = a.route.engine[r];
        const EngineRoute& rb = b.route.engine[r];
        if (!ra.enabled || !rb.enabled || ra.source != rb.source || ra.target != rb.target ||
            ra.control != rb.control || ra.adapter != rb.adapter)
            continue;
        EngineRoute& route = out.route.engine[r];
        route.amount = Linear(ra.amount, rb.amount, x);
        route.bias = Linear(ra.bias, rb.bias, x);
        route.slew = Linear(ra.slew, rb.slew, x);
    }
}

void BlendMacros(Patch& out, const Patch& a, const Patch& b, float x)
{
    for (int m = 0; m < kMacroCount; ++m) {
        RelativeMacro& macro = out.macro[m];
        macro.amount = Linear(a.macro[m].amount, b.macro[m].amount, x);
        for (int t = 0; t < kMacroTargetCount; ++t) {
            const MacroTarget& ta = a.macro[m].target[t];
            const MacroTarget& tb = b.macro[m].target[t];
            // Targets are paired by position, so the same two controls listed in another order do
            // not match and keep the nearer side's depths. The macro's amount blends even then.
            if (ta.control == tb.control && ta.mode == tb.mode)
                macro.target[t].depth = Linear(ta.depth, tb.depth, x);
        }
    }
}

} // namespace

// Attacks of 0 and 1 s at 0.5 give 0.01 s, because the floor stands in for the 0. Fields not
// assigned here keep the defaults of a new EnvelopeParams and do not come from a or b.
EnvelopeParams MorphEnvelope(const EnvelopeParams& a, const EnvelopeParams& b, float x)
{
    constexpr float kTimeFloor = 0.0001f;
    EnvelopeParams e;
    e.attack = Logarithmic(a.attack, b.attack, x, kTimeFloor);
    e.decay = Logarithmic(a.decay, b.decay, x, kTimeFloor);
    e.sustain = Linear(a.sustain, b.sustain, x);
    e.release = Logarithmic(a.release, b.release, x, kTimeFloor);
    e.attack_curve = Linear(a.attack_curve, b.attack_curve, x);
    e.decay_curve = Linear(a.decay_curve, b.decay_curve, x);
    e.release_curve = Linear(a.release_curve, b.release_curve, x);
    return e;
}

Patch MorphPatches(const Patch& a, const Patch& b, float x)
{
    // Infinity is not finite either, so it becomes 0 and not 1; testing x > 1 first would change
    // that.
    if (!std::isfinite(x) || x < 0.0f)
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    // Returned before anything is touched, because the log blend's floors and rounding, the
    // release stages and SanitizePatch could each alter a value.
    if (x == 0.0f)
        return a;
    if (x == 1.0f)
        return b;

    // At exactly 0.5 the copy is taken from b, so that is where the discrete fields change over.
    Patch out = x < 0.5f ? a : b;
    EnsureReleaseStages(out);
    BlendSections(out, a, b, x);
    BlendRhythmLanes(out, a, b, x);
    BlendRoutes(out, a, b, x);
    BlendMacros(out, a, b, x);
    SanitizePatch(out);
    return out;
}

} // namespace kestrune::dsp
