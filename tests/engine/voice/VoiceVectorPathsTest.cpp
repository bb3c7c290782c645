/*
 * Renders the same note on two voices side by side, one free to use its vector paths and one held
 * to plain code with UseVectorPaths(false), and compares the results as raw bits. Each pair starts
 * from one patch, gets its note and patch calls at the same sample and reads one shared context,
 * so a difference can come only from the rendering path. A voice carries state from one sample to
 * the next, which is why that lockstep matters. The first test walks a table of patches through a
 * note and its release; the second switches the paths of one voice inside a held note.
 */
#include "engine/synth/RhythmModulation.h"
#include "engine/voice/Voice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace kestrune::dsp {
namespace {

// A hybrid voice with all four sources, eight unison voices and the layers' own filters.
Patch HybridPatch()
{
    Patch p;
    p.architecture = Architecture::Hybrid;
    p.hybrid = {0.5f, 0.4f, 0.3f, 0.4f};
    // Eight is also the number of floats in a 256-bit AVX2 register. Cases below lower the count
    // to 1, 2, 3 and 5, which do not fill one.
    p.unison.voices = 8;
    p.add.partials = 24;
    return p;
}

struct PathCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing and
    // convert to it.
    void (*edit)(Patch&);
    // A second patch adopted halfway, or none.
    void (*change)(Patch&) = nullptr;
};

// Stricter than ==: 0.0f and -0.0f compare equal as numbers but differ here, while two NaNs with
// the same bits count as the same.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Turns the architecture, known only at run time, into the template argument RenderSample needs.
// It is read from the working patch in the context, so both voices of a pair take the same
// instantiation.
StereoSample RenderOne(Voice& voice, const VoiceRenderContext& context)
{
    switch (context.working.architecture) {
    case Architecture::Fm: return voice.RenderSample<Architecture::Fm>(context);
    case Architecture::Additive: return voice.RenderSample<Architecture::Additive>(context);
    case Architecture::Hybrid: return voice.RenderSample<Architecture::Hybrid>(context);
    // Takes Subtractive and also any architecture value without a case of its own.
    default: return voice.RenderSample<Architecture::Subtractive>(context);
    }
}

