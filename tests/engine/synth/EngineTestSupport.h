/*
 * Shared helpers that build a patch, play it and read the result. Route, ExpressionRoute and
 * TypedRoute make entries for a patch, MakeEngine turns the patch into a prepared engine, and
 * after NoteOn the test calls Render, then looks at the samples or at LiveNormalized.
 */
#pragma once
#include "engine/ExpressionCompiler.h"
#include "engine/synth/SynthEngine.h"
#include "engine/synth/VisualSnapshot.h"
#include "model/ControlTable.h"
#include "model/Patch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrune::dsp::engine_test {

inline constexpr double kRate = 48000.0;

// A prepared engine playing `patch`; engines live on the heap like every owner keeps them.
inline std::unique_ptr<SynthEngine> MakeEngine(const Patch& patch = Patch{}, double rate = kRate,
                                               std::uint64_t block = 512, Quality quality = Quality::Factor2)
{
    auto engine = std::make_unique<SynthEngine>();
    // The largest block is 512 by default, so Render's default of 256 fits.
    engine->Prepare(rate, block, quality);
    engine->SetPatch(patch);
    return engine;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Renders `samples` samples in blocks of `block` into fresh zeroed buffers.
inline Stereo Render(SynthEngine& engine, std::size_t samples, std::size_t block = 256)
{
    // The engine adds to what the buffers hold, so only zeroed ones return its output alone.
    Stereo out{std::vector<float>(samples, 0.0f), std::vector<float>(samples, 0.0f)};
    for (std::size_t start = 0; start < samples; start += block) {
        // The last block may be shorter: 12000 samples are 46 blocks of 256 and one of 224. A
        // block of 0 would never advance.
        const std::size_t n = std::min(block, samples - start);
        engine.Render({out.left.data() + start, n, out.right.data() + start, n});
    }
    return out;
}

inline float Peak(const std::vector<float>& x)
{
    float peak = 0.0f;
    // An empty vector gives 0. A NaN sample is passed over, because std::max keeps its first
    // argument when the comparison fails, so finiteness needs its own check.
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

inline Patch WithVoiceLimit(Patch patch, int limit)
{
    patch.performance.voice_limit = static_cast<std::uint8_t>(limit);
    return patch;
}

// The snapshot's live value of a control as a normalised position.
inline float LiveNormalized(const SynthEngine& engine, ControlId id)
{
    VisualSnapshot snapshot;
    engine.CaptureVisualSnapshot(snapshot);
    return ValueToNormalized(id, snapshot.live_values[id]);
}

inline ModulationRoute Route(ModSourceKind source, ControlId destination, ModMode mode, float depth, float bias = 0.0f)
{
    // Fields without a parameter, such as cc, keep their defaults; callers set them afterwards.
    ModulationRoute r;
    r.enabled = true;
    r.source = source;
    r.destination = destination;
    r.mode = mode;
    r.depth = depth;
    r.bias = bias;
    return r;
}

inline ModulationRoute ExpressionRoute(const char* text, ControlId destination, float depth = 1.0f)
{
    // Starts as an Add route; a test that wants Transform changes the mode on the result.
    ModulationRoute r = Route(ModSourceKind::Expression, destination, ModMode::Add, depth);
    r.expression = CompileExpression(text).program;
    return r;
}

inline EngineRoute TypedRoute(EngineSignalSource source, EngineRouteTarget target, ControlId control, float amount,
                              EngineRouteAdapter adapter = EngineRouteAdapter::Auto)
{
    EngineRoute r;
    r.enabled = true;
    r.source = source;
    r.target = target;
    r.control = control;
    r.amount = amount;
    r.adapter = adapter;
    r.slew = 0.0f;
    return r;
}

} // namespace kestrune::dsp::engine_test
