#include "engine/voice/VoiceLanes.h"

#include "engine/dsp/TwoBuilds.h"
#include "engine/voice/AudioSources.h"
#include "engine/voice/LanePairRows.h"
#include "engine/voice/Voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kestrune::dsp {

// The front ends (VoiceLanesFront.cpp), the lane constants and the output stages are built twice
// from one body (TwoBuilds.h): for AVX2, like the voice's own AVX2 source chains, and for any
// processor; the lane kernels dispatch over Highway's targets.

namespace {

constexpr ControlId kUnisonVoicesControl = 137;
// The hybrid weights; the wavetable layer's switch and its filter type.
constexpr ControlId kHybridWeightControls[] = {69, 70, 71, 204};
constexpr ControlId kWavetableLayerControl = 223, kWavetableFilterControl = 224;
// The slot of each hybrid weight, in RenderHybridMix's order.
constexpr int kHybridSlots[4] = {kSlotSubtractive, kSlotFm, kSlotAdditive, kSlotWavetable};

// A response that no parameter change within the stretch can start crossfading.
bool Steady(const StereoVoiceFilter& filter, FilterModel model, FilterMode mode)
{
    const FilterResponse response = ResponseOf(model, mode);
    const VoiceFilter& l = filter.Left();
    const VoiceFilter& r = filter.Right();
    return l.CrossfadeRemaining() == 0 && r.CrossfadeRemaining() == 0 && l.ActiveResponse() == response &&
           r.ActiveResponse() == response;
}

// A control whose every move may change what the lanes fix for a stretch (StretchKey): the unison
// count and, for a hybrid, its wavetable strip's switch and filter type. (A weight changes it only
// when it crosses the level at which its source runs.)
bool MovesStretchKey(ControlId d, bool hybrid)
{
    return d == kUnisonVoicesControl || (hybrid && (d == kWavetableLayerControl || d == kWavetableFilterControl));
}

bool IsHybridWeight(ControlId d)
{
    return std::find(std::begin(kHybridWeightControls), std::end(kHybridWeightControls), d) !=
           std::end(kHybridWeightControls);
}

// Whether routes may take a weight across the level at which its source runs (above 1e-4, as
// RenderHybridMix runs it). A plain route's source value lies in -1 .. 1, so it moves the position
// by at most its depth (or, absolute, sets it within its depth of the bias), and the routes in
// list order give an interval of positions; any other route may take the weight anywhere. The
// margins are far beyond the rounding of the tick's own arithmetic.
bool RoutesMoveHybridWeight(const RoutePlan& plan)
{
    for (const ControlId d : kHybridWeightControls) {
        const RouteStep* first = nullptr;
        float low = 0.0f, high = 0.0f;
        for (std::uint32_t r = 0; r < plan.count; ++r) {
            const RouteStep& step = plan.steps[r];
            if (step.destination != d)
                continue;
            if (!step.plainField)
                return true;
            if (first == nullptr) {
                first = &step;
                low = high = step.baseNormalized;
            }
            const float reach = std::fabs(step.depth);
            const float from = step.absolute ? 0.0f : low, to = step.absolute ? 0.0f : high;
            low = std::clamp(from + step.bias - reach, 0.0f, 1.0f);
            high = std::clamp(to + step.bias + reach, 0.0f, 1.0f);
        }
        if (first == nullptr)
            continue;
        const float lowest = NormalizedToMapped(*first->mapping, low);
        const float highest = NormalizedToMapped(*first->mapping, high);
        if (!(lowest >= 1e-3f || highest <= 1e-5f))
            return true;
    }
    return false;
}

} // namespace

// The coefficients the lanes of a steady pair run on (VoiceLaneGroup's rows).
void VoiceLanes::StoreCoefficients(const StereoVoiceFilter& filter, float (*lanes)[VoiceLaneGroup::kLanes], int a)
{
    const VoiceFilter* pair[2] = {&filter.Left(), &filter.Right()};
    for (int side = 0; side < 2; ++side) {
        const int lane = a + side;
        if (pair[side]->ActiveResponse() == FilterResponse::Ladder) {
            const LadderFilter::Coefficients& c = pair[side]->Ladder().GetCoefficients();
            lanes[0][lane] = c.driveGain;
            lanes[1][lane] = c.bias;
            lanes[2][lane] = c.tanhBias;
            lanes[3][lane] = c.h;
            lanes[4][lane] = c.feedback;
            lanes[5][lane] = c.outputCompensation;
        } else {
            const StateVariableFilter::Coefficients& c = pair[side]->Svf().GetCoefficients();
            lanes[0][lane] = c.a1;
            lanes[1][lane] = c.a2;
            lanes[2][lane] = c.a3;
            lanes[3][lane] = c.k;
        }
    }
}

namespace {

// The states of one filter into or out of its lane.
void LoadFilterState(const VoiceFilter& filter, float (*state)[VoiceLaneGroup::kLanes], int lane)
{
    if (filter.ActiveResponse() == FilterResponse::Ladder) {
        for (int k = 0; k < 4; ++k)
            state[k][lane] = filter.Ladder().State(k);
    } else {
        state[0][lane] = filter.Svf().State1();
        state[1][lane] = filter.Svf().State2();
        state[2][lane] = state[3][lane] = 0.0f;
    }
}

void StoreFilterState(VoiceFilter& filter, const float (*state)[VoiceLaneGroup::kLanes], int lane)
{
    if (filter.ActiveResponse() == FilterResponse::Ladder)
        filter.LaneLadder().SetLaneState(state[0][lane], state[1][lane], state[2][lane], state[3][lane]);
    else
        filter.LaneSvf().SetLaneState(state[0][lane], state[1][lane]);
}

} // namespace

int VoiceLanes::SlotOf(Architecture architecture)
{
    switch (architecture) {
    case Architecture::Subtractive: return kSlotSubtractive;
    case Architecture::Fm: return kSlotFm;
    case Architecture::Additive: return kSlotAdditive;
    default: return -1;
    }
}

