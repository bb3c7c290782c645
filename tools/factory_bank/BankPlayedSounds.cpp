#include "tools/factory_bank/BankSound.h"
#include "tools/factory_bank/BankVoicing.h"

#include "io/FactoryPatchBuilding.h"
#include "model/RhythmLanes.h"

#include <array>

namespace kestrune::io::bank {
namespace {

// A tine piano: a 1:1 bark that harder playing pushes further, a short 14:1 tine and a
// soft additive body, slowly decaying, with a light stereo chorus.
dsp::Patch ElectricPiano()
{
    dsp::Patch p = HybridPatch(0.0f, 1.0f, 0.25f, 0.0f);
    p.gain = 0.24f;
    p.velocity_sensitivity = 0.6f;
    p.fm.op[0] = FactoryOperator(1.0f, 1.0f, 0.0f, FactoryEnvelope(0.002f, 3.2f, 0.2f, 0.6f));
    p.fm.op[1] = FactoryOperator(1.0f, 0.55f, 0.0f, FactoryEnvelope(0.002f, 1.5f, 0.15f, 0.5f));
    p.fm.op[2] = FactoryOperator(14.0f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.1f, 0.0f, 0.08f));
    p.fm.matrix[1] = 1.6f;
    p.fm.matrix[2] = 1.0f;
    p.add = {8, 2.2f, 0.1f, 0.0f, 0.0f};
    p.env = FactoryEnvelope(0.002f, 3.5f, 0.25f, 0.55f);
    SetModulationRoute(p, 0, dsp::ModSourceKind::Velocity, control::kFmTwoToOne, 0.08f);
    p.fx.chorus_mix = 0.22f;
    p.fx.chorus_rate = 0.6f;
    p.fx.reverb_mix = 0.14f;
    AddToneAndSpaceMacros(p, {{control::kFmTwoToOne, 0.06f}, {control::kBrightness, 2.0f}});
    return p;
}

// A rounded polysynth keyboard: saw, square and sine under a soft organ table, the filter
// opening with the key and closing to a singing sustain.
dsp::Patch Keys()
{
    dsp::Patch p = HybridPatch(0.55f, 0.15f, 0.0f, 0.35f);
    p.gain = 0.22f;
    p.velocity_sensitivity = 0.45f;
    p.osc = {0.3f, 0.5f, 0.35f, 0.0f, 0.0f, 0.5f, 1.2f};
    p.classic.osc2Level = 0.25f;
    p.classic.osc2Tune = 12.0f;
    p.classic.osc2_wave = dsp::ClassicWave::Sine;
    p.filter.cutoff = 2200.0f;
    p.filter.resonance = 0.15f;
    p.filter.env = 0.45f;
    p.filter.keytrack = 0.5f;
    p.fm.op[1] = FactoryOperator(1.0f, 0.3f, 0.0f, FactoryEnvelope(0.001f, 0.3f, 0.1f, 0.2f));
    p.fm.matrix[1] = 0.8f;
    p.wavetable.table = table::kOrgan;
    p.wavetable.position = 0.35f;
    p.env = FactoryEnvelope(0.003f, 1.1f, 0.55f, 0.45f);
    p.fx.chorus_mix = 0.15f;
    p.fx.reverb_mix = 0.14f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// A short, filter-enveloped saw and pulse pluck with a bright FM edge.
dsp::Patch SequencePluck()
{
    dsp::Patch p = HybridPatch(0.7f, 0.35f, 0.0f, 0.25f);
    p.gain = 0.21f;
    p.osc = {0.0f, 0.6f, 0.4f, 0.0f, 0.0f, 0.35f, 0.8f};
    p.filter.cutoff = 1600.0f;
    p.filter.resonance = 0.35f;
    p.filter.env = 0.75f;
    p.filter.keytrack = 0.5f;
    p.fm.op[1] = FactoryOperator(2.0f, 0.5f, 0.0f, FactoryEnvelope(0.001f, 0.15f, 0.0f, 0.1f));
    p.fm.matrix[1] = 1.8f;
    p.wavetable.position = 0.5f;
    p.env = FactoryEnvelope(0.001f, 0.32f, 0.0f, 0.22f);
    SetSyncedDelay(p, kDottedEighth, 0.22f, 0.35f);
    p.fx.reverb_mix = 0.18f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// A sixteen-step phrase in minor around the held key, accented on the beats.
void SetPluckSequence(dsp::Patch& p)
{
    constexpr std::array<int, 16> offsets = {0, 12, 7, 0, 10, 0, 7, 12, 0, 3, 0, 7, 12, 10, 7, 3};
    constexpr std::array<int, 16> velocities = {120, 80, 96, 88, 110, 76, 96, 84,
                                                118, 80, 92, 88, 112, 84, 96, 80};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        p.performance.step[i].enabled = true;
        p.performance.step[i].note = static_cast<std::int8_t>(offsets[i]);
        p.performance.step[i].velocity = static_cast<std::uint8_t>(velocities[i]);
    }
    p.performance.sequence_length = 16;
    p.performance.sequence_rate = 4;
    p.performance.gate = 0.55f;
    p.performance.mode = dsp::PerformanceMode::Sequence;
}

// A plucked string: saw and sine through a key-tracked filter, a 3:1 FM strike and a soft
// additive resonance that rings a little longer.
dsp::Patch Pluck()
{
    dsp::Patch p = HybridPatch(0.6f, 0.45f, 0.3f, 0.0f);
    p.gain = 0.22f;
    p.velocity_sensitivity = 0.5f;
    p.osc = {0.3f, 0.5f, 0.2f, 0.0f, 0.0f, 0.5f, 0.8f};
    p.filter.cutoff = 2200.0f;
    p.filter.resonance = 0.25f;
    p.filter.env = 0.6f;
    p.filter.keytrack = 0.6f;
    p.fm.op[1] = FactoryOperator(3.0f, 0.45f, 0.0f, FactoryEnvelope(0.001f, 0.2f, 0.0f, 0.15f));
    p.fm.matrix[1] = 2.0f;
    p.add.partials = 14;
    p.add.slope = 1.6f;
    p.env = FactoryEnvelope(0.001f, 0.55f, 0.0f, 0.35f);
    SetSyncedDelay(p, kQuarterNote, 0.15f, 0.3f);
    p.fx.chorus_mix = 0.12f;
    p.fx.reverb_mix = 0.22f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// A bright arpeggio voice: saw and pulse over the vocal table, short and snappy.
dsp::Patch ArpeggioVoice()
{
    dsp::Patch p = HybridPatch(0.6f, 0.3f, 0.0f, 0.4f);
    p.gain = 0.21f;
    p.osc = {0.0f, 0.55f, 0.35f, 0.0f, 0.0f, 0.42f, 0.8f};
    p.filter.cutoff = 1900.0f;
    p.filter.resonance = 0.3f;
    p.filter.env = 0.6f;
    p.filter.keytrack = 0.5f;
    p.fm.op[1] = FactoryOperator(2.0f, 0.5f, 0.0f, FactoryEnvelope(0.001f, 0.12f, 0.0f, 0.1f));
    p.fm.matrix[1] = 1.6f;
    p.wavetable.table = table::kVocal;
    p.wavetable.position = 0.45f;
    p.env = FactoryEnvelope(0.001f, 0.28f, 0.1f, 0.25f);
    SetSyncedDelay(p, kDottedEighth, 0.2f, 0.4f);
    p.fx.reverb_mix = 0.2f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

// Sixteenths up and down over two octaves of the held chord; the accents also open the filter.
void AddSignatureArpeggio(dsp::Patch& p)
{
    constexpr std::array<float, 16> accents = {1.0f, 0.55f, 0.75f, 0.55f, 0.9f, 0.55f, 0.75f, 0.6f,
                                               1.0f, 0.55f, 0.75f, 0.55f, 0.9f, 0.6f, 0.8f, 0.65f};
    const int slot = dsp::AddRhythmLane(p.rhythm, true);
    dsp::RhythmLane& lane = p.rhythm[slot];
    lane.length = 16;
    lane.rate = 4;
    lane.octaves = 2;
    lane.note_direction = dsp::NoteDirection::UpDown;
    lane.gate = 0.6f;
    lane.level = 0.9f;
    for (std::size_t i = 0; i < accents.size(); ++i)
        lane.step[i].value = accents[i];
    lane.step[6].enabled = false;
    lane.step[14].enabled = false;
    lane.route[0].enabled = true;
    lane.route[0].destination = control::kCutoff;
    lane.route[0].mode = dsp::RhythmRouteMode::Add;
    lane.route[0].depth = 0.15f;
}

// Square waves: a hollow pulse pair, the hollow table and odd-only partials.
dsp::Patch Squares()
{
    dsp::Patch p = HybridPatch(0.9f, 0.0f, 0.2f, 0.4f);
    p.gain = 0.2f;
    p.osc = {0.15f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f};
    p.classic.osc2Level = 0.4f;
    p.classic.osc2Tune = -12.0f;
    p.classic.osc2_wave = dsp::ClassicWave::Pulse;
    p.classic.osc2PulseWidth = 0.25f;
    p.filter.cutoff = 2600.0f;
    p.filter.resonance = 0.2f;
    p.filter.env = 0.35f;
    p.filter.keytrack = 0.4f;
    p.add = {15, 1.0f, 0.9f, 0.0f, 0.0f};
    p.wavetable.table = table::kHollow;
    p.wavetable.position = 0.3f;
    p.env = FactoryEnvelope(0.004f, 0.6f, 0.65f, 0.3f);
    p.fx.chorus_mix = 0.18f;
    p.fx.reverb_mix = 0.12f;
    AddToneAndSpaceMacros(p, {{control::kCutoff, 1.5f}, {control::kBrightness, 2.0f}});
    return p;
}

} // namespace

void AddPlayedSounds(std::vector<BankSound>& sounds)
{
    sounds.push_back({"EPIANO_kestrune", BankDocument("EPIANO", ElectricPiano())});
    sounds.push_back({"keys_kestrune", BankDocument("keys", Keys())});

    dsp::Patch sequenced = SequencePluck();
    SetPluckSequence(sequenced);
    sounds.push_back({"pluck_me_seq_kestrune", BankDocument("pluck_me_seq", sequenced)});
    sounds.push_back({"pluckme_kestrune", BankDocument("pluckme", Pluck())});

    dsp::Patch arpeggio = ArpeggioVoice();
    AddSignatureArpeggio(arpeggio);
    sounds.push_back({"signature_arp_kestrune", BankDocument("signature_arp", arpeggio)});
    sounds.push_back({"squares_kestrune", BankDocument("squares", Squares())});
}

} // namespace kestrune::io::bank
