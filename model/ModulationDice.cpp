/*
 * Rolls new modulation routes from a seed while respecting locks and the routes a user built by
 * hand. Each route is first classed as kept, free or open to a reroll; then the pairs of source
 * and target that no route in use already joins are collected, shuffled and dealt out.
 * CanRandomizeModulation walks the same classes and pairs without changing the patch, so its
 * answer has to stay in step with RandomizeModulationRoutes.
 */
#include "model/ModulationDice.h"

#include "model/ControlTable.h"
#include "model/DiceRandom.h"
#include "model/LockPanels.h"
#include "model/Locks.h"
#include "model/ModulationRouteUse.h"
#include "model/SlotControls.h"
#include "model/SourceLayerEdits.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrune::dsp {
namespace {

constexpr float kAudibleLfoDepth = 0.001f;
constexpr int kTargetSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

// Collects targets in the order they are added, dropping locked controls and duplicates. It refers
// to the patch rather than copying it, so it must not outlive it.
class TargetList {
public:
    explicit TargetList(const Patch& patch) : patch_(patch) {}

    void Add(ControlId id)
    {
        if (!IsControlLocked(patch_, id) && std::find(ids_.begin(), ids_.end(), id) == ids_.end())
            ids_.push_back(id);
    }
    // Moves the list out, so it is called once, after the last Add.
    std::vector<ControlId> Take() { return std::move(ids_); }

private:
    const Patch& patch_;
    std::vector<ControlId> ids_;
};

void AddSourceTargets(TargetList& list, int slot)
{
    switch (slot) {
    case kSlotSubtractive:
        for (ControlId id : {7, 8}) // PULSE, DRIFT
            list.Add(id);
        break;
    case kSlotFm:
        for (ControlId id : {19, 26, 33, 40}) // operator LEVELs
            list.Add(id);
        break;
    case kSlotAdditive:
        for (ControlId id : {59, 60, 62}) // SLOPE, ODD / EVEN, SHIMMER
            list.Add(id);
        break;
    default: list.Add(203); break; // POSITION
    }
}

bool IsModulationPanelLocked(const Patch& patch)
{
    return patch.lock.panel[kPanelModulation] || IsPanelLocked(patch, kPanelModulation);
}

// An unused route joins nothing, even if its stored source and destination happen to match.
bool JoinsPair(const ModulationRoute& route, ModSourceKind source, ControlId target)
{
    return IsModulationRouteInUse(route) && route.source == source && route.destination == target;
}

// Visits the free pairs in order until `visit` returns false.
template <typename Visit>
void ForEachFreePair(const Patch& patch, Visit&& visit)
{
    // The order is fixed, targets outside and sources inside. The shuffle starts from this order,
    // so changing it changes what a given seed produces.
    const std::vector<ModSourceKind> sources = ModulationSourceCandidates(patch);
    for (ControlId target : ModulationTargetCandidates(patch)) {
        const ControlDescriptor* d = FindControlDescriptor(target);
        if (d == nullptr || !d->modulatable)
            continue;
        for (ModSourceKind source : sources) {
            const bool joined = std::any_of(std::begin(patch.mod.route), std::end(patch.mod.route),
                                            [&](const ModulationRoute& r) { return JoinsPair(r, source, target); });
            if (!joined && !visit(FreeModulationPair{source, target}))
                return;
        }
    }
}

std::array<RouteDiceClass, kModulationRouteCount> ClassifyRoutes(const Patch& patch)
{
    const auto read = RoutesReadByExpressions(patch);
    std::array<RouteDiceClass, kModulationRouteCount> classes{};
    for (int r = 0; r < kModulationRouteCount; ++r)
        classes[r] = ClassifyRouteForDice(patch, r, read[r]);
    return classes;
}

// 0.12..0.67 with a random sign; two draws.
float RollDepth(DiceRandom& random)
{
    const float sign = (random.Next() & 1) == 1 ? 1.0f : -1.0f;
    return sign * (0.12f + 0.55f * random.Unit());
}

} // namespace

std::vector<ModSourceKind> ModulationSourceCandidates(const Patch& patch)
{
    std::vector<ModSourceKind> sources = {ModSourceKind::Envelope, ModSourceKind::Velocity, ModSourceKind::Random};
    // An LFO with its depth at or near zero is not offered, since a route from it would hardly
    // move anything.
    if (patch.mod.lfo[0].depth > kAudibleLfoDepth)
        sources.push_back(ModSourceKind::Lfo1);
    if (patch.mod.lfo[1].depth > kAudibleLfoDepth)
        sources.push_back(ModSourceKind::Lfo2);
    return sources;
}

std::vector<ControlId> ModulationTargetCandidates(const Patch& patch)
{
    TargetList list(patch);
    for (int slot : kTargetSlots) {
        const SourceLayer& strip = patch.mix.engine[slot];
        // A source that is absent or switched off offers no targets, so no route is spent on a
        // silent slot.
        if (!IsSourcePresent(patch, slot) || !strip.enabled)
            continue;
        if (strip.filter_enabled) {
            list.Add(ShapeControlOfSlot(slot, kShapeCutoff));
            list.Add(ShapeControlOfSlot(slot, kShapeResonance));
        }
        AddSourceTargets(list, slot);
    }
    const EffectsParams& fx = patch.fx;
    list.Add(176); // WARMTH
    list.Add(185); // BRIGHT
    if (fx.saturation_enabled)
        list.Add(141);
    // An effect counts only when it is on and its mix is above zero; WARMTH and BRIGHT are offered
    // regardless.
    if (fx.chorus_enabled && fx.chorus_mix > 0.0f)
        list.Add(145);
    if (fx.delay_enabled && fx.delay_mix > 0.0f)
        list.Add(148);
    if (fx.reverb_enabled && fx.reverb_mix > 0.0f) {
        list.Add(150);
        list.Add(152);
    }
    return list.Take();
}

