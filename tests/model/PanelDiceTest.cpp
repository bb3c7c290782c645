/*
 * Tests the dice of the panels and of single rhythm lanes: which may roll, what a roll may change
 * and how a seed fixes the result. The first test rolls randomly locked sounds on each panel and
 * compares before and after, and the later ones set up small patches for one rule at a time.
 * Several fill the fields with values a roll cannot produce, so untouched entries can be told from
 * rolled ones. RandomizePanel and RandomizeRhythmLane return a new patch, so the source stays
 * available as the reference.
 */
#include "LockedSoundFixtures.h"
#include "PatchFieldVisitor.h"
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/EngineRouteTyping.h"
#include "model/Locks.h"
#include "model/PanelDice.h"
#include "model/RandomPatch.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"
#include "ui/sequence/harmony/ChordProgressions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace kestrune::dsp;
using namespace kestrune::dsp::testing;

TEST(PanelDice, EveryPanelKeepsLocksAndTempoAndRepeatsForTheSameSeed)
{
    // One fixed generator supplies both the sounds and the roll seeds, so a failing sound and
    // panel number come up again on the next run.
    TestRandom rng{{0xD1CE}};
    int changedRolls = 0;
    for (int n = 0; n < 16; ++n) {
        const auto p = RandomLockedSound(rng);
        const auto image = FieldImage(*p);
        for (LockPanel panel = 0; panel < kLockPanelCount; ++panel) {
            const std::string what = "sound " + std::to_string(n) + " panel " + std::to_string(panel);
            const std::uint64_t seed = rng();
            const auto rolled = std::make_unique<Patch>(RandomizePanel(*p, panel, seed));
            const auto rolledImage = FieldImage(*rolled);
            // The same patch, panel and seed must give the same image. This one is an ASSERT, as
            // the checks below mean little when a roll does not repeat.
            ASSERT_TRUE(FieldImage(RandomizePanel(*p, panel, seed)) == rolledImage) << what << ": same seed";
            changedRolls += rolledImage == image ? 0 : 1;
            // A refused panel must return the patch unchanged, so callers may roll without asking
            // CanRandomizePanel first.
            if (!CanRandomizePanel(*p, panel)) {
                EXPECT_TRUE(rolledImage == image) << what << ": a disabled dice changes nothing";
            }
            ExpectLockedPartsKept(*p, image, *rolled, rolledImage, what, panel == kPanelWholeSound);

            // Synced controls are never diced. A whole new sound keeps every division, so its
            // synced values follow the same divisions again at any tempo.
            auto synced = std::make_unique<Patch>(*rolled);
            auto original = std::make_unique<Patch>(*p);
            if (panel == kPanelWholeSound) {
                ApplyTempoSync(*synced, 96.0f);
                ApplyTempoSync(*original, 96.0f);
            }
            for (int id = 0; id < kControlCount; ++id) {
                const auto c = static_cast<ControlId>(id);
                // Free controls may change, and ids without a descriptor are skipped, so only
                // synced controls that can be read are compared.
                if (p->tempo.control[id] != kTempoFree && FindControlDescriptor(c) != nullptr) {
                    EXPECT_TRUE(SameValue(GetControlValue(*synced, c), GetControlValue(*original, c)))
                        << what << ": synced control " << id;
                }
            }
            // Stops after the first failing panel, including failures recorded inside
            // ExpectLockedPartsKept. Without this, one broken rule could print a message for
            // hundreds of rolls.
            if (HasFailure())
                return;
        }
    }
    // More than 160 rolls have to differ, an average above ten panels for each of the 16 sounds. A
    // dice that did nothing would pass the lock checks and fail here.
    EXPECT_GT(changedRolls, 16 * 10) << "most rolls change something";
}

TEST(PanelDice, ControlsOfPanels)
{
    // Vector equality also checks the order of the ids, not just which ones belong to the panel.
    EXPECT_EQ(ControlsOfLockPanel(kPanelChorus), (std::vector<ControlId>{143, 144, 145}));
    EXPECT_EQ(ControlsOfLockPanel(kPanelModulation), (std::vector<ControlId>{154, 155, 156, 157}));
    EXPECT_TRUE(ControlsOfLockPanel(kPanelSpareSource).empty());
    EXPECT_TRUE(ControlsOfLockPanel(kPanelEngineRoutes).empty());
    // An id past the last panel gives an empty list instead of reading out of bounds.
    EXPECT_TRUE(ControlsOfLockPanel(22).empty());
}

