#include "tools/factory_bank/BankSound.h"
#include "tools/factory_bank/BankVoicing.h"

#include "io/FactoryPatchBuilding.h"

namespace kestrune::io::bank {
namespace {

// Abrasive: beating saws an octave apart, a self-modulating FM growl and the folded table,
// all driven hard into a resonant filter and saturation.
dsp::Patch Harsh()
{
    dsp::Patch p = HybridPatch(0.9f, 0.45f, 0.0f, 0.35f);
    p.gain = 0.12f;
    p.osc = {0.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.25f, 4.0f};
    p.classic.osc2Level = 0.5f;
    p.classic.osc2Tune = 12.0f;
    p.classic.osc2Fine = 14.0f;
    p.filter.cutoff = 3800.0f;
    p.filter.resonance = 0.45f;
    p.filter.drive = 0.7f;
    p.filter.env = 0.4f;
    p.fm.op[0] = FactoryOperator(1.0f, 1.0f, 1.8f, FactoryEnvelope(0.003f, 0.4f, 0.8f, 0.25f));
    p.fm.op[1] = FactoryOperator(1.5f, 0.8f, 0.0f, FactoryEnvelope(0.003f, 0.6f, 0.7f, 0.25f));
    p.fm.matrix[1] = 3.5f;
    p.wavetable.table = table::kFolded;
    p.wavetable.position = 0.7f;
    p.unison = {3, 22.0f, 0.8f, 0.5f, 1.0f};
    p.env = FactoryEnvelope(0.003f, 0.4f, 0.8f, 0.25f);
    p.fx.saturation = 0.15f;
    p.fx.warmth = 0.2f;
    p.fx.brightness = 14000.0f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 1.5f}});
    return p;
}

// Sparkle: bell-like FM over the glass table and stretched, shimmering partials, the table
// moving under an LFO and everything trailing echoes into a long room.
dsp::Patch Magic()
{
    dsp::Patch p = HybridPatch(0.0f, 0.6f, 0.35f, 0.5f);
    p.gain = 0.19f;
    p.fm.op[0].env = FactoryEnvelope(0.005f, 2.2f, 0.35f, 2.4f);
    p.fm.op[1] = FactoryOperator(3.0f, 0.6f, 0.0f, FactoryEnvelope(0.001f, 1.2f, 0.2f, 1.5f));
    p.fm.op[2] = FactoryOperator(7.02f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.6f, 0.0f, 0.4f));
    p.fm.matrix[1] = 1.5f;
    p.fm.matrix[2] = 1.0f;
    p.add = {40, 1.1f, 0.0f, 0.02f, 0.7f};
    p.wavetable.table = table::kGlass;
    p.wavetable.position = 0.3f;
    p.env = FactoryEnvelope(0.005f, 2.2f, 0.35f, 2.4f);
    p.mod.lfo[0].rate = 0.4f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo1, control::kWavetablePosition, 0.25f);
    SetSyncedDelay(p, kDottedEighth, 0.3f, 0.45f);
    p.fx.reverb_mix = 0.4f;
    p.fx.reverb_decay = 5.5f;
    AddToneAndSpaceMacros(p, {{control::kFmTwoToOne, 0.05f}, {control::kBrightness, 2.0f}});
    return p;
}

// Never the same twice: the sync table sweeps, an inharmonic FM index and the resonant
// filter each follow their own slow LFO.
dsp::Patch Mutation()
{
    dsp::Patch p = HybridPatch(0.4f, 0.5f, 0.0f, 0.7f);
    p.gain = 0.19f;
    p.osc = {0.0f, 0.8f, 0.2f, 0.0f, 0.0f, 0.5f, 2.0f};
    p.filter.cutoff = 2400.0f;
    p.filter.resonance = 0.4f;
    p.filter.env = 0.2f;
    p.fm.op[0].env = FactoryEnvelope(0.01f, 0.8f, 0.8f, 0.8f);
    p.fm.op[1] = FactoryOperator(1.41f, 0.7f, 0.0f, FactoryEnvelope(0.01f, 1.0f, 0.7f, 0.8f));
    p.fm.matrix[1] = 2.0f;
    p.wavetable.table = table::kSync;
    p.wavetable.position = 0.3f;
    p.env = FactoryEnvelope(0.01f, 0.8f, 0.8f, 0.8f);
    p.mod.lfo[0] = {0.3f, 1.0f, 0.0f, dsp::LfoShape::Triangle};
    p.mod.lfo[1] = {0.13f, 1.0f, 0.25f, dsp::LfoShape::Sine};
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo1, control::kWavetablePosition, 0.45f);
    SetModulationRoute(p, 1, dsp::ModSourceKind::Lfo2, control::kFmTwoToOne, 0.2f);
    SetModulationRoute(p, 2, dsp::ModSourceKind::Lfo2, control::kCutoff, 0.2f);
    p.fx.saturation = 0.1f;
    SetSyncedDelay(p, kDottedEighth, 0.15f, 0.35f);
    p.fx.reverb_mix = 0.2f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// A mono saw bass: two saws an octave apart through a driven ladder with a quick contour,
// a pure additive sub under them, dry.
dsp::Patch SawyBass()
{
    dsp::Patch p = HybridPatch(1.0f, 0.0f, 0.2f, 0.0f);
    p.gain = 0.24f;
    p.osc = {0.3f, 0.9f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f};
    p.classic.osc2Level = 0.45f;
    p.classic.osc2Tune = -12.0f;
    p.classic.osc2Fine = 6.0f;
    p.filter.model = dsp::FilterModel::Ladder;
    p.filter.cutoff = 650.0f;
    p.filter.resonance = 0.3f;
    p.filter.drive = 0.35f;
    p.filter.env = 0.55f;
    p.filter.keytrack = 0.3f;
    p.add = {6, 2.0f, 0.0f, 0.0f, 0.0f};
    p.unison = {2, 6.0f, 0.3f, 0.35f, 1.0f};
    p.env = FactoryEnvelope(0.002f, 0.35f, 0.75f, 0.14f);
    p.performance.voice_mode = dsp::VoiceMode::Monophonic;
    p.fx.saturation = 0.1f;
    p.fx.warmth = 0.25f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

} // namespace

void AddTextureSounds(std::vector<BankSound>& sounds)
{
    sounds.push_back({"harsh_kestrune", BankDocument("harsh", Harsh())});
    sounds.push_back({"Magic_kestrune", BankDocument("Magic", Magic())});
    sounds.push_back({"MUTATION_kestrune", BankDocument("MUTATION", Mutation())});
    sounds.push_back({"sawy_bass_kestrune", BankDocument("sawy_bass", SawyBass())});
}

} // namespace kestrune::io::bank