std::uint8_t VoiceLanes::SourcesOf(const Voice& v)
{
    const Patch& patch = v.patch_;
    const int slot = SlotOf(patch.architecture);
    if (slot >= 0)
        return static_cast<std::uint8_t>(1u << slot);
    if (patch.architecture != Architecture::Hybrid)
        return 0;
    // RenderHybridMix's weights: a source at negligible weight does not run.
    const HybridWeights& h = patch.hybrid;
    const float w[4] = {std::max(0.0f, h.subtractive), std::max(0.0f, h.fm), std::max(0.0f, h.additive),
                        std::max(0.0f, h.wavetable)};
    const float norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
    if (v.layered_) {
        // MixRoutedSources' weights: the classic, FM and additive sources run at any weight, and
        // the wavetable where its weight lets it or a route takes its audio.
        if (!(norm > 0.000001f))
            return 0;
        bool wavetable = w[3] > 0.0001f;
        for (const EngineRoute& route : patch.route.engine)
            wavetable = wavetable || (route.enabled && route.source == EngineSignalSource::WavetableAudio);
        return static_cast<std::uint8_t>(1u << kSlotSubtractive | 1u << kSlotFm | 1u << kSlotAdditive |
                                         (wavetable ? 1u << kSlotWavetable : 0u));
    }
    if (norm < 1e-6f)
        return 0;
    std::uint8_t slots = 0;
    for (int k = 0; k < 4; ++k)
        if (w[k] > 1e-4f)
            slots = static_cast<std::uint8_t>(slots | (1u << kHybridSlots[k]));
    return slots;
}

std::uint8_t VoiceLanes::MutedOf(const Voice& v, std::uint8_t sources, std::uint8_t& silenced)
{
    const Patch& patch = v.patch_;
    if (patch.architecture != Architecture::Hybrid) { // one source: its strip silenced when its layer is off
        silenced = sources != 0 && !patch.mix.engine[std::countr_zero(sources)].enabled ? sources : 0;
        return 0;
    }
    std::uint8_t off = 0;
    for (unsigned rest = sources; rest != 0; rest &= rest - 1) {
        const int slot = std::countr_zero(rest);
        if (!patch.mix.engine[slot].enabled)
            off = static_cast<std::uint8_t>(off | (1u << slot));
    }
    // The front end renders the additive and wavetable sources of a voice that keeps a strip; the
    // classic and FM sources (and a source that would leave no strip) run in the lanes.
    constexpr unsigned kFrontSources = 1u << kSlotAdditive | 1u << kSlotWavetable;
    auto muted = static_cast<std::uint8_t>(off & kFrontSources);
    if ((sources & ~muted) == 0)
        muted = 0;
    silenced = static_cast<std::uint8_t>(off & ~muted);
    return muted;
}

std::uint8_t VoiceLanes::FilteredOf(const Voice& v, std::uint8_t strips)
{
    std::uint8_t filtered = 0;
    for (unsigned rest = strips; rest != 0; rest &= rest - 1)
        if (v.patch_.mix.engine[std::countr_zero(rest)].filter_enabled)
            filtered = static_cast<std::uint8_t>(filtered | (1u << std::countr_zero(rest)));
    return filtered;
}

bool VoiceLanes::Qualifies(const Voice& v)
{
    static const RhythmModulation kNoRhythm;
    return Qualifies(v, kNoRhythm);
}

// Typed routes the lanes take: routes onto controls only (the control tick applies them), from
// the note's own values or from the audio of sources the lanes render for the voice, whose
// followers its output stage moves (FollowRoutedSources): an FM or additive voice's own source,
// a subtractive voice's, and any of a hybrid's (its wavetable then renders whatever its weight,
// SourcesOf). A subtractive or hybrid voice with them mixes as the layered mix does, its classic
// strip first (StripFirst). Audio into the filter bus or the master, and a source an FM, additive
// or subtractive voice does not play, make the voice's own layered mix.
bool VoiceLanes::TypedRoutesInLanes(const Voice& v)
{
    const int slot = SlotOf(v.patch_.architecture);
    const bool stripFirst = StripFirst(v);
    if (slot != kSlotFm && slot != kSlotAdditive && !stripFirst)
        return false;
    for (const EngineRoute& route : v.patch_.route.engine) {
        if (!route.enabled)
            continue;
        if (route.target != EngineRouteTarget::Control)
            return false;
        if (!IsAudioSource(route.source))
            continue;
        const int source = kAudioSourceSlots[AudioSourceIndex(route.source)];
        if (slot >= 0 && source != slot)
            return false;
    }
    return true;
}

// The sources in the order their strips render: those whose audio a typed route takes, in the
// order of the routes, then the others.
int VoiceLanes::StripOrderOf(const Voice& v, int* order)
{
    int count = 0;
    const auto add = [&](int source) {
        if (std::find(order, order + count, source) == order + count)
            order[count++] = source;
    };
    for (const EngineRoute& route : v.patch_.route.engine)
        if (route.enabled && IsAudioSource(route.source))
            add(AudioSourceIndex(route.source));
    for (int source = 0; source < kAudioSourceCount; ++source)
        add(source);
    return order[0] * 64 + order[1] * 16 + order[2] * 4 + order[3];
}

int VoiceLanes::MixKey(const Voice& v)
{
    int order[kAudioSourceCount];
    return StripFirst(v) ? 1 + StripOrderOf(v, order) : 0;
}

bool VoiceLanes::StripFirst(const Voice& v)
{
    const Architecture architecture = v.patch_.architecture;
    return v.layered_ && (architecture == Architecture::Subtractive || architecture == Architecture::Hybrid);
}

bool VoiceLanes::Qualifies(const Voice& v, const RhythmModulation& rhythm)
{
    if (!v.IsActive() || (v.layered_ && !TypedRoutesInLanes(v)))
        return false;
    const Patch& patch = v.patch_;
    const std::uint8_t sources = SourcesOf(v);
    std::uint8_t silenced = 0;
    const std::uint8_t slots = static_cast<std::uint8_t>(sources & ~MutedOf(v, sources, silenced));
    if (slots == 0)
        return false;
    // Control ticks fall on the first oversampled sample of an output sample (a tick that changes
    // what the lanes fix for the stretch ends the voice's part there, in FrontOf).
    if (v.ControlWork(rhythm) && (v.controlCounter_ % v.oversampling_ != 0 || 16u % v.oversampling_ != 0))
        return false;
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        if ((slots & (1u << slot)) == 0)
            continue;
        const SourceLayer& layer = patch.mix.engine[slot];
        if (slot == kSlotSubtractive && !Steady(v.mainFilter_, patch.filter.model, patch.filter.mode))
            return false;
        // A layer filter switched off, or in a silenced strip, is left as it is, whatever its response.
        if ((silenced & (1u << slot)) == 0 && layer.filter_enabled &&
            !Steady(v.layerFilters_[slot], layer.filter_model, layer.filter_mode))
            return false;
    }
    return true;
}