// A table of small setups, each applied to a default patch, with the answer CanRandomizePanel must
// give. The name is only used in the failure message.
TEST(PanelDice, WhichPanelsMayRoll)
{
    struct Case {
        std::string name;
        std::function<void(Patch&)> setup;
        LockPanel panel;
        bool may;
    };
    const auto none = [](Patch&) {};
    // Target and control are left at their defaults. The default control is 9, which is why the
    // locked case below sets lock.control[9].
    const auto route = [](Patch& p) { p.route.engine[2] = EngineRoute{true, EngineSignalSource::Velocity}; };
    // Locks act at several levels here. A single locked panel is enough to refuse the whole sound,
    // a panel's own flag refuses that panel, and the motion lock reaches the keyboard without its
    // own flag being set. Empty modulation slots do not refuse a roll, since they can be filled.
    const std::vector<Case> cases = {
        {"step sequence", none, kPanelStepSequence, true},
        {"chord pads", none, kPanelKeyboard, true},
        {"whole sound", none, kPanelWholeSound, true},
        {"whole sound locked", [](Patch& p) { p.lock.panel[4] = true; }, kPanelWholeSound, false},
        {"own flag", [](Patch& p) { p.lock.panel[2] = true; }, kPanelStepSequence, false},
        {"motion lock encloses the keyboard", [](Patch& p) { p.lock.motion = true; }, kPanelKeyboard, false},
        {"modulation with empty slots", none, kPanelModulation, true},
        {"engine routes: none enabled, controls free", none, kPanelEngineRoutes, true},
        {"engine routes: an enabled route into a free control", route, kPanelEngineRoutes, true},
        {"engine routes: its control locked", [&](Patch& p) { route(p); p.lock.control[9] = true; }, kPanelEngineRoutes,
         false},
        {"engine routes: master route guarded by GAIN",
         [](Patch& p) {
             // A route to the master output has no control of its own, so the lock on GAIN,
             // control 0, decides whether it may change.
             p.route.engine[0] = EngineRoute{true, EngineSignalSource::FmAudio, EngineRouteTarget::MasterAudio};
             p.lock.control[0] = true;
         },
         kPanelEngineRoutes, false},
        {"engine routes: bus route guarded by CUTOFF",
         [](Patch& p) {
             p.route.engine[0] = EngineRoute{true, EngineSignalSource::FmAudio, EngineRouteTarget::FilterBus};
             // Locks GAIN and not CUTOFF. A bus route is guarded by CUTOFF alone, so this lock
             // leaves the dice available.
             p.lock.control[0] = true;
         },
         kPanelEngineRoutes, true},
        {"reverb", none, kPanelReverb, true},
        {"reverb: every control locked", [](Patch& p) { p.lock.space = true; }, kPanelReverb, false},
        {"reverb: every control synced or locked",
         [](Patch& p) {
             // Locks 149, 150, 152 and 153 but leaves 151 open. Setting a tempo division on 151
             // then removes the last control the dice could change, which shows that locked and
             // synced controls count together.
             for (int id = 149; id <= 153; ++id)
                 p.lock.control[id] = id != 151;
             p.tempo.control[151] = 3;
         },
         kPanelReverb, false},
        {"the spare source panel holds no control", none, kPanelSpareSource, false},
        {"past the last panel", none, 22, false},
    };
    for (const Case& c : cases) {
        // A new patch for each case keeps one setup from leaking into the next.
        Patch p;
        c.setup(p);
        EXPECT_EQ(CanRandomizePanel(p, c.panel), c.may) << c.name;
    }
}

TEST(PanelDice, EngineRoutesWithoutEnabledRoutesGetUpToThreeTypedRoutes)
{
    // Starts without enabled routes but with the bus filter locked, so the new routes have locked
    // controls they must avoid.
    const auto p = SanitisedPatch([](Patch& q) { q.lock.bus_filter = true; });
    const auto catalogue = RouteAdapterCatalogue();
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const Patch rolled = RandomizePanel(*p, kPanelEngineRoutes, seed);
        int enabled = 0;
        for (const EngineRoute& r : rolled.route.engine) {
            if (!r.enabled)
                continue;
            ++enabled;
            EXPECT_EQ(r.target, EngineRouteTarget::Control);
            // A new route must pass the same typing check as any other route, with a source that
            // fits its control through an adapter in the catalogue.
            EXPECT_TRUE(TypeEngineRoute(r, catalogue).accepted);
            EXPECT_FALSE(IsControlLocked(*p, r.control));
            EXPECT_FALSE(IsMacroControl(r.control));
            // New routes draw their source only from the enum values 4 to 8.
            EXPECT_GE(static_cast<int>(r.source), 4);
            EXPECT_LE(static_cast<int>(r.source), 8);
            // New routes start with a modest positive amount, at least 0.08 and below 0.3.
            EXPECT_GE(r.amount, 0.08f);
            EXPECT_LT(r.amount, 0.3f);
        }
        EXPECT_GE(enabled, 1);
        EXPECT_LE(enabled, 3);
    }
}

