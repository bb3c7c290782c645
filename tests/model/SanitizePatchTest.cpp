/*
 * Spoils patches on purpose and checks what the sanitiser, the control edits and the envelope
 * helpers make of them. The first test is table driven: a row damages a default patch,
 * SanitizePatch repairs it, and the row's own checks read the result. Expectations rest on the
 * default patch as well as on the clamp limits, so a changed default can fail rows here. The later
 * tests call the edit and envelope functions directly, with control numbers such as 9 for the
 * filter cutoff, 17 for the shared envelope release and 147 for the delay time.
 */
#include "PatchFieldVisitor.h"

#include "model/Clamp.h"
#include "model/ControlAccess.h"
#include "model/EditControl.h"
#include "model/EnvelopeRules.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune::dsp;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The two callbacks are separate because SanitizePatch runs between them: damage changes the patch
// before it, expect reads the patch after it. A field that damage leaves alone still holds its
// default when the sanitiser starts.
struct EdgeCase {
    std::string name;
    std::function<void(Patch&)> damage;
    std::function<void(const Patch&)> expect;
};

// Hands ownership of the repaired patch to the caller. The loop at the end of the table
// dereferences the returned temporary inside the call to expect, which works because a temporary
// lives until the end of that statement; a reference kept longer would dangle.
std::unique_ptr<Patch> Sanitised(const std::function<void(Patch&)>& damage)
{
    auto p = std::make_unique<Patch>();
    damage(*p);
    SanitizePatch(*p);
    return p;
}

} // namespace

