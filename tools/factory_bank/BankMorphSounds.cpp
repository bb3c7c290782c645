#include "tools/factory_bank/BankSound.h"
#include "tools/factory_bank/BankVoicing.h"

#include "io/FactoryLibrary.h"
#include "io/FactoryPatchBuilding.h"

namespace kestrune::io::bank {
namespace {

// Otherworldly: the vocal table drifting, stretched shimmering partials, a wide saw stack and
// a faint detuned FM glint in a large room.
dsp::Patch Unreal()
{
    dsp::Patch p = HybridPatch(0.3f, 0.2f, 0.5f, 0.6f);
    p.gain = 0.18f;
    p.osc = {0.1f, 0.8f, 0.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    p.filter.cutoff = 3400.0f;
    p.filter.resonance = 0.15f;
    p.filter.env = 0.2f;
    p.fm.op[0].env = FactoryEnvelope(0.5f, 2.2f, 0.85f, 3.8f);
    p.fm.op[1] = FactoryOperator(3.01f, 0.3f, 0.0f, FactoryEnvelope(0.8f, 2.5f, 0.6f, 3.8f));
    p.fm.matrix[1] = 1.0f;
    p.add = {36, 1.4f, 0.0f, 0.015f, 0.5f};
    p.wavetable.table = table::kVocal;
    p.wavetable.position = 0.55f;
    p.unison = {5, 14.0f, 1.0f, 0.6f, 1.0f};
    p.env = FactoryEnvelope(0.5f, 2.2f, 0.85f, 3.8f);
    p.mod.lfo[1].rate = 0.09f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo2, control::kWavetablePosition, 0.25f);
    p.fx.chorus_mix = 0.3f;
    SetSyncedDelay(p, kDottedEighth, 0.12f, 0.35f);
    p.fx.reverb_mix = 0.45f;
    p.fx.reverb_size = 0.9f;
    p.fx.reverb_decay = 6.5f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// The plainer side of "unreal": no FM, the table nearer its start and a smaller room.
dsp::Patch UnrealPlain()
{
    dsp::Patch p = Unreal();
    p.hybrid.fm = 0.0f;
    p.wavetable.position = 0.2f;
    p.add.shimmer = 0.3f;
    p.fx.reverb_mix = 0.3f;
    p.fx.reverb_decay = 4.5f;
    return p;
}

// Where "Morphed-unreal" starts: the same sources, played at once instead of fading in,
// darker and closer, with the saw stack in front.
dsp::Patch MorphedUnrealStart()
{
    dsp::Patch p = Unreal();
    p.hybrid = {0.45f, 0.2f, 0.3f, 0.5f};
    p.gain = 0.2f;
    p.filter.cutoff = 2600.0f;
    p.filter.resonance = 0.2f;
    p.filter.env = 0.35f;
    p.filter.keytrack = 0.4f;
    p.fm.op[0].env = FactoryEnvelope(0.03f, 1.2f, 0.75f, 1.6f);
    p.fm.op[1] = FactoryOperator(2.0f, 0.4f, 0.0f, FactoryEnvelope(0.01f, 1.0f, 0.5f, 1.4f));
    p.fm.matrix[1] = 1.2f;
    p.add = {24, 1.4f, 0.0f, 0.0f, 0.2f};
    p.wavetable.position = 0.3f;
    p.unison = {3, 10.0f, 0.9f, 0.5f, 1.0f};
    p.env = FactoryEnvelope(0.03f, 1.2f, 0.75f, 1.6f);
    p.mod.route[0].depth = 0.15f;
    p.fx.chorus_mix = 0.25f;
    p.fx.reverb_mix = 0.3f;
    p.fx.reverb_decay = 4.2f;
    return p;
}

// Glass and FM instead of the voice: the other face of "unreal".
dsp::Patch UnrealGlass()
{
    dsp::Patch p = HybridPatch(0.0f, 0.5f, 0.4f, 0.55f);
    p.gain = 0.18f;
    p.fm.op[0].env = FactoryEnvelope(0.4f, 2.5f, 0.8f, 4.0f);
    p.fm.op[1] = FactoryOperator(2.5f, 0.5f, 0.0f, FactoryEnvelope(0.6f, 2.5f, 0.6f, 4.0f));
    p.fm.op[2] = FactoryOperator(7.5f, 0.15f, 0.0f, FactoryEnvelope(0.9f, 3.0f, 0.4f, 4.0f));
    p.fm.matrix[1] = 1.4f;
    p.fm.matrix[2] = 0.6f;
    p.add = {30, 1.3f, 0.0f, 0.03f, 0.6f};
    p.wavetable.table = table::kGlass;
    p.wavetable.position = 0.5f;
    p.env = FactoryEnvelope(0.4f, 2.5f, 0.8f, 4.0f);
    p.mod.lfo[0].rate = 0.18f;
    SetModulationRoute(p, 0, dsp::ModSourceKind::Lfo1, control::kWavetablePosition, 0.2f);
    p.fx.chorus_mix = 0.25f;
    SetSyncedDelay(p, kDottedQuarter, 0.18f, 0.35f);
    p.fx.reverb_mix = 0.45f;
    p.fx.reverb_decay = 7.0f;
    AddToneAndSpaceMacros(p, {{control::kFmTwoToOne, 0.05f}, {control::kBrightness, 2.0f}});
    return p;
}

// The darker side of "unreal_2": the vocal table, less FM and a closer room.
dsp::Patch UnrealGlassDark()
{
    dsp::Patch p = UnrealGlass();
    p.hybrid.fm = 0.3f;
    p.fm.matrix[1] = 0.9f;
    p.wavetable.table = table::kVocal;
    p.wavetable.position = 0.3f;
    p.fx.reverb_mix = 0.3f;
    p.fx.brightness = 6000.0f;
    return p;
}

// A beautiful FM pluck: 2:1 and 5:1 modulators over a sine carrier and a second carrier an
// octave up, a little detuned, ringing into a dotted-eighth echo.
dsp::Patch FmBeauty()
{
    dsp::Patch p = MakeFmBasePatch();
    p.gain = 0.2f;
    p.fm.output[3] = true;
    p.fm.op[0] = FactoryOperator(1.0f, 1.0f, 0.0f, FactoryEnvelope(0.001f, 1.6f, 0.0f, 0.9f));
    p.fm.op[1] = FactoryOperator(2.0f, 0.7f, 0.0f, FactoryEnvelope(0.001f, 0.5f, 0.05f, 0.4f));
    p.fm.op[2] = FactoryOperator(5.0f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.3f, 0.0f, 0.2f));
    p.fm.op[3] = FactoryOperator(2.001f, 0.35f, 0.0f, FactoryEnvelope(0.001f, 1.1f, 0.0f, 0.8f));
    p.fm.matrix[1] = 3.0f;
    p.fm.matrix[2] = 1.6f;
    p.env = FactoryEnvelope(0.001f, 1.8f, 0.0f, 0.9f);
    p.fx.chorus_mix = 0.1f;
    SetSyncedDelay(p, kDottedEighth, 0.22f, 0.35f);
    p.fx.reverb_mix = 0.25f;
    p.fx.reverb_decay = 3.6f;
    AddToneAndSpaceMacros(p, {{control::kFmTwoToOne, 0.06f}, {control::kBrightness, 2.0f}});
    return p;
}

// The softer side of "FM_Beauty": one modulator, gentler, ringing longer and dry.
dsp::Patch FmBeautySoft()
{
    dsp::Patch p = FmBeauty();
    p.fm.output[3] = false;
    p.fm.op[1].level = 0.45f;
    p.fm.op[2].level = 0.0f;
    p.fm.matrix[1] = 1.3f;
    p.fm.matrix[2] = 0.0f;
    p.fm.op[0].env.decay = 2.4f;
    p.env.decay = 2.4f;
    p.fx.delay_mix = 0.0f;
    return p;
}

// A short, punchy stub: pulse and saw with a pulse sub through a driven ladder, an FM click
// and the folded table for grit.
dsp::Patch VeskStub()
{
    dsp::Patch p = HybridPatch(0.8f, 0.4f, 0.2f, 0.3f);
    p.gain = 0.21f;
    p.osc = {0.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.4f, 1.0f};
    p.classic.osc2Level = 0.4f;
    p.classic.osc2Tune = -12.0f;
    p.classic.osc2_wave = dsp::ClassicWave::Pulse;
    p.filter.model = dsp::FilterModel::Ladder;
    p.filter.cutoff = 1100.0f;
    p.filter.resonance = 0.35f;
    p.filter.drive = 0.4f;
    p.filter.env = 0.7f;
    p.fm.op[0].env = FactoryEnvelope(0.001f, 0.3f, 0.1f, 0.16f);
    p.fm.op[1] = FactoryOperator(1.0f, 0.7f, 0.0f, FactoryEnvelope(0.001f, 0.12f, 0.0f, 0.08f));
    p.fm.matrix[1] = 3.0f;
    p.add.partials = 12;
    p.wavetable.table = table::kFolded;
    p.wavetable.position = 0.5f;
    p.env = FactoryEnvelope(0.001f, 0.22f, 0.1f, 0.16f);
    p.fx.saturation = 0.15f;
    p.fx.reverb_mix = 0.12f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// The rounder side of "VeskStub": an open multimode filter, less click, no grit, a longer tail.
dsp::Patch VeskStubRound()
{
    dsp::Patch p = VeskStub();
    p.hybrid = {0.8f, 0.2f, 0.2f, 0.0f};
    p.filter.model = dsp::FilterModel::Multimode;
    p.filter.cutoff = 700.0f;
    p.filter.drive = 0.1f;
    p.env = FactoryEnvelope(0.002f, 0.35f, 0.2f, 0.2f);
    p.fx.saturation = 0.05f;
    return p;
}

// A stab from all four engines: saws with a fifth, a 1:1 FM bite, a bright additive edge and
// the brass table, short and enveloped.
dsp::Patch Stab()
{
    dsp::Patch p = HybridPatch(0.7f, 0.4f, 0.3f, 0.35f);
    p.gain = 0.2f;
    p.osc = {0.0f, 0.7f, 0.3f, 0.0f, 0.0f, 0.5f, 1.0f};
    p.classic.osc2Level = 0.3f;
    p.classic.osc2Tune = 7.0f;
    p.filter.cutoff = 2000.0f;
    p.filter.resonance = 0.3f;
    p.filter.env = 0.7f;
    p.fm.op[0].env = FactoryEnvelope(0.001f, 0.4f, 0.12f, 0.25f);
    p.fm.op[1] = FactoryOperator(1.0f, 0.6f, 0.0f, FactoryEnvelope(0.001f, 0.15f, 0.0f, 0.1f));
    p.fm.matrix[1] = 2.2f;
    p.add = {20, 1.3f, 0.05f, 0.0f, 0.1f};
    p.wavetable.table = table::kBrass;
    p.wavetable.position = 0.5f;
    p.env = FactoryEnvelope(0.001f, 0.3f, 0.12f, 0.25f);
    p.fx.saturation = 0.08f;
    p.fx.reverb_mix = 0.2f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// The plucked side of "Stab": brighter, harder FM, no sustain and a longer ring.
dsp::Patch StabPlucked()
{
    dsp::Patch p = Stab();
    p.filter.cutoff = 3800.0f;
    p.fm.matrix[1] = 3.0f;
    p.fm.op[0].env = FactoryEnvelope(0.001f, 0.6f, 0.0f, 0.3f);
    p.env = FactoryEnvelope(0.001f, 0.5f, 0.0f, 0.3f);
    return p;
}

} // namespace

void AddMorphSounds(std::vector<BankSound>& sounds)
{
    sounds.push_back({"Morphedunreal_kestrune", MorphDocument("Morphed-unreal", MorphedUnrealStart(), Unreal(), 0.0f)});
    sounds.push_back({"FM_Beauty_kestrune", MorphDocument("FM_Beauty", FmBeautySoft(), FmBeauty(), 1.0f, "fm, pluck")});
    sounds.push_back({"VeskStub_kestrune",
                      MorphDocument("VeskStub", VeskStubRound(), VeskStub(), 1.0f, "originals, hybrid")});
    sounds.push_back({"Stab_kestrune",
                      MorphDocument("Stab", Stab(), StabPlucked(), 0.0f, "modelling, plucked, four engines")});
    sounds.push_back({"unreal_2_kestrune", MorphDocument("unreal_2", UnrealGlassDark(), UnrealGlass(), 1.0f)});
    sounds.push_back({"unreal_kestrune", MorphDocument("unreal", UnrealPlain(), Unreal(), 1.0f)});
}

} // namespace kestrune::io::bank