VoiceLanes::StretchKey VoiceLanes::KeyOf(const Voice& v)
{
    const SourceLayer& wave = v.patch_.mix.engine[kSlotWavetable];
    return {SourcesOf(v), static_cast<std::uint8_t>(v.unisonCount_), wave.enabled, wave.filter_enabled,
            wave.filter_model, wave.filter_mode};
}

bool VoiceLanes::TicksMayMoveKey(const Voice& v, const RhythmModulation& rhythm)
{
    if (!v.ControlWork(rhythm))
        return false;
    const bool hybrid = v.patch_.architecture == Architecture::Hybrid;
    std::int8_t& moves = v.routePlan_.movesFixedControl[hybrid ? 1 : 0];
    if (moves < 0) {
        moves = hybrid && RoutesMoveHybridWeight(v.routePlan_) ? 1 : 0;
        for (std::uint32_t r = 0; r < v.routePlan_.count; ++r)
            if (MovesStretchKey(v.routePlan_.steps[r].destination, hybrid))
                moves = 1;
    }
    if (moves != 0)
        return true;
    // Typed routes onto controls, and rhythm lanes, move their destinations by any amount.
    if (v.layered_)
        for (const EngineRoute& route : v.patch_.route.engine)
            if (route.enabled && route.target == EngineRouteTarget::Control &&
                (MovesStretchKey(route.control, hybrid) || (hybrid && IsHybridWeight(route.control))))
                return true;
    for (std::uint64_t r = 0; r < rhythm.voice_destination_count; ++r) {
        const ControlId d = rhythm.voice_destinations[r];
        if (MovesStretchKey(d, hybrid) || (hybrid && IsHybridWeight(d)))
            return true;
    }
    return false;
}

// The controls a tick may move inside a run: the classic cutoff, which the front end reads at
// each sample; the additive shimmer (through the partial table) and the wavetable position, which
// the sources read at each span. A typed route from a source's audio reads the source's follower,
// which the output stage moves after the run: its voice's runs end at the ticks.
bool VoiceLanes::SpansTicks(const Voice& v, const RhythmModulation& rhythm)
{
    constexpr ControlId kShimmer = 62, kPosition = 203;
    const auto readInSpans = [](ControlId c) { return c == kBusCutoffControl || c == kShimmer || c == kPosition; };
    if (!v.ControlWork(rhythm) || TicksMayMoveKey(v, rhythm))
        return false;
    for (std::uint32_t r = 0; r < v.routePlan_.count; ++r)
        if (!readInSpans(v.routePlan_.steps[r].destination))
            return false;
    for (std::uint64_t r = 0; r < rhythm.voice_destination_count; ++r)
        if (!readInSpans(rhythm.voice_destinations[r]))
            return false;
    if (v.layered_)
        for (const EngineRoute& route : v.patch_.route.engine)
            if (route.enabled && (route.target != EngineRouteTarget::Control || IsAudioSource(route.source) ||
                                  !readInSpans(route.control)))
                return false;
    return true;
}

bool VoiceLanes::ClassicLadderOnly(const Voice& v)
{
    const Patch& p = v.patch_;
    const SourceLayer& layer = p.mix.engine[kSlotSubtractive];
    return ResponseOf(p.filter.model, p.filter.mode) == FilterResponse::Ladder &&
           !(layer.filter_enabled && ResponseOf(layer.filter_model, layer.filter_mode) == FilterResponse::Ladder);
}

bool VoiceLanes::TicksDraw(const Voice& v)
{
    for (std::uint32_t r = 0; r < v.routePlan_.count; ++r) {
        const ModSourceKind source = v.routePlan_.steps[r].source;
        if (source == ModSourceKind::Random || source == ModSourceKind::Expression)
            return true;
    }
    return false;
}

VoiceLaneGroup& VoiceLanes::GroupOf(int slot)
{
    if (slot_ >= 0 || slot == kSlotSubtractive)
        return set_->group;
    return set_->hybridGroups[slot == kSlotFm ? 0 : slot == kSlotAdditive ? 1 : 2];
}