TEST(SanitizePatch, EdgeCases)
{
    const std::vector<EdgeCase> cases = {
        {"architecture 3 becomes hybrid without weights",
         [](Patch& p) { p.architecture = Architecture::Retired; },
         [](const Patch& p) {
             // The retired architecture turns into a hybrid in which no source has any weight, so
             // all four must be exactly 0. An unknown number such as the 9 in the next row ends at
             // Subtractive instead.
             EXPECT_EQ(p.architecture, Architecture::Hybrid);
             EXPECT_EQ(p.hybrid.subtractive, 0.0f);
             EXPECT_EQ(p.hybrid.fm, 0.0f);
             EXPECT_EQ(p.hybrid.additive, 0.0f);
             EXPECT_EQ(p.hybrid.wavetable, 0.0f);
         }},
        {"architecture 9 becomes subtractive", [](Patch& p) { p.architecture = static_cast<Architecture>(9); },
         [](const Patch& p) { EXPECT_EQ(p.architecture, Architecture::Subtractive); }},
        {"quality 7 and voice random skips 5",
         [](Patch& p) {
             p.quality = static_cast<Quality>(7);
             p.compat.voice_random_skips = 5;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.quality, Quality::Factor2);
             // The count is not moved to the nearest accepted one: 5 lies closer to 0, which the
             // next row shows is kept, yet it becomes 24.
             EXPECT_EQ(p.compat.voice_random_skips, 24);
         }},
        {"voice random skips 0 stays", [](Patch& p) { p.compat.voice_random_skips = 0; },
         [](const Patch& p) { EXPECT_EQ(p.compat.voice_random_skips, 0); }},
        {"spare slot is reset, silenced and unlocked",
         [](Patch& p) {
             p.mix.engine[kSlotSpare].filter_cutoff = 300.0f;
             p.mix.engine[kSlotSpare].amp_env.attack = 3.0f;
             p.lock.source[3] = p.lock.filter[3] = p.lock.shape[3] = p.lock.mix[3] = true;
             // Panels 10 and 14 go with the spare slot and must be unlocked. Panel 11 is locked as
             // a counterexample, so that a sanitiser which cleared the whole panel array would
             // fail.
             p.lock.panel[10] = p.lock.panel[14] = p.lock.panel[11] = true;
             // With assigned set, EnsureReleaseStages keeps the stored flags instead of deriving
             // them, so the stale flag at index 3 has to be cleared explicitly.
             p.release_stages.assigned = true;
             p.release_stages.source[3] = true;
         },
         [](const Patch& p) {
             const SourceLayer& spare = p.mix.engine[kSlotSpare];
             EXPECT_FALSE(spare.enabled);
             EXPECT_EQ(spare.level, 0.0f);
             // The reset brings back the slot's default filter and envelope, while enabled and
             // level end at false and 0, which differ from the defaults.
             // DefaultPatchOnlyLosesItsSpareSlot relies on the same split.
             EXPECT_EQ(spare.filter_cutoff, 24000.0f);
             EXPECT_EQ(spare.amp_env.attack, 0.0001f);
             EXPECT_FALSE(p.lock.source[3] || p.lock.filter[3] || p.lock.shape[3] || p.lock.mix[3]);
             EXPECT_FALSE(p.lock.panel[10] || p.lock.panel[14]);
             EXPECT_TRUE(p.lock.panel[11]);
             EXPECT_FALSE(p.release_stages.source[3]);
         }},
        {"references to retired controls are cut",
         [](Patch& p) {
             p.macro[0].present = true;
             p.macro[0].target[0] = {120, RelativeMode::Additive, 0.5f};
             // Starting from an empty route means that nothing but the bad destination is in it.
             // Once that is cut, the route holds no settings, which is why the checks expect it to
             // be neither enabled nor bypassed.
             p.mod.route[2] = ModulationRoute{};
             p.mod.route[2].enabled = true;
             p.mod.route[2].destination = 165;
             p.route.engine[1].enabled = true;
             p.route.engine[1].source = EngineSignalSource::Retired;
             p.route.engine[1].amount = 1.5f;
             p.route.engine[2].enabled = true;
             p.route.engine[2].source = EngineSignalSource::Velocity;
             p.route.engine[2].control = 180;
             p.tempo.control[118] = 17;
             p.lock.control[118] = true;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.macro[0].target[0].control, kNoControl);
             EXPECT_FALSE(p.mod.route[2].enabled);
             EXPECT_FALSE(p.mod.route[2].bypassed);
             EXPECT_EQ(p.mod.route[2].destination, kNoControl);
             EXPECT_FALSE(p.route.engine[1].enabled);
             // A retired source resets the whole engine route, so the amount falls from 1.5 to
             // 0.35 and the source returns to SubtractiveAudio. The route aimed at control 180 is
             // treated more mildly: it is switched off but keeps its target.
             EXPECT_EQ(p.route.engine[1].amount, 0.35f);
             EXPECT_EQ(p.route.engine[1].source, EngineSignalSource::SubtractiveAudio);
             EXPECT_FALSE(p.route.engine[2].enabled) << "an engine route aimed at a macro";
             EXPECT_EQ(p.route.engine[2].control, 180);
             EXPECT_EQ(p.tempo.control[118], 0);
             EXPECT_FALSE(p.lock.control[118]);
         }},
        {"master output: guarded and plain clamps",
         [](Patch& p) {
             // Two kinds of clamp meet infinity differently. The guarded fx fields swap a
             // non-finite value for a fixed fallback, so an infinite fx.resonance becomes 0.1 and
             // a trim of minus infinity becomes 1. The plain clamps on the filter treat infinity
             // as a very large number, so its resonance stops at the upper limit, 0.995.
             p.fx.brightness = kNaN;
             p.fx.resonance = kInf;
             p.filter.cutoff = 30000.0f;
             p.filter.resonance = kInf;
             p.fx.trim = -kInf;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.fx.brightness, 24000.0f);
             EXPECT_EQ(p.fx.resonance, 0.1f);
             EXPECT_EQ(p.filter.cutoff, 24000.0f);
             EXPECT_EQ(p.filter.resonance, 0.995f);
             EXPECT_EQ(p.fx.trim, 1.0f);
         }},
        {"a NaN met by a plain clamp takes the default patch's value",
         [](Patch& p) {
             // Comparisons with NaN are false, so a plain clamp cannot pull it into range and a
             // replacement has to come from elsewhere. It is taken from the same place in a
             // default patch: lfo[1] gets its own 0.17 and 0.25, not one value shared by the LFOs.
             p.filter.cutoff = kNaN;
             p.fm.op[1].env.decay = kNaN;
             p.mix.engine[0].amp_env.sustain = kNaN;
             p.mod.lfo[1].rate = kNaN;
             p.mod.lfo[1].phase = kNaN;
             p.performance.bpm = kNaN;
             p.classic.osc2PulseWidth = kNaN;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.filter.cutoff, 5200.0f);
             EXPECT_EQ(p.fm.op[1].env.decay, 0.2f);
             EXPECT_EQ(p.mix.engine[0].amp_env.sustain, 1.0f);
             EXPECT_EQ(p.mod.lfo[1].rate, 0.17f);
             EXPECT_EQ(p.mod.lfo[1].phase, 0.25f);
             EXPECT_EQ(p.performance.bpm, 120.0f);
             EXPECT_EQ(p.classic.osc2PulseWidth, 0.5f);
         }},
        {"whole-number fields", [](Patch& p) { p.add.partials = 0; p.unison.voices = 12; },
         [](const Patch& p) {
             // Partials run from 1 to 48 and voices from 1 to 8. This row tests the lower end of
             // one and the upper end of the other, and the next row swaps them.
             EXPECT_EQ(p.add.partials, 1u);
             EXPECT_EQ(p.unison.voices, 8u);
         }},
        {"whole-number fields above", [](Patch& p) { p.add.partials = 200; p.unison.voices = 0; },
         [](const Patch& p) {
             EXPECT_EQ(p.add.partials, 48u);
             EXPECT_EQ(p.unison.voices, 1u);
         }},
        {"bars 3, sequence rate 3, empty sequence step note clamp",
         [](Patch& p) {
             p.performance.bars = 3;
             p.performance.sequence_rate = 3;
             p.performance.sequence_length = 0;
             // This flag is dropped because the sequence is empty. The empty sequence also narrows
             // the note range: -60 is raised to -48 here, whereas the row with a length of 16
             // keeps -60 and stops at -127.
             p.performance.sequence_long_first = true;
             p.performance.step[0].note = -60;
             p.performance.step[1].velocity = 0;
         },
         [](const Patch& p) {
             // Bar counts round up to the next accepted one, not to the nearest: 3 gives 4, and
             // both 5 and 6 give 8 in the rows below, although 5 is nearer to 4.
             EXPECT_EQ(p.performance.bars, 4);
             EXPECT_EQ(p.performance.sequence_rate, 4);
             EXPECT_FALSE(p.performance.sequence_long_first);
             EXPECT_EQ(p.performance.step[0].note, -48);
             EXPECT_EQ(p.performance.step[1].velocity, 1);
         }},
        {"bars 5 round up to 8", [](Patch& p) { p.performance.bars = 5; },
         [](const Patch& p) { EXPECT_EQ(p.performance.bars, 8); }},
        {"bars 6 and a used sequence keep wide step notes",
         [](Patch& p) {
             p.performance.bars = 6;
             p.performance.sequence_length = 16;
             p.performance.step[0].note = -60;
             p.performance.step[1].note = -128;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.performance.bars, 8);
             EXPECT_EQ(p.performance.step[0].note, -60);
             EXPECT_EQ(p.performance.step[1].note, -127);
         }},
        {"LFO phases wrap into one cycle",
         [](Patch& p) {
             p.mod.lfo[0].phase = 1.25f;
             p.mod.lfo[1].phase = -0.25f;
         },
         [](const Patch& p) {
             // Whole cycles are added or removed rather than clamped away: 1.25 - 1 = 0.25 and
             // -0.25 + 1 = 0.75.
             EXPECT_FLOAT_EQ(p.mod.lfo[0].phase, 0.25f);
             EXPECT_FLOAT_EQ(p.mod.lfo[1].phase, 0.75f);
         }},
        {"a tiny negative LFO phase wraps to 0, not to a whole cycle",
         [](Patch& p) { p.mod.lfo[0].phase = -1e-12f; },
         [](const Patch& p) { EXPECT_EQ(p.mod.lfo[0].phase, 0.0f); }},
        {"LFO rate keeps the sanitiser's wider range",
         [](Patch& p) {
             p.mod.lfo[0].rate = 70.0f;
             p.mod.lfo[1].rate = 0.0f;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.mod.lfo[0].rate, 70.0f);
             EXPECT_EQ(p.mod.lfo[1].rate, 0.001f);
         }},
        {"disabled routes that hold settings are marked bypassed",
         [](Patch& p) {
             p.mod.route[0].depth = 0.5f;      // off, in use
             p.mod.route[1].enabled = true;    // on
             // The bypassed mark belongs to routes that are switched off, so an enabled route
             // loses it and stays enabled.
             p.mod.route[1].bypassed = true;
             p.mod.route[2].bypassed = false;  // off, empty
             // The changed controller number is the one setting in this route. It is clamped from
             // 200 to 127 and still suffices to count the route as in use, unlike the empty route
             // 2.
             p.mod.route[3].cc = 200;
         },
         [](const Patch& p) {
             EXPECT_TRUE(p.mod.route[0].bypassed);
             EXPECT_FALSE(p.mod.route[1].bypassed);
             EXPECT_TRUE(p.mod.route[1].enabled);
             EXPECT_FALSE(p.mod.route[2].bypassed);
             EXPECT_EQ(p.mod.route[3].cc, 127);
             EXPECT_TRUE(p.mod.route[3].bypassed);
         }},
        {"a route with an unknown source is switched off",
         [](Patch& p) {
             p.mod.route[0].enabled = true;
             p.mod.route[0].source = static_cast<ModSourceKind>(10);
         },
         [](const Patch& p) {
             EXPECT_FALSE(p.mod.route[0].enabled);
             EXPECT_FALSE(p.mod.route[0].bypassed) << "an unknown source is not a route in use";
         }},
        {"expression text is terminated",
         [](Patch& p) {
             // Filling the whole array leaves no terminator, so reading it as a C string would run
             // past the end. The sanitiser may overwrite the last byte alone; the check on the
             // byte before it guards against cutting off more text than needed.
             for (char& c : p.mod.route[5].expression.text)
                 c = 'x';
         },
         [](const Patch& p) {
             EXPECT_EQ(p.mod.route[5].expression.text[kExpressionTextBytes - 1], '\0');
             EXPECT_EQ(p.mod.route[5].expression.text[kExpressionTextBytes - 2], 'x');
         }},
        {"performance mode 1 becomes a note lane with the performance gate and swing",
         [](Patch& p) {
             p.performance.mode = PerformanceMode::Arpeggio;
             p.performance.gate = 0.4f;
             p.performance.swing = 0.2f;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.performance.mode, PerformanceMode::Keys);
             // ASSERT_TRUE returns from this lambda alone, so a missing lane skips the checks
             // below it but the remaining rows still run. The old mode must take a single free
             // lane, hence lane 1 stays absent.
             ASSERT_TRUE(p.rhythm[0].present);
             EXPECT_TRUE(p.rhythm[0].notes);
             EXPECT_EQ(p.rhythm[0].gate, 0.4f);
             EXPECT_EQ(p.rhythm[0].swing, 0.2f);
             EXPECT_FALSE(p.rhythm[1].present);
         }},
        {"performance mode 1 with every lane taken only resets the mode",
         [](Patch& p) {
             p.performance.mode = PerformanceMode::Arpeggio;
             for (int i = 0; i < kRhythmLaneCount; ++i) {
                 p.rhythm[i].present = true;
                 p.rhythm[i].id = static_cast<std::uint32_t>(i + 1);
                 // Lane gates of 0.5 against a performance gate of 0.9 make an overwritten lane
                 // visible: with no free lane, the gate must not be copied into one that is in
                 // use.
                 p.rhythm[i].gate = 0.5f;
             }
             p.performance.gate = 0.9f;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.performance.mode, PerformanceMode::Keys);
             for (const RhythmLane& lane : p.rhythm)
                 EXPECT_EQ(lane.gate, 0.5f);
         }},
        {"bpm 10 is clamped to 30 before tempo sync",
         [](Patch& p) {
             p.performance.bpm = 10.0f;
             // This depends on the order of steps. A quarter note is one beat, which lasts 60 / 30
             // = 2 s at the clamped tempo. Syncing first would use 10 BPM and give 6 s, a length
             // the 30 s release limit would not catch.
             p.tempo.control[17] = 17; // shared envelope release on "1/4"
         },
         [](const Patch& p) {
             EXPECT_EQ(p.performance.bpm, 30.0f);
             EXPECT_FLOAT_EQ(p.env.release, 2.0f);
         }},
        {"an impossible division byte is cleared and the value kept",
         [](Patch& p) {
             // Division bytes run from 0 to 33, so 40 names none. Byte 17 on control 9 is a real
             // division on a control that cannot be synced. Both are cleared, and the values they
             // would have driven keep their defaults.
             p.tempo.control[147] = 40;
             p.tempo.control[9] = 17;
         },
         [](const Patch& p) {
             EXPECT_EQ(p.tempo.control[147], 0);
             EXPECT_EQ(p.fx.delay_time, 0.31f);
             EXPECT_EQ(p.tempo.control[9], 0) << "the cutoff cannot follow the tempo";
             EXPECT_EQ(p.filter.cutoff, 5200.0f);
         }},
    };
    for (const EdgeCase& c : cases) {
        // The trace adds the row's name to a failure reported from inside the callbacks, whose
        // line numbers alone would not tell which call of the loop failed.
        SCOPED_TRACE(c.name);
        c.expect(*Sanitised(c.damage));
    }
}

