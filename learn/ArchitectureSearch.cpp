#include "learn/ArchitectureSearch.h"

#include "io/core/OperationCancelled.h"
#include "learn/CandidateRendering.h"
#include "learn/SearchPlan.h"
#include "learn/SeedPatch.h"
#include "model/Mutation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

constexpr std::uint64_t kNoParent = 0; // evaluated candidates are numbered from 1
constexpr std::size_t kSteppedParents = 3; // refinement mutates the three best in turn
constexpr std::uint64_t kTrialsPerPitch = 1 + kPitchTrialMutations;

// Counts ended evaluations of the searches steered together; shared with the evaluations,
// which bump it as their last step, so it outlives the searches.
using WakeCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

// The buffers of one evaluation: the patch, its mono render and its analysis, and its terms
// (when `scored`) or what it threw (`error`) once `done` says the evaluation has ended.
struct Lane {
    dsp::Patch patch;
    std::vector<float> render;
    ScoringWorkspace workspace;
    ScoreTerms terms;
    bool scored = false;
    std::exception_ptr error;
    double seconds = 0.0; // the evaluation's wall time, when scored
    std::atomic<bool> done = false;
};

// Passes the search's stop request on to one evaluation.
struct ForwardStop {
    std::stop_source target;
    void operator()() noexcept { target.request_stop(); }
};

// An evaluation under way: its step, its number and the number of the candidate it mutated.
struct Flight {
    std::uint64_t step = 0;
    std::uint64_t id = kNoParent;
    std::uint64_t parentId = kNoParent;
    std::size_t lane = 0;
    std::stop_source abandon;
    std::unique_ptr<std::stop_callback<ForwardStop>> forward;
    std::shared_ptr<PoolTask> evaluation; // none when evaluated on the searching thread
};

// A kept candidate and its number.
struct Entry {
    SearchCandidate candidate;
    std::uint64_t id = kNoParent;
};

// A candidate as a step may read it: kept, or still being evaluated. An evaluation that has
// not ended sorts after every known loss.
struct Visible {
    const dsp::Patch* patch;
    std::uint64_t id;
    double loss;
};

// One search's private state. The steps run in order 0, 1, 2 ...: the pitch trials (three
// per pitch candidate), the refinement steps, the fine passes. Up to `concurrentCandidates`
// steps are evaluated at once. A step reads the kept list as it will be once the earlier
// steps under way are kept: those already scored at their place by loss, the others after
// the kept ones. Whenever a result arrives, every later step is checked against the list as
// now foreseen and started again at once from the foreseen entry when that is not the one it
// mutated (an entry pushed down by a better candidate never comes back up). A step is kept
// only if it mutated the entry it would mutate now, so the result is that of one candidate at
// a time. The search never waits: Advance does what can be done now, and the thread that
// steers it waits for the wake counter between calls.
class Search {
public:
    Search(const SearchParameters& p, WakeCounter wakes)
        : p_(p),
          seed_(SeedPatch(p.referenceFeatures, p.architecture)),
          pitchSteps_(kTrialsPerPitch * p.pitchCandidates.size()),
          refinementEnd_(pitchSteps_ + p.budget),
          totalSteps_(refinementEnd_ + kFinePassCount),
          wakes_(std::move(wakes)),
          lanes_(p.workers ? std::max<std::size_t>(p.concurrentCandidates, 1) : 1)
    {
        kept_.reserve(kCandidateListRoom);
        visible_.reserve(kCandidateListRoom + lanes_.size());
        for (std::size_t i = lanes_.size(); i > 0; --i)
            freeLanes_.push_back(i - 1);
    }

    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    ~Search()
    {
        for (Flight& flight : flights_)
            Abandon(flight);
        if (!finished_)
            Publish(false);
        for (; slotsHeld_ > 0; --slotsHeld_)
            p_.spareSlots->Give();
    }

    bool Finished() const { return finished_; }