void VoiceLanes::Render(Voice* voices, int voiceCount, std::uint32_t count, const VoiceRenderContext& context,
                        Architecture architecture)
{
    context_ = &context;
    avx2_ = CpuHasAvx2();
    slot_ = SlotOf(architecture);
    if (slot_ < 0 && architecture != Architecture::Hybrid)
        return;
    int members[kMaxVoices / 4][4];
    int memberCounts[kMaxVoices / 4] = {};
    int groupCount = 0;
    int lanesVoices[kMaxVoices];
    int laneCount = 0;
    groupIndex_ = 0;
    // The voices that qualify, by how they mix (MixKey): voices that mix alike group together.
    int keys[kMaxVoices];
    int qualifying[kMaxVoices];
    int qualifyingCount = 0;
    for (int v = 0; v < voiceCount && v < kMaxVoices; ++v) {
        rendered_[v] = 0;
        if (voices[v].patch_.architecture == architecture && Qualifies(voices[v], context.rhythm)) {
            keys[qualifyingCount] = MixKey(voices[v]);
            qualifying[qualifyingCount++] = v;
        }
    }
    // The voices left over of a key make a group of their own, even one voice: mostly empty lanes
    // still render it faster than its own renderer does.
    for (int first = 0; first < qualifyingCount; ++first) {
        const int key = keys[first];
        if (std::find(keys, keys + first, key) != keys + first)
            continue; // grouped with the key's first voice
        for (int q = first; q < qualifyingCount; ++q) {
            if (keys[q] != key)
                continue;
            lanesVoices[laneCount++] = qualifying[q];
            members[groupCount][memberCounts[groupCount]++] = qualifying[q];
            if (memberCounts[groupCount] == 4)
                ++groupCount;
        }
        if (groupCount < kMaxVoices / 4 && memberCounts[groupCount] > 0)
            ++groupCount;
    }
    // Only classic voices' control passes take the steps.
    StepCutoffsAhead(voices, lanesVoices, slot_ == kSlotSubtractive ? laneCount : 0, count);
    for (int k = 0; k < groupCount;) {
        // Classic and hybrid groups go two at a time where their voices run at the same rate, four
        // where their classic filters run ladders.
        const auto sameRate = [&](int n) {
            bool same = k + n <= groupCount;
            for (int m = 1; m < n && same; ++m)
                same = voices[members[k][0]].oversampling_ == voices[members[k + m][0]].oversampling_;
            return same;
        };
        bool ladders = true;
        for (int m = 0; m < 4 && k + m < groupCount; ++m)
            ladders = ladders && ClassicLadderOnly(voices[members[k + m][0]]);
        if ((slot_ == kSlotSubtractive || slot_ < 0) && (sameRate(2) || (ladders && sameRate(4)))) {
            const int n = ladders && sameRate(4) ? 4 : 2;
            const int* const sets[kLaneSets] = {members[k], members[k + 1], n > 2 ? members[k + 2] : nullptr,
                                                n > 2 ? members[k + 3] : nullptr};
            RenderGroups(voices, sets, memberCounts + k, n, count);
            k += n;
        } else {
            RenderGroup(voices, members[k], memberCounts[k], count);
            ++k;
        }
    }
}

std::uint32_t VoiceLanes::AddInto(const Voice* voices, int v, VoiceMix& mix)
{
    const std::uint32_t n = rendered_[v];
    const Output& o = outputs_[v];
    if (n == 0)
        return 0;
    if (addedWithGroup_[v]) {
        addedWithGroup_[v] = false;
    } else if (AddsAsGroup(voices, v)) {
        const LineState& s = lines_[groupOf_[v]];
        const Output* members[4] = {};
        for (int m = 0; m < s.memberCount; ++m) {
            members[m] = &outputs_[s.members[m]];
            addedWithGroup_[s.members[m]] = m > 0;
        }
        AddGroupChannels(avx2_, members, s.memberCount, n, mix);
    } else {
        AddChannels(avx2_, o, n, mix);
    }
    if (slot_ < 0) {
        // The meters are never NaN, so the peak over the stretch is the peak of the per-sample maxima.
        for (int s = 0; s < kSourceSlotCount; ++s)
            mix.sourcePeak[s] = std::max(mix.sourcePeak[s], o.slotPeak[s]);
        return n;
    }
    // The voice's meters: its one slot's peak over the stretch (Back), the other slots clear (a
    // max with zero taken once is the same as taken at every sample).
    for (int s = 0; s < kSourceSlotCount; ++s)
        mix.sourcePeak[s] = std::max(mix.sourcePeak[s], s == slot_ ? o.slotPeak[s] : 0.0f);
    return n;
}

// The members' samples go into the mix in voice order sample by sample either way, so the group
// may add them at once when they all rendered the same samples here (the rest of each, if any,
// comes after in voice order from the voices' own renderers) and every voice between them adds
// nothing: it is silent and not fading, as the engine's loop would find it.
bool VoiceLanes::AddsAsGroup(const Voice* voices, int v) const
{
    const LineState& s = lines_[groupOf_[v]];
    if (s.memberCount < 2 || s.members[0] != v)
        return false;
    const std::uint32_t n = rendered_[v];
    int next = 1;
    for (int k = v + 1; k <= s.members[s.memberCount - 1]; ++k) {
        if (k == s.members[next]) {
            if (rendered_[k] != n)
                return false;
            ++next;
        } else if (voices[k].IsActive() || voices[k].FadeRemaining() > 0) {
            return false;
        }
    }
    return true;
}

void VoiceLanes::OpenGroup(Voice* voices, GroupRun& run, LaneSet& set)
{
    run.oversampling = voices[run.members[0]].oversampling_;
    run.set = &set;
    run.line = &lines_[groupIndex_++];
    Enter(run);
    // Per member its strips, and in its Scalars its muted sources, silenced and filtered strips,
    // fixed for the stretch; per slot its lane group.
    std::uint8_t used = 0;
    run.silenced = false;
    for (int m = 0; m < run.memberCount; ++m) {
        const Voice& v = voices[run.members[m]];
        Scalars& scalars = set_->scalars[m];
        const std::uint8_t sources = SourcesOf(v);
        scalars.keyMayChange = TicksMayMoveKey(v, context_->rhythm);
        if (scalars.keyMayChange)
            scalars.key = KeyOf(v);
        scalars.spansTicks = SpansTicks(v, context_->rhythm);
        scalars.ticksDraw = scalars.spansTicks && TicksDraw(v);
        scalars.ladderBatch = &ladderBatch_;
        scalars.muted = MutedOf(v, sources, scalars.silenced);
        run.slots[m] = static_cast<std::uint8_t>(sources & ~scalars.muted);
        scalars.filtered = FilteredOf(v, static_cast<std::uint8_t>(run.slots[m] & ~scalars.silenced));
        run.silenced = run.silenced || scalars.silenced != 0;
        used = static_cast<std::uint8_t>(used | run.slots[m]);
    }
    for (int slot = 0; slot < kSourceSlotCount; ++slot) {
        run.groups[slot] = nullptr;
        if ((used & (1u << slot)) == 0)
            continue;
        VoiceLaneGroup& g = GroupOf(slot);
        run.groups[slot] = &g;
        g.classicStage = slot == kSlotSubtractive;
        g.stripFirst = g.classicStage && StripFirst(voices[run.members[0]]);
        for (int m = 0; m < 4; ++m) {
            ClearLanes(g, m);
            if (m < run.memberCount && (run.slots[m] & (1u << slot)) != 0)
                LoadStates(voices[run.members[m]], g, m, slot);
        }
    }
    if (run.groups[kSlotFm] != nullptr)
        for (int m = 0; m < 4; ++m) {
            ClearFm(m);
            if (m < run.memberCount && (run.slots[m] & (1u << kSlotFm)) != 0)
                LoadFmStates(voices[run.members[m]], m);
        }
    set_->hybridMix.layered = StripFirst(voices[run.members[0]]);
    if (set_->hybridMix.layered)
        StripOrderOf(voices[run.members[0]], set_->hybridMix.sendOrder);
    if (slot_ < 0)
        for (int m = 0; m < run.memberCount; ++m)
            std::fill(std::begin(outputs_[run.members[m]].slotPeak), std::end(outputs_[run.members[m]].slotPeak), 0.0f);
    for (int m = 0; m < 4; ++m) {
        run.live[m] = m < run.memberCount;
        run.done[m] = 0;
    }
    run.rendering = true;
}

