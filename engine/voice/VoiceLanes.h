#pragma once
#include "engine/voice/FmOperatorLanes.h"
#include "engine/voice/HybridMixLanes.h"
#include "engine/voice/LadderCoefficientBatch.h"
#include "engine/voice/StereoVoiceFilter.h"
#include "engine/voice/UnisonStackCache.h"
#include "engine/voice/VoiceDecimators.h"
#include "engine/voice/VoiceLaneGroup.h"
#include "engine/voice/VoiceMix.h"
#include "engine/voice/VoiceRenderContext.h"

#include <cstdint>

namespace kestrune::dsp {

class Voice;

// Renders the voices of a stretch that qualify four at a time: each voice's branchy front end
// (envelopes, smoothers, control ticks, tuning, filter coefficients) runs as the voice's own code
// into a lane group, the oscillators of single unison voices, the drives, filters, tone tilt and
// layer level run on the group's lanes at once, and
// each voice's decimators and output stage finish its samples into a buffer of its own. The
// engine then adds the buffers in voice order, so the mix is the one the voices' own renderers
// make, bit for bit. A classic voice with one unison voice and no control ticks runs its front
// end as a control pass over the whole run, a pass per concern (ControlPass).
//
// A voice qualifies while it is active and plays one source alone (subtractive, FM or additive)
// through its one enabled layer with steady responses (no crossfade between filter types under
// way) of the layer filter and, for the classic source, the classic filter. A
// layer filter switched off needs no steady response: its lanes pass the signal, and the front
// end moves only its envelope on. An FM or additive voice's front end renders its source itself
// and the lanes run its layer strip. A hybrid voice qualifies the same way for each source its
// weights let run: the lanes run each such source's strip (and the classic stages) in a lane
// group of that source, and the hybrid back end mixes the sources by weight and sums their sends
// in the voice's own order. A hybrid additive or wavetable source whose layer is off (muted) runs
// in the front end with nothing of its strip, as in the voice's own renderer, and adds nothing to
// the mix. A classic or FM source whose layer is off, and the one source of a voice whose only
// layer is off, run in the lanes as they run in the renderer, up to the strip: the strip's lanes
// run on cleared states, none of its state moves, and its outputs are dropped (silenced).
// A voice's modulation routes, the rhythm-lane routes and its typed routes onto controls
// (TypedRoutesInLanes) run at its control ticks as in its own renderer. Runs of the lanes end at
// the ticks, but for voices whose ticks move only what the front end reads at each sample or in
// each span from one tick to the next (SpansTicks): their runs go on through the ticks. A classic
// or hybrid voice with typed routes mixes as the layered mix does, its classic strip before the
// classic filter (StripFirst). Groups hold voices of one architecture that mix alike (MixKey).
class VoiceLanes {
public:
    static constexpr int kMaxVoices = 16;

    static bool Qualifies(const Voice& voice); // with no rhythm-lane routes
    static bool Qualifies(const Voice& voice, const RhythmModulation& rhythm);

    // Renders `count` output samples (at most VoiceMix::kMaxSamples) of every qualifying voice of
    // voices[0 .. voiceCount-1] that play `architecture`.
    void Render(Voice* voices, int voiceCount, std::uint32_t count, const VoiceRenderContext& context,
                Architecture architecture);