// The vector paths of a voice (the unison lanes and the AVX2 builds of the source chains) against
// its plain code: the same output, sends and meters sample for sample, bit for bit.
TEST(VoiceVectorPaths, VoicesMatchThePlainCode)
{
    const PathCase cases[] = {
        {"four sources at their defaults", [](Patch&) {}},
        {"band pass, high pass and notch layers",
         [](Patch& p) {
             p.mix.engine[kSlotSubtractive].filter_mode = FilterMode::BandPass;
             p.mix.engine[kSlotFm].filter_mode = FilterMode::HighPass;
             p.mix.engine[kSlotAdditive].filter_mode = FilterMode::Notch;
             p.mix.engine[kSlotWavetable].filter_resonance = 0.7f;
         }},
        {"a ladder layer beside a layer without filter",
         [](Patch& p) {
             p.mix.engine[kSlotFm].filter_model = FilterModel::Ladder;
             p.mix.engine[kSlotAdditive].filter_enabled = false;
             p.mix.engine[kSlotWavetable].filter_cutoff = 900.0f;
         }},
        {"a disabled layer and a source at zero weight",
         [](Patch& p) {
             p.mix.engine[kSlotFm].enabled = false;
             p.hybrid.additive = 0.0f;
         }},
        {"tone, drive, levels and sends that differ",
         [](Patch& p) {
             p.mix.engine[kSlotSubtractive].tone = 0.6f;
             p.mix.engine[kSlotFm].drive = 0.5f;
             p.mix.engine[kSlotAdditive].tone = -0.4f;
             p.mix.engine[kSlotAdditive].level = 1.6f;
             p.mix.engine[kSlotWavetable].delay_send_enabled = false;
             p.mix.engine[kSlotWavetable].reverb_send = 0.3f;
         }},
        {"layer filter modes switched mid-note crossfade",
         [](Patch& p) { p.unison.voices = 3; },
         [](Patch& p) {
             // Applied to a copy that edit has already changed, so the three unison voices stay
             // and the two patches differ just in these filter settings.
             p.mix.engine[kSlotSubtractive].filter_mode = FilterMode::HighPass;
             p.mix.engine[kSlotWavetable].filter_model = FilterModel::Ladder;
             p.mix.engine[kSlotFm].filter_cutoff = 2000.0f;
         }},
        {"one unison voice and gated layer envelopes",
         [](Patch& p) {
             p.unison.voices = 1;
             for (int slot : {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable})
                 p.mix.engine[slot].amp_env = {0.01f, 0.05f, 0.6f, 0.02f, 0.0f, 0.0f, 0.0f};
         }},
        {"five unison voices with a triangle second oscillator, then a pulse",
         [](Patch& p) {
             p.unison.voices = 5;
             p.osc.triangle = 0.3f;
             p.classic.osc2_wave = ClassicWave::Triangle;
             p.classic.osc2Level = 0.5f;
             p.classic.osc2Tune = 7.0f;
         },
         [](Patch& p) {
             // The second oscillator changes wave while the note sounds, so the vector code has to
             // go from triangle to pulse with the running state it has at that sample.
             p.classic.osc2_wave = ClassicWave::Pulse;
             p.classic.osc2PulseWidth = 0.3f;
             p.osc.pulse_width = 0.7f;
         }},
        {"two unison voices with a sine second oscillator",
         [](Patch& p) {
             p.unison.voices = 2;
             p.classic.osc2_wave = ClassicWave::Sine;
             p.classic.osc2Level = 0.8f;
         }},
        {"the FM architecture with feedback and a second carrier",
         [](Patch& p) {
             // The rest of HybridPatch stays in force, so this architecture still runs with eight
             // unison voices.
             p.architecture = Architecture::Fm;
             p.fm.op[0].feedback = 0.4f;
             p.fm.output[3] = true;
             p.fm.op[3].level = 0.5f;
             p.mix.engine[kSlotFm].drive = 0.3f;
         }},
        {"the additive architecture with 48 partials and shimmer",
         [](Patch& p) {
             p.architecture = Architecture::Additive;
             p.add.partials = 48;
             p.add.shimmer = 0.4f;
             p.mix.engine[kSlotAdditive].tone = 0.5f;
         }},
        {"the additive architecture with a ladder layer switched mid-note",
         [](Patch& p) { p.architecture = Architecture::Additive; },
         [](Patch& p) { p.mix.engine[kSlotAdditive].filter_model = FilterModel::Ladder; }},
    };
    // Controllers and route outputs stay at zero throughout, which leaves the patch change and the
    // release as the events within a note.
    const float controllers[kControllerCount] = {};
    const float routeOutputs[kModulationRouteCount] = {};
    const RhythmModulation rhythm;
    // At 48 kHz this is 187.5 ms: a patch change, where the case has one, comes at sample 3000 and
    // the release at sample 6000, which leaves 3000 samples for each stage.
    constexpr int kSamples = 9000;
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Patch patch = HybridPatch();
        c.edit(patch);
        // Copied after edit has run, so change describes a step away from the case's own patch and
        // not from the bare hybrid one.
        Patch changed = patch;
        if (c.change != nullptr)
            c.change(changed);
        auto wide = std::make_unique<Voice>();
        auto plain = std::make_unique<Voice>();
        // Set before Prepare and StartNote, so this voice does not render a single sample on the
        // vector paths.
        plain->UseVectorPaths(false);
        Voice* voices[2] = {wide.get(), plain.get()};
        for (Voice* v : voices) {
            v->Prepare(48000.0, 2);
            v->StartNote(57, 220.0f, 0.8f, patch, 1, 1, 1, NoteExpression{});
        }
        for (int n = 0; n < kSamples; ++n) {
            if (n == kSamples / 3 && c.change != nullptr)
                for (Voice* v : voices)
                    v->AdoptPatch(changed, 2);
            if (n == 2 * kSamples / 3)
                for (Voice* v : voices)
                    v->Release();
            // Switches at the same sample as AdoptPatch above. The context then describes the
            // patch the voices have just adopted, with no sample rendered from a mix of old and
            // new.
            const Patch& working = c.change != nullptr && n >= kSamples / 3 ? changed : patch;
            const VoiceRenderContext context{working, controllers, rhythm, routeOutputs};
            const StereoSample a = RenderOne(*wide, context);
            const StereoSample b = RenderOne(*plain, context);
            // An assertion that ends the test at the first differing sample. Since voices carry
            // state forward, later differences would mostly be echoes of this one.
            ASSERT_TRUE(SameBits(a.left, b.left) && SameBits(a.right, b.right))
                << "sample " << n << ": " << a.left << " " << b.left << " / " << a.right << " " << b.right;
            for (int k = 0; k < kVoiceSendCount; ++k)
                ASSERT_TRUE(SameBits(wide->Sends()[k], plain->Sends()[k])) << "send " << k << " sample " << n;
            for (int s = 0; s < kSourceSlotCount; ++s)
                ASSERT_TRUE(SameBits(wide->Meters()[s], plain->Meters()[s])) << "meter " << s << " sample " << n;
        }
        // Two silent voices would pass all the comparisons above, so the match means something
        // only if there was a signal.
        EXPECT_NE(wide->LevelFollower(), 0.0f); // the voice sounded
    }
}