    // Starts the steps that may start and keeps each oldest step whose evaluation has ended,
    // without waiting (without workers each oldest step is evaluated here). True when it
    // started or kept a step.
    bool Advance()
    {
        bool progressed = false;
        while (!finished_) {
            Foresee();
            while (next_ < totalSteps_ && flights_.size() < lanes_.size() && MayStartAnother()) {
                Launch(next_++);
                Foresee();
                progressed = true;
            }
            Publish(next_ < totalSteps_ && flights_.size() < lanes_.size());
            if (Parallel() && !lanes_[flights_.front().lane].done.load(std::memory_order_acquire))
                break; // until an evaluation ends or a slot comes free
            Commit();
            progressed = true;
            if (committed_ == totalSteps_)
                Finish();
        }
        return progressed;
    }

    SearchResult Result() const { return {p_.index, kept_.front().candidate, committed_}; }

private:
    bool Parallel() const { return p_.workers != nullptr; }

    void Finish()
    {
        finished_ = true;
        Publish(false);
        if (p_.spareSlots)
            p_.spareSlots->Give(); // this search's own core, for the searches still running
    }

    // The list position a step mutates; none for the pitch trials, which start from the seed.
    std::optional<std::size_t> ParentPosition(std::uint64_t step, std::size_t listSize) const
    {
        if (step < pitchSteps_)
            return std::nullopt;
        if (step < refinementEnd_)
            return static_cast<std::size_t>((step - pitchSteps_) % std::min(listSize, kSteppedParents));
        return 0;
    }

    dsp::Patch StepPatch(std::uint64_t step, const dsp::Patch* parent) const
    {
        if (step < pitchSteps_) {
            const std::uint64_t i = step / kTrialsPerPitch;
            const std::uint64_t trial = step % kTrialsPerPitch;
            const float fundamentalHz = p_.pitchCandidates[i];
            dsp::Patch base = seed_;
            base.fundamental_hz = fundamentalHz;
            if (trial == 0)
                return base;
            const std::uint64_t j = trial - 1;
            return Mutated(base, PitchTrialSeed(p_.index, i, j), PitchTrialAmount(j), fundamentalHz);
        }
        if (step < refinementEnd_) {
            const std::uint64_t s = step - pitchSteps_;
            return Mutated(*parent, RefinementSeed(p_.index, s), RefinementAmount(s, p_.budget), parent->fundamental_hz);
        }
        const std::uint64_t k = step - refinementEnd_;
        return Mutated(*parent, FinePassSeed(p_.index, k), FinePassAmount(k), parent->fundamental_hz);
    }

    // A mutation kept in the searched architecture, at the best quality and the given pitch.
    dsp::Patch Mutated(const dsp::Patch& from, std::uint64_t seed, float amount, float fundamentalHz) const
    {
        dsp::Patch m = dsp::MutatePatch(from, seed, amount);
        m.architecture = p_.architecture;
        m.quality = dsp::Quality::Factor4;
        m.fundamental_hz = fundamentalHz;
        return m;
    }

    // Renders and scores the lane's patch; what it throws is kept for Commit.
    void Evaluate(Lane& lane, std::stop_token stop) const noexcept
    {
        try {
            const auto start = std::chrono::steady_clock::now();
            RenderCandidateMonoInto(lane.patch, p_.sampleRate, p_.renderSeconds, -1.0, stop, lane.render);
            lane.terms = ScoreCandidate(p_.target, lane.render, stop, lane.workspace);
            lane.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lane.scored = true;
        } catch (...) {
            lane.error = std::current_exception();
        }
    }

    // Tells the other searches how much this one has left: the steps not yet kept at the mean
    // time of those kept so far (a tenth of a second before the first).
    void Publish(bool waiting)
    {
        if (!p_.spareSlots || p_.index >= CandidateSlots::kSearches)
            return;
        const double mean = committed_ > 0 ? evaluatedSeconds_ / static_cast<double>(committed_) : 0.1;
        const double left = static_cast<double>(totalSteps_ - committed_) * mean * 1e6;
        p_.spareSlots->Publish(static_cast<std::size_t>(p_.index),
                               static_cast<std::uint64_t>(std::clamp(left, 0.0, 1e18)), waiting);
    }