// A control tick rewrites a voice's patch copy: a run ends before the next tick of any member
// after its first output sample (a tick on that one comes before any audio), but for the ticks
// of members whose runs span them.
std::uint32_t VoiceLanes::RunLength(const Voice* voices, const GroupRun& run, std::uint32_t length) const
{
    for (int m = 0; m < run.memberCount; ++m) {
        const Voice& v = voices[run.members[m]];
        if (!run.live[m] || !v.ControlWork(context_->rhythm) || run.set->scalars[m].spansTicks)
            continue;
        const std::uint32_t phase = v.controlCounter_ & 15u;
        const std::uint32_t toTick = phase == 0 ? 16u / run.oversampling : (16u - phase) / run.oversampling;
        length = std::min(length, toTick);
    }
    return length;
}

bool VoiceLanes::RunFronts(Voice* voices, GroupRun& run, std::uint32_t start, std::uint32_t length)
{
    Enter(run);
    const int* members = run.members;
    const int memberCount = run.memberCount;
    bool any = false;
    for (VoiceLaneGroup* g : run.groups) {
        if (g != nullptr) {
            std::fill(std::begin(g->mainSet), std::end(g->mainSet), std::uint8_t{0});
            std::fill(std::begin(g->layerSet), std::end(g->layerSet), std::uint8_t{0});
        }
    }
    for (int m = 0; m < memberCount; ++m) {
        set_->scalars[m].operatorsHere = false;
        set_->scalars[m].heldRows = 0;
    }
    if (run.groups[kSlotSubtractive] != nullptr)
        CutoffStepsOfRun(voices, members, memberCount, start, *run.groups[kSlotSubtractive]);
    for (int m = 0; m < memberCount; ++m) {
        std::uint32_t& done = run.done[m];
        done = 0;
        if (run.live[m]) {
            Voice& v = voices[members[m]];
            done = Front(avx2_, v, run.groups, set_->fm, m, length, set_->scalars[m], *context_, run.slots[m]);
            rendered_[members[m]] = start + done;
            run.live[m] = done == length;
            any = any || done > 0;
            // The member's slots in one build call, not one call a slot.
            if (done > 0)
                InBuildFor(avx2_, [&](auto) {
                    for (unsigned rest = run.slots[m]; rest != 0; rest &= rest - 1) {
                        const int slot = std::countr_zero(rest);
                        LoadConstants(v, *run.groups[slot], m, slot);
                    }
                });
        }
        for (int slot = 0; slot < kSourceSlotCount; ++slot) {
            if (run.groups[slot] == nullptr)
                continue;
            VoiceLaneGroup& g = *run.groups[slot];
            const bool runs = (run.slots[m] & (1u << slot)) != 0;
            g.end[2 * m] = g.end[2 * m + 1] = runs ? static_cast<std::int32_t>(done * run.oversampling) : 0;
            g.voiceEnd[m] = g.end[2 * m];
        }
        // The classic stage's input of a layered mix: the strip's output at the source's weight
        // (a hybrid's, as this run's first tick left it), or as it is; silence from a silenced
        // strip (a zero weight makes +0 of its finite samples).
        if (VoiceLaneGroup* g = run.groups[kSlotSubtractive]; g != nullptr && g->stripFirst) {
            const Patch& patch = voices[members[m]].patch_;
            const bool silenced = (set_->scalars[m].silenced & (1u << kSlotSubtractive)) != 0;
            const float gain = silenced                                    ? 0.0f
                               : patch.architecture == Architecture::Hybrid ? std::max(patch.hybrid.subtractive, 0.0f)
                                                                            : 1.0f;
            g->preFilterGain[2 * m] = g->preFilterGain[2 * m + 1] = gain;
        }
    }
    // Before this group's lanes run (and before the fronts of another group use the batch).
    if (!ladderBatch_.Empty())
        ladderBatch_.Solve();
    if (run.groups[kSlotSubtractive] != nullptr)
        RenderUnisonStacks(voices, members, memberCount, *run.groups[kSlotSubtractive]);
    run.rendering = any;
    if (any && run.groups[kSlotFm] != nullptr) {
        OperatorColumns(memberCount, length * run.oversampling);
        RunFm(voices, members, memberCount, run.slots, run.done, length * run.oversampling);
    }
    return any;
}

void VoiceLanes::BackRun(Voice* voices, GroupRun& run, std::uint32_t start)
{
    Enter(run);
    if (run.silenced)
        DropSilenced(run);
    if (slot_ < 0)
        HybridBack(voices, run.members, run.memberCount, run.slots, run.done, start);
    else
        Back(voices, run.members, run.memberCount, run.done, start);
}

void VoiceLanes::CloseGroup(Voice* voices, GroupRun& run)
{
    Enter(run);
    for (int m = 0; m < run.memberCount; ++m) {
        for (int slot = 0; slot < kSourceSlotCount; ++slot)
            if ((run.slots[m] & (1u << slot)) != 0)
                StoreStates(voices[run.members[m]], *run.groups[slot], m, slot);
        if ((run.slots[m] & (1u << kSlotFm)) != 0)
            StoreFmStates(voices[run.members[m]], m);
    }
}