TEST(SanitizePatch, DefaultPatchOnlyLosesItsSpareSlot)
{
    // A default that the sanitiser would alter makes the two images differ. Change a default and
    // its limits together, or a freshly made patch will no longer survive sanitising unchanged.
    auto p = std::make_unique<Patch>();
    SanitizePatch(*p);
    auto expected = std::make_unique<Patch>();
    expected->mix.engine[kSlotSpare].enabled = false;
    expected->mix.engine[kSlotSpare].level = 0.0f;
    EXPECT_TRUE(kestrune::dsp::testing::FieldImage(*p) == kestrune::dsp::testing::FieldImage(*expected));
}

TEST(EditControlValue, FreeControlStaysFree)
{
    Patch p;
    EditControlValue(p, 147, 0.5f);
    EXPECT_EQ(p.tempo.control[147], 0);
    EXPECT_EQ(p.fx.delay_time, 0.5f);
}

TEST(EditControlValue, SyncedControlMovesToTheNearestDivision)
{
    Patch p;
    p.tempo.control[147] = 17; // delay time on "1/4"
    // One beat lasts 0.5 s at the default 120 BPM, so 1/4 T is 2/3 × 0.5 = 0.333 s, closer to the
    // requested 0.31 than 1/8 at 0.25 or 1/8 D at 0.375. The delay then takes the division's exact
    // length, not the requested value.
    EditControlValue(p, 147, 0.31f);
    EXPECT_EQ(p.tempo.control[147], 16) << "1/4 T";
    EXPECT_FLOAT_EQ(p.fx.delay_time, 1.0f / 3.0f);

    // At 30 BPM the shortest division, 1/128 T, lasts 41.7 ms: a release far below it
    // moves to that division.
    p.performance.bpm = 30.0f;
    p.tempo.control[17] = 20;
    EditControlValue(p, 17, 0.0001f);
    EXPECT_EQ(p.tempo.control[17], 1);
    EXPECT_FLOAT_EQ(p.env.release, 1.0f / 24.0f);
}