    // The entry a step would mutate in the foreseen list; no entry for the pitch trials.
    std::optional<Visible> ForeseenParent(std::uint64_t step) const
    {
        const std::optional<std::size_t> position = ParentPosition(step, visible_.size());
        if (!position)
            return std::nullopt;
        return visible_[*position];
    }

    // Builds the list as the flights under way will leave it, restarting every flight whose
    // parent is no longer the foreseen one; the result is left in visible_ for the next step.
    void Foresee()
    {
        visible_.clear();
        for (const Entry& e : kept_)
            visible_.push_back({&e.candidate.patch, e.id, OrderedLoss(e.candidate.terms.loss)});
        for (Flight& flight : flights_) {
            const std::optional<Visible> parent = ForeseenParent(flight.step);
            if ((parent ? parent->id : kNoParent) != flight.parentId)
                Restart(flight, parent);
            const Lane& lane = lanes_[flight.lane];
            const bool scored = Parallel() && lane.done.load(std::memory_order_acquire) && lane.scored;
            const Visible seen{&lane.patch, flight.id,
                               scored ? OrderedLoss(lane.terms.loss) : std::numeric_limits<double>::infinity()};
            // After every entry of a loss no greater, as KeepBest places it.
            const auto at = std::upper_bound(visible_.begin(), visible_.end(), seen.loss,
                                             [](double loss, const Visible& v) { return loss < v.loss; });
            visible_.insert(at, seen);
            if (visible_.size() > kKeptCandidates)
                visible_.resize(kKeptCandidates);
        }
    }

    // Starts the next step after the flights under way.
    void Launch(std::uint64_t step)
    {
        ThrowIfCancelled(p_.stop);
        const std::size_t laneIndex = freeLanes_.back();
        freeLanes_.pop_back();
        Flight& flight = flights_.emplace_back();
        flight.step = step;
        flight.lane = laneIndex;
        Start(flight, ForeseenParent(step));
    }

    // Stops a flight's evaluation: a queued one never runs, a running one is waited for (it
    // sees its stop within one render block or analysis frame). The lane is free afterwards.
    void Abandon(Flight& flight)
    {
        flight.abandon.request_stop();
        if (flight.evaluation && !flight.evaluation->Withdraw()) {
            const Lane& lane = lanes_[flight.lane];
            for (;;) { // the evaluation bumps the counter after it has said it ended
                const std::uint64_t seen = wakes_->load(std::memory_order_acquire);
                if (lane.done.load(std::memory_order_acquire))
                    break;
                wakes_->wait(seen, std::memory_order_acquire);
            }
        }
        flight.evaluation.reset();
        flight.forward.reset();
    }

    // Drops a flight's evaluation and starts its step again from the foreseen parent.
    void Restart(Flight& flight, const std::optional<Visible>& parent)
    {
        ThrowIfCancelled(p_.stop);
        Abandon(flight);
        flight.abandon = std::stop_source{};
        ++restarts_;
        Start(flight, parent);
    }

    void Start(Flight& flight, const std::optional<Visible>& parent)
    {
        Lane& lane = lanes_[flight.lane];
        lane.patch = StepPatch(flight.step, parent ? parent->patch : nullptr);
        lane.scored = false;
        lane.error = nullptr;
        lane.done.store(false, std::memory_order_relaxed);
        flight.id = ++launches_;
        flight.parentId = parent ? parent->id : kNoParent;
        flight.forward = std::make_unique<std::stop_callback<ForwardStop>>(p_.stop, ForwardStop{flight.abandon});
        if (!Parallel())
            return; // evaluated when it is kept
        flight.evaluation = p_.workers->Submit([this, &lane, stop = flight.abandon.get_token(), wakes = wakes_] {
            Evaluate(lane, stop);
            lane.done.store(true, std::memory_order_release);
            // The search may be gone from here on; the counter is shared.
            wakes->fetch_add(1, std::memory_order_acq_rel);
            wakes->notify_all();
        });
    }