void VoiceLanes::RenderGroup(Voice* voices, const int* members, int memberCount, std::uint32_t count)
{
    GroupRun run;
    std::copy(members, members + memberCount, run.members);
    run.memberCount = memberCount;
    OpenGroup(voices, run, sets_[0]);
    const std::uint32_t chunk = std::max<std::uint32_t>(VoiceLaneGroup::kMaxRun / run.oversampling, 1);
    for (std::uint32_t start = 0; start < count;) {
        const std::uint32_t length = RunLength(voices, run, std::min(chunk, count - start));
        if (!RunFronts(voices, run, start, length))
            break;
        for (VoiceLaneGroup* g : run.groups)
            if (g != nullptr)
                RunVoiceLaneGroup(*g, length * run.oversampling);
        BackRun(voices, run, start);
        start += length;
    }
    CloseGroup(voices, run);
}

void VoiceLanes::RenderGroups(Voice* voices, const int* const* members, const int* memberCounts, int groupCount,
                              std::uint32_t count)
{
    GroupRun runs[kLaneSets];
    for (int k = 0; k < groupCount; ++k) {
        std::copy(members[k], members[k] + memberCounts[k], runs[k].members);
        runs[k].memberCount = memberCounts[k];
        OpenGroup(voices, runs[k], sets_[k]);
    }
    const auto rendering = [&] {
        for (int k = 0; k < groupCount; ++k)
            if (runs[k].rendering)
                return true;
        return false;
    };
    const std::uint32_t chunk = std::max<std::uint32_t>(VoiceLaneGroup::kMaxRun / runs[0].oversampling, 1);
    for (std::uint32_t start = 0; start < count && rendering();) {
        // One segmentation for all: a group's results do not depend on where its runs end.
        std::uint32_t length = std::min(chunk, count - start);
        for (int k = 0; k < groupCount; ++k)
            if (runs[k].rendering)
                length = RunLength(voices, runs[k], length);
        for (int k = 0; k < groupCount; ++k)
            if (runs[k].rendering)
                RunFronts(voices, runs[k], start, length);
        // Each slot's lane groups four at a time where the kernel takes four, else as pairs where
        // both groups run the slot.
        const std::uint32_t samples = length * runs[0].oversampling;
        for (int slot = 0; slot < kSourceSlotCount; ++slot) {
            VoiceLaneGroup* groups[kLaneSets] = {};
            bool all = groupCount == 4 && slot == kSlotSubtractive;
            for (int k = 0; k < groupCount; ++k) {
                groups[k] = runs[k].rendering ? runs[k].groups[slot] : nullptr;
                all = all && groups[k] != nullptr;
            }
            if (all) {
                RunVoiceLaneGroupQuad(groups, samples);
                continue;
            }
            for (int k = 0; k < groupCount; k += 2) {
                VoiceLaneGroup* a = groups[k];
                VoiceLaneGroup* b = k + 1 < groupCount ? groups[k + 1] : nullptr;
                if (a != nullptr && b != nullptr)
                    RunVoiceLaneGroupPair(*a, *b, samples);
                else if (a != nullptr || b != nullptr)
                    RunVoiceLaneGroup(a != nullptr ? *a : *b, samples);
            }
        }
        for (int k = 0; k < groupCount; ++k)
            if (runs[k].rendering)
                BackRun(voices, runs[k], start);
        start += length;
    }
    for (int k = 0; k < groupCount; ++k)
        CloseGroup(voices, runs[k]);
}

void VoiceLanes::OperatorColumns(int memberCount, std::uint32_t samples)
{
    static_assert(FmOperatorLanes::kVoices == 4 && kFmLaneOperators == 4);
    bool all = memberCount == 4;
    for (int m = 0; m < memberCount; ++m)
        all = all && set_->scalars[m].operatorsHere;
    std::uint32_t j = 0;
#if defined(__SSE2__)
    // Four samples of an operator for the four voices at a time: the runs' 4 x 4 block turned
    // over, each sample's row of voices in one store.
    if (all) {
        for (; j + 4 <= samples; j += 4) {
            for (int op = 0; op < kFmLaneOperators; ++op) {
                __m128 r0 = _mm_loadu_ps(&set_->scalars[0].operators[op][j]);
                __m128 r1 = _mm_loadu_ps(&set_->scalars[1].operators[op][j]);
                __m128 r2 = _mm_loadu_ps(&set_->scalars[2].operators[op][j]);
                __m128 r3 = _mm_loadu_ps(&set_->scalars[3].operators[op][j]);
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
                _mm_store_ps(set_->fm.envelope[j][op], r0);
                _mm_store_ps(set_->fm.envelope[j + 1][op], r1);
                _mm_store_ps(set_->fm.envelope[j + 2][op], r2);
                _mm_store_ps(set_->fm.envelope[j + 3][op], r3);
            }
        }
    }
#endif
    for (int m = 0; m < memberCount; ++m) {
        if (!set_->scalars[m].operatorsHere)
            continue;
        for (std::uint32_t k = j; k < samples; ++k)
            for (int op = 0; op < kFmLaneOperators; ++op)
                set_->fm.envelope[k][op][m] = set_->scalars[m].operators[op][k];
    }
}

// The strips of a layer switched off give nothing, as RenderSourceLayer returns for them: their
// lanes' outputs become exact zeros, whatever the lanes made of their source. (A strip run first
// gave the classic stage silence already: its signal is the classic filter's.)
void VoiceLanes::DropSilenced(const GroupRun& run) const
{
    for (int m = 0; m < run.memberCount; ++m) {
        const std::uint32_t samples = run.done[m] * run.oversampling;
        for (unsigned rest = set_->scalars[m].silenced; rest != 0; rest &= rest - 1) {
            VoiceLaneGroup& g = *run.groups[std::countr_zero(rest)];
            lane_pairs::Fill(g.stripFirst ? g.strip : g.signal, 2 * m, 0.0f, samples);
            lane_pairs::Fill(g.wet, 2 * m, 0.0f, samples);
        }
    }
}