    // Adds the samples voice v rendered here into the mix; returns how many of the stretch that
    // was (0 when it did not qualify): the voice's own renderer goes on from there. Called for
    // every voice in voice order: where nothing else adds between the members of a group, the
    // first member's call adds the whole group, member after member at each sample.
    std::uint32_t AddInto(const Voice* voices, int v, VoiceMix& mix);

private:
    struct Output {
        float left[VoiceMix::kMaxSamples];
        float right[VoiceMix::kMaxSamples];
        float sends[kVoiceSendCount][VoiceMix::kMaxSamples];
        float slotPeak[kSourceSlotCount]; // the voice's peak of each slot over the stretch
    };
    // What the lanes fix for a stretch that a control tick may change: which sources run, the
    // unison count, and the wavetable strip's switch and filter.
    struct StretchKey {
        std::uint8_t sources = 0;
        std::uint8_t unison = 0;
        bool wavetableOn = false;
        bool wavetableFiltered = false;
        FilterModel wavetableModel = FilterModel::Multimode;
        FilterMode wavetableMode = FilterMode::LowPass;
        bool operator==(const StretchKey&) const = default;
    };
    // The rows past a run that a pass over its last span may write, in whole blocks of eight
    // (FrontPasses), or 16 rows from the span's first (FillBlocks).
    static constexpr std::uint32_t kSpanPad = 16;
    // Per voice of a group: the front end's values the output stage reads, the FM operators'
    // envelope runs when the front end computed them ahead (operatorsHere) for OperatorColumns,
    // and, fixed for the stretch, the voice's muted sources and silenced strips (MutedOf) and
    // filtered strips (FilteredOf) for its front end.
    struct Scalars {
        float level[VoiceLaneGroup::kMaxRun + kSpanPad];
        float gain[VoiceLaneGroup::kMaxRun + kSpanPad];
        // How many rows from 0 of level and gain the control pass filled with one value each
        // (0: unknown), so that the output stage need not compare them.
        std::uint32_t heldRows = 0;
        alignas(16) float operators[kFmLaneOperators][VoiceLaneGroup::kMaxRun + kSpanPad];
        bool operatorsHere = false;
        std::uint8_t muted = 0;
        std::uint8_t silenced = 0;
        std::uint8_t filtered = 0;
        // What the lanes fix for the stretch, and whether the voice's control ticks may change it.
        StretchKey key;
        bool keyMayChange = false;
        bool spansTicks = false; // SpansTicks, for the stretch
        bool ticksDraw = false;  // and TicksDraw, where it spans them
        // Where the front end leaves its steady ladder's cutoff updates: the group's batch.
        LadderCoefficientBatch* ladderBatch = nullptr;
    };