TEST(EditControlValue, SyncedControlWithoutFittingDivisionIsFreed)
{
    Patch p;
    // Chorus depth 0..30 ms at 30 BPM: the shortest division is 41.7 ms, so none fits.
    p.performance.bpm = 30.0f;
    // The lowered tempo matters: at 120 BPM 1/128 T lasts 10.4 ms and would fit the chorus depth.
    // When nothing fits, the control becomes free and the requested 12 ms is stored as it is.
    p.tempo.control[145] = 5;
    EditControlValue(p, 145, 12.0f);
    EXPECT_EQ(p.tempo.control[145], 0);
    EXPECT_EQ(p.fx.chorus_depth, 12.0f);
}

TEST(EditControlValue, FromNormalizedPositionsAreLimited)
{
    Patch p;
    SetControlFromNormalized(p, 9, 2.0f);
    EXPECT_EQ(p.filter.cutoff, 24000.0f);
    SetControlFromNormalized(p, 9, -1.0f);
    EXPECT_EQ(p.filter.cutoff, 20.0f);
    // A NaN position gives the bottom of the range, as Clamp01 does, so no NaN reaches the patch
    // through this call.
    SetControlFromNormalized(p, 10, kNaN);
    EXPECT_EQ(p.filter.resonance, 0.0f);
    EXPECT_FALSE(p.mix.engine[kSlotSpare].enabled) << "the edit sanitises the whole patch";
    p.tempo.control[147] = 17;
    SetControlFromNormalized(p, 147, 0.0f); // 1 ms: the shortest delay division at 120 BPM
    EXPECT_EQ(p.tempo.control[147], 1);
}

