/*
 * Builds patches for the bank's sound definitions and wraps them as documents. A sound starts from
 * HybridPatch, sets its own fields, then passes the same patch by reference to the delay, route
 * and macro helpers. BankDocument or MorphDocument comes last: each sanitises its own copy, so
 * later changes to the caller's patch do not reach the document.
 */
#include "tools/factory_bank/BankVoicing.h"

#include "io/PatchTags.h"
#include "model/RelativeMacros.h"
#include "model/SanitizePatch.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kestrune::io::bank {

dsp::Patch HybridPatch(float subtractive, float fm, float additive, float wavetable)
{
    dsp::Patch patch;
    patch.architecture = dsp::Architecture::Hybrid;
    patch.hybrid = {subtractive, fm, additive, wavetable};
    // The FM source starts as a lone carrier, so each sound adds only the modulators it uses.
    std::fill(std::begin(patch.fm.matrix), std::end(patch.fm.matrix), 0.0f);
    for (int op = 1; op < dsp::kFmOperatorCount; ++op)
        patch.fm.op[op].level = 0.0f;
    return patch;
}

void SetSyncedDelay(dsp::Patch& patch, std::uint8_t division, float mix, float feedback)
{
    patch.tempo.control[control::kDelayTime] = division; // sanitising writes the time for the patch tempo
    patch.fx.delay_mix = mix;
    patch.fx.delay_feedback = feedback;
}

void SetModulationRoute(dsp::Patch& patch, int routeIndex, dsp::ModSourceKind source, dsp::ControlId destination,
                        float depth)
{
    if (routeIndex < 0 || routeIndex >= dsp::kModulationRouteCount)
        throw std::logic_error("bank modulation route index out of range");
    // Every field shown here is overwritten, so using an index twice in one sound replaces the
    // earlier route.
    dsp::ModulationRoute& route = patch.mod.route[routeIndex];
    route.enabled = true;
    route.source = source;
    route.destination = destination;
    route.mode = dsp::ModMode::Add;
    route.depth = depth;
}

void AddMacro(dsp::Patch& patch, std::string_view name, std::initializer_list<MacroTargetDepth> targets)
{
    std::vector<dsp::ControlId> ids;
    for (const MacroTargetDepth& target : targets)
        ids.push_back(target.control);
    const int slot = dsp::CreateRelativeMacro(patch, ids, name);
    if (slot < 0)
        throw std::logic_error("bank macro cannot be created: " + std::string(name));
    dsp::RelativeMacro& macro = patch.macro[slot];
    // Depths are paired with targets by position, which relies on CreateRelativeMacro storing the
    // targets in the order of ids.
    std::size_t index = 0;
    for (const MacroTargetDepth& target : targets)
        macro.target[index++].depth = target.depth;
}

void AddToneAndSpaceMacros(dsp::Patch& patch, std::initializer_list<MacroTargetDepth> tone)
{
    AddMacro(patch, "TONE", tone);
    AddMacro(patch, "SPACE", {{control::kReverbMix, 0.3f}, {control::kDelayMix, 0.2f}});
}

PatchDocument BankDocument(std::string name, const dsp::Patch& patch, std::string_view tags)
{
    PatchDocument document;
    document.patch = patch;
    dsp::SanitizePatch(document.patch);
    document.name = std::move(name);
    document.tags = ParseTagList(tags);
    return document;
}

PatchDocument MorphDocument(std::string name, const dsp::Patch& a, const dsp::Patch& b, float position,
                            std::string_view tags)
{
    auto pair = std::make_shared<PatchSnapshots>();
    pair->a = a;
    pair->b = b;
    pair->position = position;
    dsp::SanitizePatch(pair->a);
    dsp::SanitizePatch(pair->b);
    // The document takes one whole endpoint, not a blend: 0.4 gives a, 0.5 gives b. The generator
    // later compares it with the blend at this position, so a value between the ends passes only
    // if both write the same text.
    PatchDocument document = BankDocument(std::move(name), position < 0.5f ? pair->a : pair->b, tags);
    // The pair is handed over only now, because the line above still reads an endpoint through it.
    document.snapshots = std::move(pair);
    return document;
}

} // namespace kestrune::io::bank