    // The layer slot of the one source an architecture plays, or -1 (hybrid).
    static int SlotOf(Architecture architecture);
    // The sources a voice runs, a bit per slot: its one source, or the hybrid sources whose weight
    // lets them run (none when the weights are all but zero).
    static std::uint8_t SourcesOf(const Voice& voice);
    // What the lanes fix for a stretch of a voice, and whether its control ticks may change it:
    // routes or rhythm lanes onto the unison count or the wavetable strip's switch or filter type,
    // or onto a hybrid weight so that it may cross the level at which its source runs.
    static StretchKey KeyOf(const Voice& voice);
    static bool TicksMayMoveKey(const Voice& voice, const RhythmModulation& rhythm);
    // Whether a voice's control ticks may fall inside a run of the lanes: its routes, typed routes
    // and rhythm lanes move only controls that the front end reads at each sample, or that its
    // sources read at each span from a tick to the next (FrontOf renders them span by span),
    // and nothing the lanes fix for a run.
    static bool SpansTicks(const Voice& voice, const RhythmModulation& rhythm);
    // Whether a voice's ticks draw from its noise generator: routes from the random source, and
    // expressions, which draw once each.
    static bool TicksDraw(const Voice& voice);
    // Whether a voice with typed routes renders in the lanes (the routes move controls only, from
    // sources the lanes make), and what its output stage does for them over a run of member m:
    // the followers of the sources' audio (AudioSourceIndex), from their rows (null: silence).
    static bool TypedRoutesInLanes(const Voice& voice);
    // Whether a voice mixes its sources as the layered mix does, its classic strip before the
    // classic stage (VoiceLaneGroup::stripFirst, HybridMixLanes::layered).
    static bool StripFirst(const Voice& voice);
    // The sources (AudioSourceIndex) in the order a StripFirst voice renders their strips, into
    // order[0 .. kAudioSourceCount-1], and a code of it; how a voice mixes (0: not StripFirst).
    static int StripOrderOf(const Voice& voice, int* order);
    static int MixKey(const Voice& voice);
    using LaneRows = const float (*)[VoiceLaneGroup::kLanes];
    static void FollowRoutedSources(Voice& voice, const LaneRows* sourceRows, int m, std::uint32_t samples);
    // The sources of `sources` whose layer is off that the front end renders alone (muted): they
    // run, and nothing of their strip. The others whose layer is off are left in `silenced`: their
    // strips run in the lanes, their outputs dropped. A voice's strips are its sources but the
    // muted ones.
    static std::uint8_t MutedOf(const Voice& voice, std::uint8_t sources, std::uint8_t& silenced);
    // The strips of `strips` whose layer filter is on: the front ends set only their parameters.
    static std::uint8_t FilteredOf(const Voice& voice, std::uint8_t strips);
    // The lane group of a slot: the one group of a single-source stretch, one per slot for hybrids.
    VoiceLaneGroup& GroupOf(int slot);
    // A group of the stretch being rendered: its members, the slots and lane groups they run, and
    // how far each got; its lane set and line.
    struct LaneSet;
    struct LineState;
    struct GroupRun {
        int members[4] = {};
        int memberCount = 0;
        std::uint8_t slots[4] = {};
        VoiceLaneGroup* groups[kSourceSlotCount] = {};
        bool live[4] = {};
        std::uint32_t done[4] = {};
        std::uint32_t oversampling = 1;
        LaneSet* set = nullptr;
        LineState* line = nullptr;
        bool rendering = true; // false once a run renders nothing
        bool silenced = false;  // a member has a silenced strip (DropSilenced)
    };
    void RenderGroup(Voice* voices, const int* members, int memberCount, std::uint32_t count);
    // Two or four classic or hybrid groups at once, in runs that end at the earliest tick of any
    // group's members: the lane groups of each slot run as pairs (RunVoiceLaneGroupPair), the
    // classic slot's of four groups four at a time (RunVoiceLaneGroupQuad).
    static constexpr int kLaneSets = 4;
    void RenderGroups(Voice* voices, const int* const* members, const int* memberCounts, int groupCount,
                      std::uint32_t count);
    // Whether a voice's classic filter runs a ladder and its classic layer filter none: four groups
    // of such voices run their classic slot four at a time.
    static bool ClassicLadderOnly(const Voice& voice);
    // The phases of a group's stretch: its lanes loaded; the length of its next run from `start`
    // (at most `length`); the run's front ends (false: none rendered anything, the group is
    // done); the run's back end from `start`; the voices' states stored.
    void OpenGroup(Voice* voices, GroupRun& run, LaneSet& set);
    std::uint32_t RunLength(const Voice* voices, const GroupRun& run, std::uint32_t length) const;
    bool RunFronts(Voice* voices, GroupRun& run, std::uint32_t start, std::uint32_t length);
    void BackRun(Voice* voices, GroupRun& run, std::uint32_t start);
    void CloseGroup(Voice* voices, GroupRun& run);
    // The lane set and line of a group: the phases of a group read them from set_ and line_.
    void Enter(const GroupRun& run)
    {
        set_ = run.set;
        line_ = run.line;
    }
    static void ClearLanes(VoiceLaneGroup& group, int member);
    // A silenced strip's states are neither loaded nor stored: a strip is silenced where its layer is off.
    static void LoadStates(Voice& voice, VoiceLaneGroup& group, int member, int slot);
    static void StoreStates(Voice& voice, const VoiceLaneGroup& group, int member, int slot);
    // The members' silenced strips' outputs over their samples of the run, cleared (after the lanes).
    void DropSilenced(const GroupRun& run) const;
    // The members below that are inline are built twice (TwoBuilds.h), each defined in the one
    // file that calls it: an external function may be interposed at link time, so it is never
    // inlined into the builds. FrontOf runs EnvelopesAhead and FrontPasses as builds of their own,
    // not inlined into its own: one function of the three runs measurably slower.
    static inline void LoadConstants(Voice& voice, VoiceLaneGroup& group, int member, int slot);
    static void LoadOscillators(Voice& voice, VoiceLaneGroup& group, int member);
    // The unison runs the members left to the group's stacks, several voices to one call where
    // that fills more lanes (VoiceUnisonLanes.cpp), into the group's signal; the stacks of the
    // stretch's group (line_) are kept across its runs.
    void RenderUnisonStacks(Voice* voices, const int* members, int memberCount, VoiceLaneGroup& group);
    // RenderSample up to each slot's lanes: the front end common to the slots, then per slot in the
    // order of the voice's own renderer its source, its classic filter parameters (the
    // subtractive slot) and its layer's filter parameters and envelopes, into groups[slot].
    // The FM slot's source is left to fm (its pitch and operator envelopes, the pan gains in the
    // FM group's signal) for RunFm.
    // `slots` are the voice's strips; its muted sources and filtered strips are in its Scalars.
    static std::uint32_t Front(bool avx2, Voice& voice, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair,
                               std::uint32_t outputs, Scalars& scalars, const VoiceRenderContext& context,
                               std::uint8_t slots);
    // Front with the slot fixed at compile time (-1: any slots, a hybrid voice's or those of a
    // voice with a muted source or a silenced strip).
    template <int Slot>
    static std::uint32_t FrontOf(bool avx2, Voice& voice, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair,
                                 std::uint32_t outputs, Scalars& scalars, const VoiceRenderContext& context,
                                 std::uint8_t slots);
    // The state of a run of FrontOf that each span's first sample leaves to the passes over the rest.
    struct FrontRun;
    // The samples 1 .. run.samples-1 of FrontOf's span from row run.base as one pass per concern,
    // for a voice that sounds through the span (which takes no control tick after its first
    // sample) and sends every layer filter update to its group's batch.
    static inline void FrontPasses(Voice& voice, VoiceLaneGroup* const* groups, FmOperatorLanes& fm, int pair,
                                   FrontRun& run, Scalars& scalars);
    // Begins the voice's classic ladder pair (lanes a, a+1) in the ladder batch for the rest of the
    // run when its updates may go there; false, changing nothing, when they may not.
    static bool BeginLadder(Voice& voice, LadderCoefficientBatch& batch, int a, FrontRun& run);
    // The span's envelopes ahead, into run, the lanes and the FM operators' runs in the voice's
    // Scalars (false: the voice may stop in the span).
    static inline bool EnvelopesAhead(Voice& voice, VoiceLaneGroup* const* groups, int pair, std::uint32_t samples,
                                      std::uint8_t slots, FrontRun& run);
    // The operator envelope runs the members' front ends left in their Scalars into the FM
    // lanes' columns of samples 0 .. samples-1.
    void OperatorColumns(int memberCount, std::uint32_t samples);
    // The FM operators across voices (VoiceLanesFm.cpp).
    void ClearFm(int member);
    void LoadFmStates(const Voice& voice, int member);
    void StoreFmStates(Voice& voice, int member) const;
    void LoadFmConstants(const Voice& voice, int member);
    void RunFm(Voice* voices, const int* members, int memberCount, const std::uint8_t* slots,
               const std::uint32_t* done, std::uint32_t samples);
    // The classic cutoff smoothers' steps over the stretch's `count` outputs for the voices in
    // lanes whose cutoff moves, every voice side by side: a voice's steps are one chain of
    // dependent operations, which the voices overlap. Into cutoffChains_.
    void StepCutoffsAhead(const Voice* voices, const int* lanesVoices, int laneCount, std::uint32_t count);
    static bool ExponentHolds(const Voice& voice); // whether a voice's steps are worth working out ahead
    // The steps of member m's run from output `start` for `outputs` outputs, into its group.
    void CutoffStepsOfRun(const Voice* voices, const int* members, int memberCount, std::uint32_t start,
                          VoiceLaneGroup& group) const;
    // Front for a classic voice with one unison voice and no control ticks, a pass per concern.
    static std::uint32_t ControlPass(bool avx2, Voice& voice, VoiceLaneGroup& group, int pair, std::uint32_t outputs,
                                     Scalars& scalars, int slot);
    static inline std::uint32_t ControlPassOn(Voice& voice, VoiceLaneGroup& group, int pair, std::uint32_t outputs,
                                              Scalars& scalars, int slot); // its body, for each build
    // The coefficient rows of a steady filter pair into lanes a and a+1, and the bit of voice
    // `pair` in a run's row of set marks (cleared before the run) at sample j.
    static void StoreCoefficients(const StereoVoiceFilter& filter, float (*lanes)[VoiceLaneGroup::kLanes], int a);
    static void MarkSet(std::uint8_t* set, std::uint32_t j, int pair)
    {
        set[j] = static_cast<std::uint8_t>(set[j] | (1u << pair));
    }
    void Back(Voice* voices, const int* members, int memberCount, const std::uint32_t* done, std::uint32_t first);
    template <class Build>
    void BackOn(Build build, Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                std::uint32_t first); // its body, for each build (TwoBuilds.h)
    // The channels of a voice's n samples into the mix (AddInto).
    static void AddChannels(bool avx2, const Output& o, std::uint32_t n, VoiceMix& mix);
    // The channels of `count` voices' n samples (2 to 4) into the mix, each sample's in turn.
    static void AddGroupChannels(bool avx2, const Output* const* o, int count, std::uint32_t n, VoiceMix& mix);
    // Whether voice v leads a group whose members AddInto may add at once.
    bool AddsAsGroup(const Voice* voices, int v) const;
    // Back for hybrid voices: each voice's sources mixed by weight and normalised, their sends
    // summed, each slot metered, then decimated and finished as Back does.
    void HybridBack(Voice* voices, const int* members, int memberCount, const std::uint8_t* slots,
                    const std::uint32_t* done, std::uint32_t first);
    template <class Build>
    void HybridBackOn(Build build, Voice* voices, const int* members, int memberCount, const std::uint8_t* slots,
                      const std::uint32_t* done, std::uint32_t first);
    // FinishOutput over a group's decimated run for each member that rendered, into its outputs
    // from `first` on: the reverb sends are the delay sends' lanes when sharedSends; the run is in
    // a mono line's layout when mono (rows it reads one by one are put in the usual layout).
    void FinishGroup(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                     std::uint32_t first, float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                     std::uint32_t outputs, bool sharedSends, bool mono);
    template <class Build>
    void FinishGroupOn(Build build, Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                       std::uint32_t first, float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                       std::uint32_t outputs, bool sharedSends, bool mono);
    // FinishOutput sample by sample, for a voice that is fading (VoiceLanesHybridBack.cpp).
    static void FinishEach(Voice& voice, Output& out, const float (*decimated)[VoiceDecimators::LaneLine::kWidth],
                           int lane, const int* sendLanes, std::uint32_t count, std::uint32_t first);