TEST(EnvelopeRules, ClampsNeutralityAndReleaseStages)
{
    // Infinity gives 0, not 1: non-finite input is rejected before the range is applied.
    // SanitizeEnvelope below differs, since its infinite release stops at the upper limit of 30 s.
    EXPECT_EQ(Clamp01(kInf), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(kNaN), 0.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);

    // The values fill attack, decay, sustain, release and then the attack, decay and release
    // curves in declaration order, so reordering the struct's members would silently shift them.
    EnvelopeParams env{0.0f, 50.0f, 2.0f, kInf, -3.0f, kNaN, 0.5f};
    SanitizeEnvelope(env);
    EXPECT_EQ(env.attack, 0.0001f);
    EXPECT_EQ(env.decay, 20.0f);
    EXPECT_EQ(env.sustain, 1.0f);
    EXPECT_EQ(env.release, 30.0f);
    EXPECT_EQ(env.attack_curve, -1.0f);
    EXPECT_EQ(env.decay_curve, EnvelopeParams{}.decay_curve);
    EXPECT_EQ(env.release_curve, 0.5f);

    EXPECT_TRUE(IsNeutralEnvelope(NeutralEnvelope()));
    EnvelopeParams almost = NeutralEnvelope();
    almost.release = 0.002f;
    EXPECT_FALSE(IsNeutralEnvelope(almost));
    // Starting again from the neutral envelope leaves the curve as the single difference, so the
    // two near misses, a 2 ms release and a curve of -0.0002, are judged separately.
    almost = NeutralEnvelope();
    almost.decay_curve = -0.0002f;
    EXPECT_FALSE(IsNeutralEnvelope(almost));

    Patch p;
    const ReleaseStages derived = DefaultReleaseStages(p);
    EXPECT_TRUE(derived.env);
    for (bool flag : derived.source)
        EXPECT_FALSE(flag);
    // Both slots get the same audible release, but the derivation flags FM alone, because the
    // spare slot is left out whatever its envelope holds.
    p.mix.engine[kSlotFm].amp_env.release = 0.5f;
    p.mix.engine[kSlotSpare].amp_env.release = 0.5f;
    EXPECT_TRUE(DefaultReleaseStages(p).source[kSlotFm]);
    EXPECT_FALSE(DefaultReleaseStages(p).source[kSlotSpare]);

    EnsureReleaseStages(p);
    EXPECT_TRUE(p.release_stages.assigned);
    EXPECT_TRUE(p.release_stages.source[kSlotFm]);
    // Both envelopes are made neutral to show that a second call does not derive again. The FM
    // flag proves this; the env flag cannot, since a fresh derivation would also set it, as the
    // last check shows.
    p.mix.engine[kSlotFm].amp_env = NeutralEnvelope();
    p.env = NeutralEnvelope();
    EnsureReleaseStages(p);
    EXPECT_TRUE(p.release_stages.source[kSlotFm]) << "assigned flags stay when the envelopes change";
    EXPECT_TRUE(p.release_stages.env);
    EXPECT_TRUE(DefaultReleaseStages(p).env);
}