// A lane pair that renders nothing: finite constants, cleared states.
void VoiceLanes::ClearLanes(VoiceLaneGroup& g, int m)
{
    for (int lane = 2 * m; lane < 2 * m + 2; ++lane) {
        g.classicDriveOn[lane] = g.layerDriveOn[lane] = g.holdOn[lane] = 0;
        g.classicDriveGain[lane] = g.classicDriveTanh[lane] = g.layerDriveGain[lane] = g.layerDriveTanh[lane] = 1.0f;
        g.mainOutput[lane] = g.layerOutput[lane] = 0;
        g.level[lane] = g.hold[lane] = g.preFilterGain[lane] = 0.0f;
        g.toneOn[lane] = 0;
        g.toneCoefficient[lane] = g.toneGain[lane] = g.toneLow[lane] = 0.0f;
        g.end[lane] = 0;
        for (int k = 0; k < 4; ++k)
            g.mainState[k][lane] = g.layerState[k][lane] = 0.0f;
        g.oscillatorsHere[lane] = 0;
    }
    g.pulseWidth1[m] = g.pulseWidth2[m] = 0.5;
    g.phase1[m] = g.phase2[m] = 0.0;
    g.triangle1[m] = g.triangle2[m] = 0.0f;
    g.voiceEnd[m] = 0;
    g.sawWeight[m] = g.sineWeight[m] = g.squareWeight[m] = g.triangleWeight[m] = 0.0f;
    g.sawOn[m] = g.sineOn[m] = g.osc2Saw[m] = g.osc2Pulse[m] = g.osc2Triangle[m] = g.osc2Sine[m] = 0;
    g.normaliser[m] = g.osc1Level[m] = g.level2[m] = g.centreGain[m] = g.unisonLevel[m] = 0.0f;
    g.stripStates[m] = g.filterStates[m] = false;
    for (VoiceLaneGroup::HeldRows& held : g.heldRows[m])
        held.rows = 0;
    g.loadedConstants[m].loaded = false;
}

// The filter and oscillator states of member m, for the whole stretch.
void VoiceLanes::LoadStates(Voice& v, VoiceLaneGroup& g, int m, int slot)
{
    const int a = 2 * m;
    const SourceLayer& layer = v.patch_.mix.engine[slot];
    // A silenced strip (a strip whose layer is off) keeps all of its state: its lanes run on
    // cleared states and go nowhere. A layer filter switched off keeps its state: its lanes pass
    // the signal (kNoFilterOutput).
    g.stripStates[m] = layer.enabled;
    g.filterStates[m] = layer.enabled && layer.filter_enabled;
    if (layer.enabled) {
        if (layer.filter_enabled) {
            LoadFilterState(v.layerFilters_[slot].Left(), g.layerState, a);
            LoadFilterState(v.layerFilters_[slot].Right(), g.layerState, a + 1);
        }
        g.toneLow[a] = v.layerToneLow_[slot][0];
        g.toneLow[a + 1] = v.layerToneLow_[slot][1];
    }
    if (slot != kSlotSubtractive)
        return;
    LoadFilterState(v.mainFilter_.Left(), g.mainState, a);
    LoadFilterState(v.mainFilter_.Right(), g.mainState, a + 1);
    // The unison count is fixed for the stretch: no route of a qualifying voice moves it.
    if (v.unisonCount_ == 1) {
        g.oscillatorsHere[a] = g.oscillatorsHere[a + 1] = -1;
        g.phase1[m] = v.osc1_[0].Phase();
        g.phase2[m] = v.osc2_[0].Phase();
        g.triangle1[m] = v.osc1_[0].TriangleState();
        g.triangle2[m] = v.osc2_[0].TriangleState();
    }
}

void VoiceLanes::StoreStates(Voice& v, const VoiceLaneGroup& g, int m, int slot)
{
    const int a = 2 * m;
    if (g.stripStates[m]) {
        if (g.filterStates[m]) {
            StereoVoiceFilter& layerFilter = v.layerFilters_[slot];
            StoreFilterState(layerFilter.LaneLeft(), g.layerState, a);
            StoreFilterState(layerFilter.LaneRight(), g.layerState, a + 1);
        }
        v.layerToneLow_[slot][0] = g.toneLow[a];
        v.layerToneLow_[slot][1] = g.toneLow[a + 1];
    }
    if (slot != kSlotSubtractive)
        return;
    StoreFilterState(v.mainFilter_.LaneLeft(), g.mainState, a);
    StoreFilterState(v.mainFilter_.LaneRight(), g.mainState, a + 1);
    if (g.oscillatorsHere[a] != 0) {
        v.osc1_[0].SetLaneState(g.phase1[m], g.triangle1[m]);
        v.osc2_[0].SetLaneState(g.phase2[m], g.triangle2[m]);
    }
}