// A voice whose vector paths are switched off for a while and on again mid-note, against its plain
// code: a controller routed to a pulse width moves it while the plain code renders, and it comes
// back at a control tick. Where that tick is the first sample on the vector paths again, the
// unison renderer must not take the tuning it kept from before for the one the plain code left.
// The samples it comes back on are swept, so that one of them is a tick.
TEST(VoiceVectorPaths, PathsSwitchedOffAndOnMidNoteMatchThePlainCode)
{
    struct SwitchCase {
        const char* name;
        void (*edit)(Patch&);
    };
    const SwitchCase cases[] = {
        {"the pulse width beside a pulse second oscillator", [](Patch& p) { p.classic.osc2_wave = ClassicWave::Pulse; }},
        {"the pulse width beside a triangle second oscillator",
         [](Patch& p) {
             p.classic.osc2_wave = ClassicWave::Triangle;
             p.osc.triangle = 0.4f;
         }},
    };
    float controllers[kControllerCount] = {};
    const float routeOutputs[kModulationRouteCount] = {};
    const RhythmModulation rhythm;
    // The plain stretch starts at sample 100, the controller falls back at 300, and the return to
    // the vector paths is tried at each sample from 300 to 429. Any control period of up to 130
    // samples therefore has a tick within the sweep.
    constexpr int kOff = 100, kDrop = 300, kSweep = 130;
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Patch patch;
        patch.architecture = Architecture::Subtractive;
        patch.unison.voices = 5;
        patch.osc.square = 0.5f;
        patch.classic.osc2Level = 0.7f;
        c.edit(patch);
        ModulationRoute& route = patch.mod.route[0];
        route.enabled = true;
        // Controller 1 feeds this route, which is why the loop below writes controllers[1].
        route.source = ModSourceKind::MidiCc;
        route.cc = 1;
        route.destination = 7; // the pulse width
        route.depth = 0.3f;
        for (int on = kDrop; on < kDrop + kSweep; ++on) {
            SCOPED_TRACE(on);
            // Fresh voices for each return point, so that tuning kept from an earlier run cannot
            // hide or cause a difference.
            auto wide = std::make_unique<Voice>();
            auto plain = std::make_unique<Voice>();
            plain->UseVectorPaths(false);
            for (Voice* v : {wide.get(), plain.get()}) {
                v->Prepare(48000.0, 2);
                v->StartNote(60, 261.6f, 0.8f, patch, 1, 1, 1, NoteExpression{});
            }
            // Eight samples after the return are enough to include the first one on the vector
            // paths, where a stale tuning would show if it is a tick.
            for (int n = 0; n < on + 8; ++n) {
                // One call covers both events: at sample 100 the argument is false, because on is
                // never below 300, and at sample on it is true. With on = 310, samples 100 to 309
                // are plain and 310 to 317 use the vector paths again.
                if (n == kOff || n == on)
                    wide->UseVectorPaths(n == on);
                // Full during samples 100 to 299 and zero otherwise, so the pulse width both
                // leaves and starts back while the wide voice is on plain code.
                controllers[1] = n >= kOff && n < kDrop ? 1.0f : 0.0f;
                const VoiceRenderContext context{patch, controllers, rhythm, routeOutputs};
                const StereoSample a = wide->RenderSample<Architecture::Subtractive>(context);
                const StereoSample b = plain->RenderSample<Architecture::Subtractive>(context);
                ASSERT_TRUE(SameBits(a.left, b.left) && SameBits(a.right, b.right))
                    << "sample " << n << ": " << a.left << " " << b.left << " / " << a.right << " " << b.right;
            }
        }
    }
}

} // namespace
} // namespace kestrune::dsp
