/*
 * Builds seven synthesizer patches, most of them slow-swelling pads, and appends them to the
 * caller's list of bank sounds. Each patch function starts from HybridPatch with four engine
 * levels, overwrites the fields that shape its sound, adds the tone and space macros and returns
 * the patch by value. A field that a function doesn't set keeps what HybridPatch gave it. The
 * functions share no state, so one sound can be changed without touching the others; AddPadSounds
 * at the end wraps each patch in a named document.
 */
#include "tools/factory_bank/BankSound.h"
#include "tools/factory_bank/BankVoicing.h"

#include "io/FactoryPatchBuilding.h"

namespace kestrune::io::bank {
namespace {

// A choir of odd-leaning partials and the vocal table; slow LFOs move the vowel and the
// shimmer so the chord breathes.
dsp::Patch HolyMotion()
{
    // The four arguments are the levels of the classic, FM, additive and wavetable engines, in
    // that order. The 0 in second place silences FM, which is why no operator is set up here.
    dsp::Patch p = HybridPatch(0.2f, 0.0f, 0.6f, 0.5f);
    p.gain = 0.19f;
    p.osc = {0.2f, 0.6f, 0.0f, 0.0f, 0.0f, 0.5f, 1.5f};
    p.filter.cutoff = 1800.0f;
    p.filter.env = 0.1f;
    p.add = {32, 1.5f, -0.3f, 0.0f, 0.5f};
    p.wavetable.table = table::kVocal;
    p.wavetable.position = 0.5f;
    p.unison = {3, 7.0f, 1.0f, 0.5f, 1.0f};
    p.env = FactoryEnvelope(1.1f, 2.5f, 0.85f, 3.5f);
    // lfo[0] is the source named Lfo1 and lfo[1] is Lfo2, so 0.23 moves the shimmer and 0.11 the
    // vowel. The rates are not quite 2:1, so the two movements slip against each other instead of
    // locking. Each route below needs a slot of its own.
    p.mod.lfo[0].rate = 0.23f;
    p.mod.lfo[1].rate = 0.11f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo2, control::kWavetablePosition, 0.3f);
    SetModulationRoute(p, 1, dsp::ModSourceKind::Lfo1, control::kShimmer, 0.25f);
    p.fx.chorus_mix = 0.2f;
    p.fx.reverb_mix = 0.45f;
    p.fx.reverb_size = 0.85f;
    p.fx.reverb_decay = 6.5f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// Seven detuned saws with an octave layer, wide chorus and a long room.
dsp::Patch Lush()
{
    dsp::Patch p = HybridPatch(1.0f, 0.0f, 0.25f, 0.3f);
    p.gain = 0.17f;
    p.osc = {0.2f, 0.9f, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    p.classic.osc2Level = 0.3f;
    // The tuning is in semitones, so 12 is one octave up. The small fine offset keeps the layer
    // from sitting exactly on the octave, which makes it beat slowly against the main saws.
    p.classic.osc2Tune = 12.0f;
    p.classic.osc2Fine = 4.0f;
    p.filter.cutoff = 3200.0f;
    p.filter.resonance = 0.12f;
    p.filter.env = 0.2f;
    p.filter.keytrack = 0.3f;
    p.add = {16, 1.3f, 0.05f, 0.0f, 0.2f};
    p.wavetable.position = 0.6f;
    p.unison = {7, 18.0f, 1.0f, 0.7f, 1.0f};
    p.env = FactoryEnvelope(0.35f, 1.8f, 0.85f, 2.6f);
    p.fx.chorus_mix = 0.35f;
    p.fx.chorus_rate = 0.35f;
    p.fx.chorus_depth = 6.0f;
    p.fx.reverb_mix = 0.35f;
    p.fx.reverb_decay = 5.0f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// A warm backing pad: saw and triangle with a sub octave under a low, soft filter.
dsp::Patch PadMyBack()
{
    // FM and wavetable are both at 0, so settings for either would not be heard until their level
    // here is raised.
    dsp::Patch p = HybridPatch(0.8f, 0.0f, 0.4f, 0.0f);
    p.gain = 0.19f;
    p.osc = {0.0f, 0.7f, 0.0f, 0.3f, 0.0f, 0.5f, 1.5f};
    p.classic.osc2Level = 0.3f;
    p.classic.osc2Tune = -12.0f;
    p.filter.cutoff = 1800.0f;
    p.filter.resonance = 0.1f;
    p.filter.env = 0.15f;
    p.filter.keytrack = 0.3f;
    p.add = {12, 1.7f, 0.05f, 0.0f, 0.1f};
    p.unison = {4, 10.0f, 0.8f, 0.5f, 1.0f};
    p.env = FactoryEnvelope(0.6f, 2.0f, 0.85f, 2.2f);
    p.fx.warmth = 0.25f;
    p.fx.chorus_mix = 0.25f;
    p.fx.reverb_mix = 0.28f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// Airy and high: shimmering partials over the glass table, a faint FM glint and a vast room.
dsp::Patch PadMyHeaven()
{
    dsp::Patch p = HybridPatch(0.25f, 0.15f, 0.7f, 0.45f);
    p.gain = 0.17f;
    p.osc = {0.3f, 0.6f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f};
    p.filter.cutoff = 6500.0f;
    p.filter.env = 0.0f;
    // The carrier has the same envelope as the whole voice further down. Change the two together,
    // or the FM layer will fade in and out apart from the other engines. The modulator's slower
    // attack, 2.0 against 1.4, brings the glint in after the note has begun to swell.
    p.fm.op[0].env = FactoryEnvelope(1.4f, 3.0f, 0.9f, 5.0f);
    p.fm.op[1] = FactoryOperator(4.0f, 0.2f, 0.0f, FactoryEnvelope(2.0f, 3.0f, 0.6f, 5.0f));
    p.fm.matrix[1] = 0.6f;
    p.add = {40, 1.2f, 0.1f, 0.003f, 0.55f};
    p.wavetable.table = table::kGlass;
    p.wavetable.position = 0.65f;
    p.unison = {5, 9.0f, 1.0f, 0.6f, 1.0f};
    p.env = FactoryEnvelope(1.4f, 3.0f, 0.9f, 5.0f);
    p.fx.chorus_mix = 0.2f;
    SetSyncedDelay(p, kDottedQuarter, 0.1f, 0.3f);
    p.fx.reverb_mix = 0.5f;
    p.fx.reverb_size = 0.92f;
    p.fx.reverb_decay = 8.0f;
    p.fx.reverb_damping = 0.3f;
    p.fx.reverb_width = 1.0f;
    // The first macro target is the shimmer, where the other six patches use the cutoff.
    AddToneAndSpaceMacros(p, {{control::kShimmer, 0.3f}, {control::kBrightness, 2.0f}});
    return p;
}

// Dark and menacing: detuned saws and a sub through a driven ladder that a slow LFO drags
// open, a growling inharmonic FM layer and metallic overtones.
dsp::Patch PadFromHell()
{
    dsp::Patch p = HybridPatch(0.9f, 0.45f, 0.0f, 0.3f);
    p.gain = 0.17f;
    p.osc = {0.0f, 0.8f, 0.4f, 0.0f, 0.0f, 0.2f, 3.0f};
    p.classic.osc2Level = 0.6f;
    p.classic.osc2Tune = -12.0f;
    p.classic.osc2Fine = -9.0f;
    p.filter.model = dsp::FilterModel::Ladder;
    p.filter.cutoff = 900.0f;
    p.filter.resonance = 0.55f;
    p.filter.drive = 0.5f;
    p.filter.env = 0.2f;
    p.fm.op[0].env = FactoryEnvelope(0.9f, 2.5f, 0.85f, 3.5f);
    // The ratio 1.414 is what makes this layer inharmonic. With a carrier at 100 Hz the first
    // sidebands fall at 241.4 Hz and, reflected, at 41.4 Hz, neither a multiple of the note. A
    // whole-number ratio would put them back in tune and lose the growl.
    p.fm.op[1] = FactoryOperator(1.414f, 0.8f, 0.5f, FactoryEnvelope(1.5f, 3.0f, 0.7f, 3.5f));
    p.fm.matrix[1] = 2.8f;
    p.wavetable.table = table::kMetallic;
    p.wavetable.position = 0.4f;
    p.unison = {5, 25.0f, 0.9f, 0.6f, 1.0f};
    p.env = FactoryEnvelope(0.9f, 2.5f, 0.85f, 3.5f);
    // This rate belongs to Lfo2, the source of the cutoff route on the next line; setting lfo[0]
    // instead would leave the sweep at its default speed.
    p.mod.lfo[1].rate = 0.07f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo2, control::kCutoff, 0.18f);
    p.fx.saturation = 0.25f;
    p.fx.warmth = 0.3f;
    p.fx.reverb_mix = 0.35f;
    p.fx.reverb_decay = 6.0f;
    p.fx.reverb_damping = 0.7f;
    p.fx.brightness = 7000.0f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 1.5f}});
    return p;
}

// All four sources at once: saws, a slowly rising FM colour, a shimmering additive body and
// the vocal table drifting under an LFO.
dsp::Patch SignaturePad()
{
    dsp::Patch p = HybridPatch(0.55f, 0.25f, 0.45f, 0.45f);
    p.gain = 0.17f;
    p.osc = {0.1f, 0.8f, 0.0f, 0.0f, 0.0f, 0.5f, 1.5f};
    p.filter.cutoff = 2800.0f;
    p.filter.resonance = 0.15f;
    p.filter.env = 0.25f;
    p.fm.op[0].env = FactoryEnvelope(0.7f, 2.2f, 0.85f, 3.0f);
    // With a 2:1 ratio the sidebands of a 100 Hz carrier land on 100, 300 and 500 Hz, so the
    // colour stays in tune. The attack of 1.2 against the carrier's 0.7 lets it rise after the
    // body of the sound.
    p.fm.op[1] = FactoryOperator(2.0f, 0.4f, 0.0f, FactoryEnvelope(1.2f, 2.0f, 0.6f, 2.5f));
    p.fm.matrix[1] = 1.4f;
    p.add = {28, 1.5f, 0.05f, 0.0f, 0.35f};
    p.wavetable.table = table::kVocal;
    p.wavetable.position = 0.4f;
    p.unison = {4, 12.0f, 0.9f, 0.5f, 1.0f};
    p.env = FactoryEnvelope(0.7f, 2.2f, 0.85f, 3.0f);
    p.mod.lfo[1].rate = 0.15f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo2, control::kWavetablePosition, 0.2f);
    p.fx.chorus_mix = 0.25f;
    SetSyncedDelay(p, kDottedEighth, 0.1f, 0.3f);
    p.fx.reverb_mix = 0.38f;
    p.fx.reverb_decay = 5.5f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// Eight saws per oscillator, widely detuned, with an octave above: the big supersaw.
dsp::Patch SoManySaw()
{
    dsp::Patch p = HybridPatch(1.0f, 0.0f, 0.0f, 0.25f);
    p.gain = 0.15f;
    p.osc = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    p.classic.osc2Level = 0.35f;
    p.classic.osc2Tune = 12.0f;
    p.classic.osc2Fine = -7.0f;
    p.filter.cutoff = 7500.0f;
    p.filter.resonance = 0.1f;
    p.filter.env = 0.15f;
    p.filter.keytrack = 0.3f;
    p.wavetable.position = 1.0f;
    // Eight voices on each of two oscillators stack up to 16 layers for one note, and this patch
    // has the lowest gain of the seven. Check the level again when changing the voice count or
    // osc2Level.
    p.unison = {8, 28.0f, 1.0f, 0.9f, 0.8f};
    p.env = FactoryEnvelope(0.01f, 1.0f, 0.85f, 0.8f);
    p.fx.chorus_mix = 0.3f;
    p.fx.reverb_mix = 0.25f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

} // namespace

// Appends without clearing or looking for duplicates, so a second call on the same list adds all
// seven again. In each entry the first string is the document's name plus "_kestrune", with the
// same mix of upper and lower case; rename both together.
void AddPadSounds(std::vector<BankSound>& sounds)
{
    sounds.push_back({"holymotion_kestrune", BankDocument("holymotion", HolyMotion())});
    sounds.push_back({"lush_kestrune", BankDocument("lush", Lush())});
    sounds.push_back({"pad_my_back_kestrune", BankDocument("pad_my_back", PadMyBack())});
    sounds.push_back({"pad_my_heaven_kestrune", BankDocument("pad_my_heaven", PadMyHeaven())});
    sounds.push_back({"PadFromHell_kestrune", BankDocument("PadFromHell", PadFromHell())});
    sounds.push_back({"signature_pad_kestrune", BankDocument("signature_pad", SignaturePad())});
    sounds.push_back({"SoManySaw_kestrune", BankDocument("SoManySaw", SoManySaw())});
}

} // namespace kestrune::io::bank
