/*
 * Walks a Patch member by member and can flatten it into a byte image for comparison.
 * ForEachPatchField is the entry point: it hands scalars to the callable directly and passes
 * nested records and arrays to the Visit helpers, which use the same callable by reference, so
 * state it holds carries through the whole walk. FieldImage runs that walk with a callable that
 * copies a field's bytes to the field's own offset. The lists are written by hand, so a member
 * added to Patch or to a nested record takes part in filling and comparing only once it is named
 * here.
 */
#pragma once
#include "model/Patch.h"

#include <cstring>
#include <vector>

// Test helper: calls `f` on every scalar member of a Patch (floats, bools, integers,
// enumerations and each byte of the text buffers), so tests can fill a patch field by
// field without ever reading an invalid bool.
namespace kestrune::dsp::testing {

template <typename F>
void VisitEnvelope(EnvelopeParams& e, F& f)
{
    f(e.attack); f(e.decay); f(e.sustain); f(e.release);
    f(e.attack_curve); f(e.decay_curve); f(e.release_curve);
}

// N is deduced from the array itself, so the full extent is visited. For a text buffer that
// includes the bytes after the terminator: two buffers that read as the same string can still
// differ there.
template <typename T, std::size_t N, typename F>
void VisitEach(T (&values)[N], F& f)
{
    for (T& v : values)
        f(v);
}

template <typename F>
void VisitLayer(SourceLayer& l, F& f)
{
    f(l.vibrato_rate); f(l.vibrato_depth); f(l.enabled); f(l.level); f(l.drive); f(l.tone);
    VisitEnvelope(l.amp_env, f);
    VisitEnvelope(l.filter_env, f);
    f(l.filter_enabled); f(l.filter_model); f(l.filter_mode); f(l.filter_cutoff); f(l.filter_resonance);
    f(l.filter_amount); f(l.delay_send_enabled); f(l.reverb_send_enabled); f(l.delay_send); f(l.reverb_send);
}

template <typename F>
void VisitExpression(ExpressionProgram& x, F& f)
{
    // The whole instruction array is visited whatever x.count says, so entries past the count are
    // filled and compared as well.
    for (ExpressionInstruction& in : x.instructions) {
        f(in.op); f(in.value); f(in.argument); f(in.beats); f(in.value2);
    }
    f(x.count);
    VisitEach(x.text, f);
    f(x.valid); f(x.returns_shape); f(x.has_oscillator); f(x.has_loop); f(x.text_hash);
    f(x.preview_seconds); f(x.preview_beats);
}

template <typename F>
void VisitRhythmLane(RhythmLane& r, F& f)
{
    f(r.present); f(r.enabled); f(r.notes); f(r.random_locked); f(r.id); f(r.length); f(r.rate); f(r.octaves);
    f(r.pattern_direction); f(r.note_direction); f(r.level); f(r.gate); f(r.swing); f(r.smooth);
    for (RhythmStep& s : r.step) {
        f(s.enabled); f(s.value);
    }
    for (RhythmRoute& route : r.route) {
        f(route.enabled); f(route.destination); f(route.mode); f(route.depth);
    }
    f(r.smooth_division);
}

// The forwarding reference lets a caller pass a temporary lambda; inside, f is a named lvalue,
// which the F& parameters of the helpers can bind to. The callable must accept floats, bools,
// integers and enumerations alike, so a generic lambda fits.
template <typename F>
void ForEachPatchField(Patch& p, F&& f)
{
    f(p.architecture); f(p.quality); f(p.compat.voice_random_skips);
    f(p.fundamental_hz); f(p.gain); f(p.velocity_sensitivity);

    f(p.osc.sine); f(p.osc.saw); f(p.osc.square); f(p.osc.triangle); f(p.osc.noise); f(p.osc.pulse_width);
    f(p.osc.drift_cents);

    ClassicSection& c = p.classic;
    f(c.osc1Level); f(c.osc1Tune); f(c.osc1Fine); f(c.osc2Level); f(c.osc2Tune); f(c.osc2Fine);
    f(c.osc2PulseWidth); f(c.osc2_wave);

    PatchLocks& lock = p.lock;
    VisitEach(lock.panel, f); VisitEach(lock.control, f); VisitEach(lock.source, f); VisitEach(lock.filter, f);
    VisitEach(lock.shape, f); VisitEach(lock.mix, f);
    f(lock.space); f(lock.motion); f(lock.voice); f(lock.bus_filter); f(lock.mixer);

    f(p.filter.model); f(p.filter.mode); f(p.filter.cutoff); f(p.filter.resonance); f(p.filter.drive);
    f(p.filter.keytrack); f(p.filter.env);

    VisitEach(p.fm.output, f);
    for (FmOperator& op : p.fm.op) {
        f(op.ratio); f(op.level); f(op.feedback);
        VisitEnvelope(op.env, f);
    }
    VisitEach(p.fm.matrix, f);

    f(p.add.partials); f(p.add.slope); f(p.add.odd_even); f(p.add.stretch); f(p.add.shimmer);
    f(p.wavetable.table); f(p.wavetable.position); f(p.wavetable.pitch);
    f(p.hybrid.subtractive); f(p.hybrid.fm); f(p.hybrid.additive); f(p.hybrid.wavetable);
    for (SourceLayer& layer : p.mix.engine)
        VisitLayer(layer, f);
    f(p.unison.voices); f(p.unison.detune); f(p.unison.width); f(p.unison.phase); f(p.unison.center);

    EffectsParams& fx = p.fx;
    f(fx.saturation_enabled); f(fx.tone_enabled); f(fx.chorus_enabled); f(fx.delay_enabled); f(fx.reverb_enabled);
    f(fx.saturation); f(fx.tone); f(fx.chorus_mix); f(fx.chorus_rate); f(fx.chorus_depth); f(fx.delay_mix);
    f(fx.delay_time); f(fx.delay_feedback); f(fx.reverb_mix); f(fx.reverb_size); f(fx.reverb_decay);
    f(fx.reverb_damping); f(fx.reverb_width); f(fx.warmth); f(fx.trim); f(fx.resonance); f(fx.postTone);
    f(fx.stereoWidth); f(fx.brightness);

    for (RelativeMacro& m : p.macro) {
        f(m.present);
        VisitEach(m.name, f);
        f(m.amount);
        for (MacroTarget& t : m.target) {
            f(t.control); f(t.mode); f(t.depth);
        }
    }

    f(p.keyboard.enabled);
    // auto& keeps each label an array. Plain auto would decay it to a pointer, and VisitEach could
    // no longer deduce its length.
    for (auto& label : p.keyboard.labels)
        VisitEach(label, f);
    for (KeyboardChord& chord : p.keyboard.chords) {
        VisitEach(chord.notes, f);
        f(chord.count);
    }

    PerformanceSettings& perf = p.performance;
    f(perf.voice_mode); f(perf.voice_limit); f(perf.mode); f(perf.bars); f(perf.bpm); f(perf.gate); f(perf.swing);
    for (PerformanceStep& s : perf.step) {
        f(s.enabled); f(s.note); f(s.velocity);
    }
    f(perf.sequence_length); f(perf.sequence_rate); f(perf.sequence_root); f(perf.sequence_long_first);

    for (RhythmLane& lane : p.rhythm)
        VisitRhythmLane(lane, f);
    VisitEnvelope(p.env, f);
    for (LfoParams& lfo : p.mod.lfo) {
        f(lfo.rate); f(lfo.depth); f(lfo.phase); f(lfo.shape);
    }
    for (ModulationRoute& r : p.mod.route) {
        f(r.enabled); f(r.source); f(r.destination); f(r.mode); f(r.curve); f(r.cc); f(r.depth); f(r.bias);
        f(r.slew);
        VisitExpression(r.expression, f);
        f(r.slew_division); f(r.random_locked); f(r.bypassed);
    }
    for (EngineRoute& r : p.route.engine) {
        f(r.enabled); f(r.source); f(r.target); f(r.control); f(r.adapter); f(r.amount); f(r.bias); f(r.slew);
        f(r.slew_division);
    }
    VisitEach(p.tempo.control, f);
    f(p.release_stages.env);
    VisitEach(p.release_stages.source, f);
    f(p.release_stages.assigned);
}

// The bytes of every field at its offset, padding zero: two patches with equal fields
// give equal images whatever their padding holds.
inline std::vector<unsigned char> FieldImage(const Patch& patch)
{
    // The image is as long as Patch itself, so a test can find a record in it with offsetof.
    std::vector<unsigned char> image(sizeof(Patch), 0);
    const auto* base = reinterpret_cast<const unsigned char*>(&patch);
    // The walk takes a mutable Patch because other callers write through it. This callable only
    // reads, so casting away const changes nothing in the caller's patch.
    ForEachPatchField(const_cast<Patch&>(patch), [&](auto& field) {
        const auto* at = reinterpret_cast<const unsigned char*>(&field);
        // The distance from the start of the patch is the position in the image: a four-byte field
        // at offset 8 fills bytes 8 to 11. Copying raw bytes makes the comparison bitwise, so 0.0f
        // and -0.0f count as different, while two NaNs with the same bits count as equal.
        std::memcpy(image.data() + (at - base), at, sizeof field);
    });
    return image;
}

} // namespace kestrune::dsp::testing