    // Per lane pair of a hybrid mix: rows 0 .. rows-1 of its gain and level hold these bits.
    struct HeldMixRows {
        std::uint32_t gainBits = 0;
        std::uint32_t levelBits = 0;
        std::uint32_t rows = 0;
    };
    // What a group renders through, once for each group that can be in flight at once
    // (RenderGroups); set_ is the group's being rendered.
    struct LaneSet {
        VoiceLaneGroup group;            // a single source's group, or a hybrid's subtractive slot
        VoiceLaneGroup hybridGroups[3];  // a hybrid's FM, additive and wavetable slots
        FmOperatorLanes fm;
        HybridMixLanes hybridMix;
        HeldMixRows heldMixRows[4];
        Scalars scalars[4];
    };
    LaneSet sets_[kLaneSets];
    LaneSet* set_ = sets_;
    // Chosen when the lanes are made (a value-initialised VoiceLanes starts with cleared lanes).
    FmOperatorLanesFunction runFm_ = ChooseFmOperatorLanes();
    HybridMixLanesFunction runHybridMix_ = ChooseHybridMixLanes();
    Output outputs_[kMaxVoices];
    // The output stage's line of each group of a stretch (Back, HybridBack): a later run of the
    // group, in this stretch or the next, finds the histories of the members it kept in the
    // rows after the `frames` frames of the run before; the members' banks know they lent them.
    struct LineState {
        VoiceDecimators::LaneLine line;
        std::uint32_t frames = 0;
        int channels = VoiceDecimators::kChannels; // the channels its rows hold
        bool mono = false;                          // in the layout of LaneLine::MonoColumn
        VoiceDecimators* held[4] = {};              // per member, the bank it last lent its history
        int members[4] = {};                        // the group's voices in this stretch
        int memberCount = 0;
    };
    // Readies the line's history rows for a run of `channels` channels (in the mono layout when
    // `mono`, which needs every rendering member's history mono): keeps the members whose
    // histories are there, takes back those of banks that do not go on in their lanes, and
    // loads the rest.
    void StartLine(Voice* voices, const int* members, int memberCount, const std::uint32_t* done,
                   std::uint32_t first, int channels, bool mono);
    // After a run of the line's frames: the shortcuts' runs move on and each member that
    // rendered lends its history to the line.
    void LendLine(Voice* voices, const int* members, int memberCount, const std::uint32_t* done, int channels,
                  bool mono, const bool* runSame, const bool* runZero);
    LineState lines_[kMaxVoices / 4];
    UnisonStackCache unisonStacks_[kMaxVoices / 4]; // per group of a stretch, as lines_
    LineState* line_ = lines_;
    int groupIndex_ = 0; // the group of the stretch being rendered
    std::uint32_t rendered_[kMaxVoices] = {};
    std::uint8_t groupOf_[kMaxVoices] = {};    // the line of each voice's group in this stretch
    bool addedWithGroup_[kMaxVoices] = {};     // added by its group's first member (AddInto)
    int slot_ = 0; // the slot of the group being rendered, or -1 (hybrid)
    const VoiceRenderContext* context_ = nullptr;
    bool avx2_ = false; // the build of the lanes' own code (TwoBuilds.h), chosen at each Render
    // The stretch's cutoff steps by voice (StepCutoffsAhead): values[j][v] is step j of voice v
    // from the bits `from` toward `target` with `coefficient`, for j below `count` (0: none), and
    // step `held` (kMaxSteps: none) the first after step 0 to give the one before it back.
    struct CutoffChains {
        static constexpr std::uint32_t kMaxSteps = VoiceMix::kMaxSamples * 4;
        struct Key {
            std::uint32_t from, target, coefficient, count, held;
        };
        Key keys[kMaxVoices];
        std::uint32_t stepped; // the steps worked out: past them every chain holds
        alignas(64) float values[kMaxSteps][kMaxVoices];
    };
    CutoffChains cutoffChains_;
    LadderCoefficientBatch ladderBatch_; // a group's run's, solved before its lanes run
};

} // namespace kestrune::dsp