TEST(PanelDice, EngineRoutesKeepSignsSyncedSlewsAndLockedRoutes)
{
    const auto p = SanitisedPatch([](Patch& q) {
        // Three routes for three rules: a negative amount, a bus target with a synced slew, and a
        // route whose control is locked.
        q.route.engine[0] = EngineRoute{true, EngineSignalSource::Pressure, EngineRouteTarget::Control, 10,
                                        EngineRouteAdapter::Auto, -0.6f};
        q.route.engine[1] = EngineRoute{true, EngineSignalSource::AdditiveAudio, EngineRouteTarget::FilterBus, 9,
                                        EngineRouteAdapter::Direct, 0.5f, 0.0f, 0.2f, 7};
        q.route.engine[2] = EngineRoute{true, EngineSignalSource::Velocity, EngineRouteTarget::Control, 138,
                                        EngineRouteAdapter::Auto, 0.9f};
        q.lock.control[138] = true;
    });
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        const Patch rolled = RandomizePanel(*p, kPanelEngineRoutes, seed);
        // The old -0.6 lies outside the accepted range of -0.5 to -0.08, so passing also shows
        // that the amount was drawn anew while its sign stayed.
        EXPECT_LE(rolled.route.engine[0].amount, -0.08f) << "the sign carries over";
        EXPECT_GT(rolled.route.engine[0].amount, -0.5f);
        EXPECT_GE(rolled.route.engine[0].slew, 0.005f);
        EXPECT_EQ(rolled.route.engine[1].target, EngineRouteTarget::FilterBus) << "only control routes re-aim";
        EXPECT_EQ(rolled.route.engine[1].slew, p->route.engine[1].slew) << "a synced slew stays";
        EXPECT_NE(rolled.route.engine[1].amount, 0.5f);
        // Compares the whole record, so source, adapter and slew are covered as well as the
        // amount.
        EXPECT_EQ(std::memcmp(&rolled.route.engine[2], &p->route.engine[2], sizeof(EngineRoute)), 0)
            << "a route into a locked control is left alone";
        // Slot 3 was empty from the start. With other routes enabled, a roll only reworks those
        // and leaves free slots alone.
        EXPECT_FALSE(rolled.route.engine[3].enabled) << "no new routes while some are enabled";
    }
}

// Checks how many steps a roll fills and which values it gives them, for several lengths, bar
// counts and root notes.
TEST(PanelDice, StepSequenceRolls)
{
    struct Case {
        std::uint8_t length, bars, root;
        int filled;
    };
    // A length of 0 means 16 steps per bar, capped at 128: 12 bars would be 192 and become 128, 3
    // bars give 48, and 0 bars count as one and give 16. An explicit length wins over the bars and
    // has the same cap, so 200 becomes 128 and 5 stays 5.
    const std::vector<Case> cases = {{0, 12, 60, 128}, {200, 1, 60, 128}, {0, 0, 60, 16}, {0, 3, 60, 48},
                                     {5, 8, 120, 5}};
    for (const Case& c : cases) {
        Patch p;
        p.performance.sequence_length = c.length;
        p.performance.bars = c.bars;
        p.performance.sequence_root = c.root;
        // Velocity 1 lies outside the rolled range of 75 to 112, so a step that still holds it was
        // not touched.
        for (PerformanceStep& s : p.performance.step)
            s = PerformanceStep{false, -5, 1};
        for (std::uint64_t seed : {2ULL, 3ULL}) {
            const Patch rolled = RandomizePanel(p, kPanelStepSequence, seed);
            const PerformanceSettings& perf = rolled.performance;
            // The first step is on for each seed, so a rolled sequence is never silent at its
            // start.
            EXPECT_TRUE(perf.step[0].enabled);
            int on = 0;
            for (int j = 0; j < kSequenceStepCount; ++j) {
                const PerformanceStep& s = perf.step[j];
                if (j >= c.filled) {
                    EXPECT_EQ(s.velocity, 1) << "steps past the length keep their values";
                    continue;
                }
                on += s.enabled ? 1 : 0;
                EXPECT_GE(s.velocity, 75);
                EXPECT_LE(s.velocity, 112);
                EXPECT_GE(s.note, 0);
                // Note offsets reach up to an octave but keep root plus offset within the MIDI
                // limit of 127. With root 120 the highest offset is 127 - 120 = 7.
                EXPECT_LE(s.note, std::min(12, 127 - c.root));
            }
            EXPECT_GE(perf.gate, 0.45f);
            EXPECT_LT(perf.gate, 0.85f);
            EXPECT_GE(perf.swing, 0.0f);
            EXPECT_LT(perf.swing, 0.2f);
            // Only the full 128 steps are enough to judge the density. Four in five would be about
            // 102, so 80 leaves room for chance.
            if (c.filled == 128) {
                EXPECT_GT(on, 80) << "about four steps in five are on";
            }
        }
    }
}