bool HasFreeModulationPair(const Patch& patch)
{
    bool found = false;
    ForEachFreePair(patch, [&](const FreeModulationPair&) {
        found = true;
        return false; // the first one answers
    });
    return found;
}

std::vector<FreeModulationPair> CollectFreeModulationPairs(const Patch& patch)
{
    std::vector<FreeModulationPair> pairs;
    ForEachFreePair(patch, [&](const FreeModulationPair& pair) {
        pairs.push_back(pair);
        return true;
    });
    return pairs;
}

std::array<bool, kModulationRouteCount> RoutesReadByExpressions(const Patch& patch)
{
    std::array<bool, kModulationRouteCount> read{};
    for (const ModulationRoute& route : patch.mod.route) {
        const ExpressionProgram& program = route.expression;
        // The stored count is capped so that a larger value cannot run past the instruction array.
        const int count = std::min<int>(program.count, kMaxExpressionInstructions);
        for (int i = 0; i < count; ++i) {
            const ExpressionInstruction& in = program.instructions[i];
            const float row = in.value;
            // The row is a float and must be a whole number from 0 to 23: 5.0 marks route 5, 5.5
            // marks none. The range test comes before the cast, so NaN and huge values never reach
            // it.
            if (in.op == kExpressionOpSent && row >= 0.0f && row <= kModulationRouteCount - 1 &&
                std::floor(row) == row)
                read[static_cast<int>(row)] = true;
        }
    }
    return read;
}

// The order of tests matters. A route that an expression reads is kept even when unused, because
// filling it would change that expression's input. A route in use is rerolled only if it is
// enabled, has no MIDI controller or expression behind it and aims at an unlocked control.
RouteDiceClass ClassifyRouteForDice(const Patch& patch, int route, bool readByExpression)
{
    if (route < 0 || route >= kModulationRouteCount)
        return RouteDiceClass::Keep;
    const ModulationRoute& r = patch.mod.route[route];
    if (readByExpression || r.random_locked)
        return RouteDiceClass::Keep;
    if (!IsModulationRouteInUse(r))
        return RouteDiceClass::Free;
    const bool plain = r.source != ModSourceKind::MidiCc && r.source != ModSourceKind::Expression &&
                       r.expression.text[0] == '\0';
    if (r.enabled && plain && !IsControlLocked(patch, r.destination))
        return RouteDiceClass::Reroll;
    return RouteDiceClass::Keep;
}

bool CanRandomizeModulation(const Patch& patch)
{
    if (IsModulationPanelLocked(patch))
        return false;
    // One route open to a reroll is enough, since its depth can change even without a free pair.
    // Free routes alone also need a pair to fill them.
    const auto classes = ClassifyRoutes(patch);
    if (std::find(classes.begin(), classes.end(), RouteDiceClass::Reroll) != classes.end())
        return true;
    if (std::find(classes.begin(), classes.end(), RouteDiceClass::Free) != classes.end())
        return HasFreeModulationPair(patch);
    return false;
}

void RandomizeModulationRoutes(Patch& patch, std::uint64_t seed)
{
    if (IsModulationPanelLocked(patch))
        return;
    const auto classes = ClassifyRoutes(patch);
    std::vector<int> reroll;
    std::vector<int> free;
    for (int r = 0; r < kModulationRouteCount; ++r) {
        if (classes[r] == RouteDiceClass::Reroll)
            reroll.push_back(r);
        else if (classes[r] == RouteDiceClass::Free)
            free.push_back(r);
    }
    if (reroll.empty() && free.empty())
        return;
    // Collected before any route changes, so the present pairs of the rerolled routes count as
    // taken and a reroll that gets a pair gets a different one.
    std::vector<FreeModulationPair> pairs = CollectFreeModulationPairs(patch);

    DiceRandom random(seed);
    random.Shuffle(std::span<FreeModulationPair>(pairs));
    // Adds one or two new routes, limited by what is available: a draw of 2 with five free routes
    // but a single pair gives 1.
    const std::size_t fill = std::min<std::size_t>({(random.Next() & 1) + 1, free.size(), pairs.size()});
    // New routes go first in the order. As fill never exceeds the number of pairs, each of them is
    // sure to get one.
    std::vector<int> order(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(fill));
    order.insert(order.end(), reroll.begin(), reroll.end());

    for (int r : order) {
        ModulationRoute& route = patch.mod.route[r];
        route.enabled = true;
        // Once the pairs run out, the remaining rerolled routes keep their source and destination.
        // With three pairs, two new routes and four rerolls, only the first reroll moves.
        if (!pairs.empty()) {
            route.source = pairs.back().source;
            route.destination = pairs.back().target;
            pairs.pop_back();
        }
        route.depth = RollDepth(random);
        // Gives roughly 5 to 85 ms. With a division set no number is drawn, which shifts the rolls
        // of the routes after it.
        if (route.slew_division == 0)
            route.slew = 0.005f + 0.08f * random.Unit();
    }
}

} // namespace kestrune::dsp
