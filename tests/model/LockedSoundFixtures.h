#pragma once
#include "SplitMix64.h"
#include "VariationTestSupport.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/LockPanels.h"
#include "model/Locks.h"
#include "model/ModulationRouteUse.h"
#include "model/RandomPatch.h"
#include "model/RelativeMacros.h"
#include "model/RhythmLanes.h"
#include "model/SanitizePatch.h"
#include "model/TempoSync.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Test fixtures for the lock invariant: random sounds with random locks, and the check that
// everything those locks protect reads the same in a patch made from the sound.
namespace kestrune::dsp::testing {

// The test's own stream, independent of PatchRandom.
struct TestRandom {
    SplitMix64 next;
    std::uint64_t operator()() { return next(); }
    bool Chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    float Unit() { return static_cast<float>(next() >> 40) / 16777216.0f; }
    ControlId LiveControl()
    {
        for (;;) {
            const auto id = static_cast<ControlId>(next() % kControlCount);
            if (IsMacroTargetable(id))
                return id;
        }
    }
};

inline void SetFlags(TestRandom& rng, bool* flags, int count, double p)
{
    for (int i = 0; i < count; ++i)
        flags[i] = rng.Chance(p);
}

// Random switches and modes, which random sounds otherwise leave at their defaults.
inline void ScrambleSwitches(TestRandom& rng, Patch& p)
{
    for (SourceLayer& layer : p.mix.engine) {
        for (bool* flag : {&layer.enabled, &layer.filter_enabled, &layer.delay_send_enabled, &layer.reverb_send_enabled})
            *flag = rng.Chance(0.7);
        layer.filter_model = static_cast<FilterModel>(rng() % 2);
        layer.filter_mode = static_cast<FilterMode>(rng() % 4);
    }
    EffectsParams& fx = p.fx;
    for (bool* flag : {&fx.saturation_enabled, &fx.tone_enabled, &fx.chorus_enabled, &fx.delay_enabled,
                       &fx.reverb_enabled})
        *flag = rng.Chance(0.7);
    for (bool& output : p.fm.output)
        output = rng.Chance(0.5);
    p.filter.mode = static_cast<FilterMode>(rng() % 4);
    p.classic.osc2_wave = static_cast<ClassicWave>(rng() % 4);
    p.unison.center = 2.0f * rng.Unit();
    p.keyboard.enabled = rng.Chance(0.5);
    p.performance.voice_mode = static_cast<VoiceMode>(rng() % 2);
    p.performance.sequence_length = static_cast<std::uint8_t>(rng() % 129);
}

// A random sound with lanes, macros, locked and parked routes, synced controls and a
// random set of locks, sanitised as every current sound is.
inline std::unique_ptr<Patch> RandomLockedSound(TestRandom& rng)
{
    auto p = std::make_unique<Patch>(RandomizePatch(rng(), static_cast<Architecture>(rng() % 5)));
    for (int n = 0; n < 4; ++n)
        if (rng.Chance(0.5) && AddRhythmLane(p->rhythm, rng.Chance(0.5)) >= 0)
            p->rhythm[n].route[0] = {true, rng.LiveControl(), RhythmRouteMode::Add, 0.4f};
    for (RhythmLane& lane : p->rhythm) {
        lane.random_locked = rng.Chance(0.1);
        if (lane.random_locked)
            lane.level = rng.Unit();
    }
    for (RelativeMacro& macro : p->macro) {
        if (!rng.Chance(0.4))
            continue;
        macro.present = true;
        macro.amount = rng.Unit() - 0.5f;
        for (int t = 0; t < 3; ++t)
            macro.target[t] = {rng.LiveControl(), RelativeMode::Additive, rng.Unit()};
    }
    for (ModulationRoute& route : p->mod.route) {
        if (rng.Chance(0.15)) {
            route.enabled = rng.Chance(0.5);
            route.destination = rng.LiveControl();
            route.source = static_cast<ModSourceKind>(rng() % 3);
            route.depth = rng.Unit() - 0.5f; // parked when not enabled: off but in use
        }
        route.random_locked = rng.Chance(0.1);
    }
    for (EngineRoute& route : p->route.engine)
        if (rng.Chance(0.1)) {
            route.enabled = true;
            route.control = rng.LiveControl();
            route.amount = rng.Unit();
        }
    for (int i = 0; i < 4; ++i) {
        const ControlId id = rng.LiveControl();
        if (TempoSyncKind(id) != TempoSyncUnit::None)
            p->tempo.control[id] = static_cast<std::uint8_t>(1 + rng() % 33);
    }

    ScrambleSwitches(rng, *p);

    const double density = (rng() % 3 == 0) ? 0.02 : (rng() % 2 == 0) ? 0.08 : 0.25;
    PatchLocks& lock = p->lock;
    SetFlags(rng, lock.panel, kLockPanelCount, density);
    lock.panel[kPanelWholeSound] = rng.Chance(0.1);
    SetFlags(rng, lock.control, kControlCount, density);
    SetFlags(rng, lock.source, kSourceSlotCount, density);
    SetFlags(rng, lock.filter, kSourceSlotCount, density);
    SetFlags(rng, lock.shape, kSourceSlotCount, density);
    SetFlags(rng, lock.mix, kSourceSlotCount, density);
    for (bool* flag : {&lock.space, &lock.motion, &lock.voice, &lock.bus_filter, &lock.mixer})
        *flag = rng.Chance(density);
    SanitizePatch(*p);
    return p;
}

// Everything the source's locks protect reads the same in the result. Where locked sections
// are copied (`copiedSections`) a held strip panel also keeps its filter switch, a locked
// wavetable LEVEL its strip switch, and a free route slot whose destination is locked stays
// as it was. The dice follow the control locks alone: a strip held by its parent leaves the
// wavetable FILTER TYPE and ENABLED controls free, and an empty route slot may be filled.
inline void ExpectLockedPartsKept(const Patch& source, const std::vector<unsigned char>& sourceImage,
                                  const Patch& result, const std::vector<unsigned char>& resultImage,
                                  const std::string& what, bool copiedSections = true)
{
    SCOPED_TRACE(what);
    if (source.lock.panel[kPanelWholeSound]) {
        EXPECT_TRUE(resultImage == sourceImage);
        return;
    }
    auto same = [&](const auto& member) { return SameRecord(result, resultImage, sourceImage, member); };
    EXPECT_TRUE(same(result.lock));
    EXPECT_TRUE(same(result.tempo));
    EXPECT_TRUE(same(result.macro));
    for (int id = 0; id < kControlCount; ++id) {
        const auto c = static_cast<ControlId>(id);
        if (IsControlLocked(source, c)) {
            EXPECT_TRUE(SameValue(GetControlValue(result, c), GetControlValue(source, c)))
                << "control " << id << ": " << GetControlValue(source, c) << " became " << GetControlValue(result, c);
        }
    }
    const bool motion = source.lock.motion;
    for (int n = 0; n < kRhythmLaneCount; ++n) {
        if (motion || source.rhythm[n].random_locked) {
            EXPECT_TRUE(same(result.rhythm[n])) << "lane " << n;
        }
    }
    const bool modulationHeld = IsPanelHeld(source, kPanelModulation);
    for (int r = 0; r < kModulationRouteCount; ++r) {
        const ModulationRoute& route = source.mod.route[r];
        const bool aimsAtLocked =
            IsControlLocked(source, route.destination) && (copiedSections || IsModulationRouteInUse(route));
        if (modulationHeld || route.random_locked || aimsAtLocked) {
            EXPECT_TRUE(same(result.mod.route[r])) << "route " << r;
        }
    }
    if (modulationHeld) {
        EXPECT_TRUE(same(result.mod.lfo));
    }
    const bool patchBayHeld = IsPanelHeld(source, kPanelEngineRoutes);
    for (int r = 0; r < kEngineRouteCount; ++r) {
        const EngineRoute& route = source.route.engine[r];
        if (patchBayHeld || (route.target == EngineRouteTarget::Control && IsControlLocked(source, route.control))) {
            EXPECT_TRUE(same(result.route.engine[r])) << "engine route " << r;
        }
    }
    // A locked control keeps the switch that goes with it, unless the switch is a control of
    // its own (the wavetable strip's ENABLED) that the dice may move.
    const struct {
        ControlId id;
        bool resultFlag, sourceFlag;
        ControlId switchControl;
    } switches[] = {
        {143, result.fx.chorus_enabled, source.fx.chorus_enabled, kNoControl},
        {146, result.fx.delay_enabled, source.fx.delay_enabled, kNoControl},
        {149, result.fx.reverb_enabled, source.fx.reverb_enabled, kNoControl},
        {141, result.fx.saturation_enabled, source.fx.saturation_enabled, kNoControl},
        {142, result.fx.tone_enabled, source.fx.tone_enabled, kNoControl},
        {73, result.mix.engine[0].enabled, source.mix.engine[0].enabled, kNoControl},
        {130, result.mix.engine[1].delay_send_enabled, source.mix.engine[1].delay_send_enabled, kNoControl},
        {135, result.mix.engine[2].reverb_send_enabled, source.mix.engine[2].reverb_send_enabled, kNoControl},
        {205, result.mix.engine[4].enabled, source.mix.engine[4].enabled, 223},
    };
    for (const auto& sw : switches) {
        const bool switchFree = sw.switchControl != kNoControl && !IsControlLocked(source, sw.switchControl);
        if (IsControlLocked(source, sw.id) && (copiedSections || !switchFree)) {
            EXPECT_EQ(sw.resultFlag, sw.sourceFlag) << "switch of control " << sw.id;
        }
    }
    // Section locks and panels carry whole records, fields without a control included.
    const PatchLocks& lock = source.lock;
    if (lock.bus_filter) {
        EXPECT_TRUE(same(result.filter));
    }
    if (lock.space || IsPanelHeld(source, kPanelEffects)) {
        EXPECT_TRUE(same(result.fx));
    }
    if (lock.voice) {
        EXPECT_TRUE(same(result.unison));
        EXPECT_TRUE(same(result.env));
    }
    for (int s = 0; s < kSourceSlotCount; ++s) {
        if (lock.panel[kSourcePanelOfSlot[s]]) {
            EXPECT_TRUE(same(result.mix.engine[s])) << "slot " << s;
        }
        if (copiedSections && IsPanelHeld(source, kStripPanelOfSlot[s])) {
            EXPECT_EQ(result.mix.engine[s].filter_enabled, source.mix.engine[s].filter_enabled) << "slot " << s;
        }
    }
    if (IsPanelHeld(source, kPanelKeyboard)) {
        EXPECT_TRUE(same(result.keyboard));
    }
    if (IsPanelHeld(source, kPanelStepSequence)) {
        EXPECT_TRUE(same(result.performance.step));
    }
}

inline void ExpectLockedPartsKept(const Patch& source, const std::vector<unsigned char>& sourceImage,
                                  const Patch& result, const std::string& what)
{
    ExpectLockedPartsKept(source, sourceImage, result, FieldImage(result), what);
}

} // namespace kestrune::dsp::testing