TEST(PanelDice, ChordPadsComeFromTheProgressionTable)
{
    namespace harmony = kestrune::desktop::harmony;
    for (bool enabled : {false, true}) {
        Patch p;
        p.keyboard.enabled = enabled;
        for (std::uint64_t seed : {11ULL, 12ULL}) {
            const Patch rolled = RandomizePanel(p, kPanelKeyboard, seed);
            // A generator with the same seed repeats the draws behind the roll. They are stored in
            // variables first because the order in which C++ evaluates function arguments is not
            // fixed. The third draw feeds the second argument and the second draw the third, so
            // the order of use differs from the order of drawing.
            std::mt19937_64 draws(seed);
            const std::uint64_t x1 = draws(), x2 = draws(), x3 = draws();
            ChordKeyboard expected = harmony::BuildChordProgression(
                static_cast<unsigned>(x1 % 54), static_cast<int>(x3 % 12), static_cast<unsigned>(x2 % 14), true,
                harmony::VoicingOptions{0, -1, 0}, 48);
            EXPECT_EQ(rolled.keyboard.enabled, enabled);
            // Whether the keyboard is on belongs to the user and not to the roll, so the flag is
            // copied over before the byte comparison.
            expected.enabled = enabled;
            EXPECT_EQ(std::memcmp(&rolled.keyboard, &expected, sizeof(ChordKeyboard)), 0) << seed;
            EXPECT_NE(rolled.keyboard.labels[0][0], '\0');
        }
    }
    // The modulo 54 above must match the table size. If a progression is added, the expected index
    // has to follow.
    EXPECT_EQ(harmony::ChordProgressions().size(), 54u);
}

TEST(PanelDice, RhythmLaneRolls)
{
    Patch p;
    // Lane 4 is the only one present, so slot 0 is the first free one for the checks further down.
    p.rhythm[4].present = true;
    p.rhythm[4].length = 12;
    // The value -1 cannot come out of a roll, whose values start at 0.4, so it marks untouched
    // steps.
    for (RhythmStep& s : p.rhythm[4].step)
        s = RhythmStep{false, -1.0f};
    const Patch rolled = RandomizeRhythmLane(p, 4, 31);
    const RhythmLane& lane = rolled.rhythm[4];
    EXPECT_LE(static_cast<int>(lane.note_direction), 5);
    EXPECT_GE(lane.octaves, 1);
    EXPECT_LE(lane.octaves, 3);
    EXPECT_GE(lane.gate, 0.45f);
    EXPECT_LT(lane.gate, 0.85f);
    EXPECT_LT(lane.swing, 0.2f);
    EXPECT_TRUE(lane.step[0].enabled);
    // Only the 12 steps within the lane length are rolled. The rest must keep their marker.
    for (int i = 0; i < kRhythmStepCount; ++i) {
        if (i < 12) {
            EXPECT_GE(lane.step[i].value, 0.4f);
            EXPECT_LT(lane.step[i].value, 1.0f);
        } else {
            EXPECT_EQ(lane.step[i].value, -1.0f) << "steps past the length stay";
        }
    }
    EXPECT_TRUE(FieldImage(RandomizeRhythmLane(p, 4, 31)) == FieldImage(rolled));

    // A lane index of -1 asks for a new lane.
    const Patch added = RandomizeRhythmLane(p, -1, 31);
    EXPECT_TRUE(added.rhythm[0].present) << "a new note lane in the first free slot";
    EXPECT_TRUE(added.rhythm[0].notes);
    EXPECT_TRUE(added.rhythm[0].step[0].enabled);
    // Lane 9 is not present, so the request turns into adding a lane. It goes to slot 0 and not to
    // the index that was asked for.
    const Patch absent = RandomizeRhythmLane(p, 9, 31);
    EXPECT_TRUE(absent.rhythm[0].present) << "an absent lane is added first";
    EXPECT_FALSE(absent.rhythm[9].present);

    // Three ways to be refused: the lane's own lock, the motion lock, and a new lane with no free
    // slot left. Each must return the patch unchanged.
    Patch locked = p;
    locked.rhythm[4].random_locked = true;
    EXPECT_TRUE(FieldImage(RandomizeRhythmLane(locked, 4, 31)) == FieldImage(locked));
    Patch motion = p;
    motion.lock.motion = true;
    EXPECT_TRUE(FieldImage(RandomizeRhythmLane(motion, 4, 31)) == FieldImage(motion));
    Patch full = p;
    for (RhythmLane& l : full.rhythm)
        l.present = true;
    EXPECT_TRUE(FieldImage(RandomizeRhythmLane(full, -1, 31)) == FieldImage(full));
}