    // Keeps the oldest step's candidate, whose parent Foresee has made the one it mutates now.
    void Commit()
    {
        Flight& flight = flights_.front();
        const std::optional<std::size_t> parent = ParentPosition(flight.step, kept_.size());
        if ((parent ? kept_[*parent].id : kNoParent) != flight.parentId)
            throw std::logic_error("a search step mutated another candidate than the one it follows");
        Lane& lane = lanes_[flight.lane];
        if (!Parallel())
            Evaluate(lane, flight.abandon.get_token());
        if (lane.error)
            std::rethrow_exception(lane.error);
        Entry entry{{lane.patch, lane.terms, lane.workspace.candidate.features}, flight.id};
        evaluatedSeconds_ += lane.seconds;
        KeepBest(kept_, entry, [](const Entry& e) -> const SearchCandidate& { return e.candidate; });
        ++committed_;
        Land();
    }

    // The oldest evaluation always runs; each one beside it holds a spare slot, when the
    // search is given any.
    bool MayStartAnother()
    {
        if (flights_.empty() || !p_.spareSlots)
            return true;
        const bool taken = p_.index < CandidateSlots::kSearches
                               ? p_.spareSlots->TryTakeFor(static_cast<std::size_t>(p_.index))
                               : p_.spareSlots->TryTake();
        if (!taken)
            return false;
        ++slotsHeld_;
        return true;
    }

    // Ends the oldest flight and frees its lane; the next oldest no longer needs a slot.
    void Land()
    {
        freeLanes_.push_back(flights_.front().lane);
        flights_.pop_front();
        if (slotsHeld_ > 0) {
            p_.spareSlots->Give();
            --slotsHeld_;
        }
    }

    const SearchParameters& p_;
    const dsp::Patch seed_;
    const std::uint64_t pitchSteps_;
    const std::uint64_t refinementEnd_;
    const std::uint64_t totalSteps_;
    const WakeCounter wakes_;
    std::vector<Lane> lanes_; // before the flights, which use them until they end
    std::vector<Entry> kept_;
    std::vector<Visible> visible_;
    std::deque<Flight> flights_;
    std::vector<std::size_t> freeLanes_;
    std::uint64_t next_ = 0;
    std::uint64_t committed_ = 0;
    std::uint64_t launches_ = 0;
    std::uint64_t restarts_ = 0;
    double evaluatedSeconds_ = 0.0; // of the kept steps
    std::size_t slotsHeld_ = 0;
    bool finished_ = false;
};

} // namespace

SearchResult SearchArchitecture(const SearchParameters& parameters)
{
    return SearchArchitectures(std::span(&parameters, 1)).front();
}

std::vector<SearchResult> SearchArchitectures(std::span<const SearchParameters> searches)
{
    const auto wakes = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::vector<std::unique_ptr<Search>> running;
    running.reserve(searches.size());
    for (const SearchParameters& parameters : searches) {
        if (parameters.pitchCandidates.empty())
            throw std::invalid_argument("an architecture search needs at least one pitch candidate");
        running.push_back(std::make_unique<Search>(parameters, wakes));
    }
    for (;;) {
        const std::uint64_t seen = wakes->load(std::memory_order_acquire);
        bool progressed = false;
        bool finished = true;
        for (const std::unique_ptr<Search>& search : running) {
            progressed = search->Advance() || progressed;
            finished = finished && search->Finished();
        }
        if (finished)
            break;
        if (!progressed) // a step kept or started may let another search go on at once
            wakes->wait(seen, std::memory_order_acquire);
    }
    std::vector<SearchResult> results;
    results.reserve(running.size());
    for (const std::unique_ptr<Search>& search : running)
        results.push_back(search->Result());
    return results;
}

} // namespace kestrune::learn