// The lane constants of member m from its patch copy as the run's front end left it. They are
// a function of the inputs gathered first (the drives' gains are a function of their amounts,
// whatever the drive's cache holds), so a run whose inputs are the bits of the last run's leaves
// the lanes as they are, and so does each part of them (the strip's, the oscillators').
void VoiceLanes::LoadConstants(Voice& v, VoiceLaneGroup& g, int m, int slot)
{
    const int a = 2 * m;
    const Patch& patch = v.patch_;
    const SourceLayer& layer = patch.mix.engine[slot];
    const bool classic = slot == kSlotSubtractive;
    constexpr int kStripInputs = 9; // inputs below decide the strip's constants, the rest LoadOscillators'
    // The layer filter's response in its lanes, or none (the lanes pass the signal): a silenced
    // strip's filter has no coefficients in the lanes.
    const std::int32_t layerOutput = layer.filter_enabled && layer.enabled
                                         ? static_cast<std::int32_t>(v.layerFilters_[slot].Left().ActiveResponse())
                                         : VoiceLaneGroup::kNoFilterOutput;
    {
        // Every input as its bits, at a fixed place (the oscillators' only for lanes that run them),
        // compared with the one loaded last as it is made and written over it: the inputs are
        // never stored and read back whole, which would wait for the narrow stores.
        const auto bits = [](auto x) {
            if constexpr (std::is_enum_v<decltype(x)>)
                return static_cast<std::uint32_t>(x);
            else
                return std::bit_cast<std::uint32_t>(x);
        };
        VoiceLaneGroup::LoadedConstants& last = g.loadedConstants[m];
        const std::uint32_t fresh = last.loaded ? 0u : 1u;
        std::uint32_t differ = 0;
        const auto input = [&](int k, std::uint32_t value) {
            differ |= value ^ last.inputs[k];
            last.inputs[k] = value;
        };
        input(0, bits(slot));
        input(1, bits(classic ? patch.filter.drive : 0.0f));
        input(2, bits(classic ? v.mainFilter_.Left().ActiveResponse() : FilterResponse{}));
        input(3, bits(layer.drive));
        input(4, bits(layerOutput));
        input(5, bits(layer.tone));
        input(6, bits(v.layerToneCoefficient_));
        input(7, bits(layer.level));
        input(8, bits(v.releaseLevels_[1 + slot]));
        // Routes often move only the oscillators' inputs: then the strip's constants stay.
        static_assert(kStripInputs == 9);
        const std::uint32_t stripDiffers = differ | fresh;
        input(kStripInputs, bits(g.oscillatorsHere[a]));
        if (g.oscillatorsHere[a] != 0) {
            const OscMix& osc = patch.osc;
            const ClassicSection& section = patch.classic;
            input(10, bits(osc.pulse_width));
            input(11, bits(section.osc2PulseWidth));
            input(12, bits(v.osc1_[0].PulseWidth()));
            input(13, bits(v.osc2_[0].PulseWidth()));
            input(14, bits(osc.saw));
            input(15, bits(osc.sine));
            input(16, bits(osc.square));
            input(17, bits(osc.triangle));
            input(18, bits(v.waveformNormaliser_));
            input(19, bits(section.osc1Level));
            input(20, bits(section.osc2Level));
            input(21, bits(section.osc2_wave));
            input(22, bits(patch.unison.center));
            input(23, bits(v.unisonLevel_));
            static_assert(VoiceLaneGroup::kConstantInputs == 24);
        } else {
            for (int k = kStripInputs + 1; k < VoiceLaneGroup::kConstantInputs; ++k)
                input(k, 0u);
        }
        if ((differ | fresh) == 0)
            return;
        last.loaded = true;
        if (stripDiffers == 0) {
            if (g.oscillatorsHere[a] != 0)
                LoadOscillators(v, g, m);
            return;
        }
    }
    float gain = 1.0f, tanhGain = 1.0f;
    const bool classicOn = classic && v.classicDrive_.Gains(0.45f * patch.filter.drive, gain, tanhGain);
    g.classicDriveGain[a] = g.classicDriveGain[a + 1] = gain;
    g.classicDriveTanh[a] = g.classicDriveTanh[a + 1] = tanhGain;
    g.classicDriveOn[a] = g.classicDriveOn[a + 1] = classicOn ? -1 : 0;
    gain = tanhGain = 1.0f;
    const bool layerOn = v.layerDrives_[slot].Gains(layer.drive, gain, tanhGain);
    g.layerDriveGain[a] = g.layerDriveGain[a + 1] = gain;
    g.layerDriveTanh[a] = g.layerDriveTanh[a + 1] = tanhGain;
    g.layerDriveOn[a] = g.layerDriveOn[a + 1] = layerOn ? -1 : 0;
    g.mainOutput[a] = g.mainOutput[a + 1] =
        classic ? static_cast<std::int32_t>(v.mainFilter_.Left().ActiveResponse()) : 0;
    g.layerOutput[a] = g.layerOutput[a + 1] = layerOutput;
    const float tone = std::clamp(layer.tone, -1.0f, 1.0f);
    const bool toneOn = std::fabs(tone) > 1e-5f;
    g.toneOn[a] = g.toneOn[a + 1] = toneOn ? -1 : 0;
    g.toneCoefficient[a] = g.toneCoefficient[a + 1] = v.layerToneCoefficient_;
    g.toneGain[a] = g.toneGain[a + 1] = toneOn ? 1.0f + (tone > 0.0f ? 1.35f * tone : tone) : 1.0f;
    g.level[a] = g.level[a + 1] = std::clamp(layer.level, 0.0f, 2.0f);
    const float hold = v.releaseLevels_[1 + slot];
    g.hold[a] = g.hold[a + 1] = hold;
    g.holdOn[a] = g.holdOn[a + 1] = hold >= 0.0f ? -1 : 0;
    if (g.oscillatorsHere[a] != 0)
        LoadOscillators(v, g, m);
}

// The waveform constants of a single unison voice's two oscillators.
void VoiceLanes::LoadOscillators(Voice& v, VoiceLaneGroup& g, int m)
{
    const Patch& patch = v.patch_;
    const OscMix& osc = patch.osc;
    const ClassicSection& classic = patch.classic;
    BlepOscillator& o1 = v.osc1_[0];
    BlepOscillator& o2 = v.osc2_[0];
    o1.SetPulseWidth(osc.pulse_width);
    o2.SetPulseWidth(classic.osc2PulseWidth);
    g.pulseWidth1[m] = o1.PulseWidth();
    g.pulseWidth2[m] = o2.PulseWidth();
    g.sawWeight[m] = osc.saw;
    g.sineWeight[m] = osc.sine;
    g.squareWeight[m] = osc.square;
    g.triangleWeight[m] = osc.triangle;
    g.sawOn[m] = osc.saw != 0.0f ? -1 : 0;
    g.sineOn[m] = osc.sine != 0.0f ? -1 : 0;
    g.normaliser[m] = v.waveformNormaliser_;
    g.osc1Level[m] = classic.osc1Level;
    const float level2 = classic.osc2Level;
    g.level2[m] = level2;
    g.osc2Saw[m] = g.osc2Pulse[m] = g.osc2Triangle[m] = g.osc2Sine[m] = 0;
    switch (classic.osc2_wave) {
    case ClassicWave::Saw: g.osc2Saw[m] = level2 != 0.0f ? -1 : 0; break;
    case ClassicWave::Pulse: g.osc2Pulse[m] = level2 != 0.0f ? -1 : 0; break;
    case ClassicWave::Triangle: g.osc2Triangle[m] = -1; break; // its integrator runs at any level
    case ClassicWave::Sine: g.osc2Sine[m] = level2 != 0.0f ? -1 : 0; break;
    default: break;
    }
    g.centreGain[m] = std::clamp(patch.unison.center, 0.0f, 1.5f); // the one voice is the centre
    g.unisonLevel[m] = v.unisonLevel_;
}

} // namespace kestrune::dsp
