#include "learn/ArchitectureSearch.h"

#include "io/core/OperationCancelled.h"
#include "learn/CandidateRendering.h"
#include "learn/SearchPlan.h"
#include "learn/SeedPatch.h"
#include "model/Mutation.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrune::learn {
namespace {

using core::ThrowIfCancelled;

constexpr std::uint64_t kNoParent = 0; // evaluated candidates are numbered from 1
constexpr std::size_t kSteppedParents = 3; // refinement mutates the three best in turn
constexpr std::uint64_t kTrialsPerPitch = 1 + kPitchTrialMutations;

// The buffers of one evaluation: the patch, its mono render and its analysis.
struct Lane {
    dsp::Patch patch;
    std::vector<float> render;
    ScoringWorkspace workspace;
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
    std::future<ScoreTerms> terms;
};

// A kept candidate and its number.
struct Entry {
    SearchCandidate candidate;
    std::uint64_t id = kNoParent;
};

// A candidate as a step may read it: kept, or still being evaluated.
struct Visible {
    const dsp::Patch* patch;
    std::uint64_t id;
};

// One search's private state. The steps run in order 0, 1, 2 ...: the pitch trials (three
// per pitch candidate), the refinement steps, the fine passes. Up to `concurrentCandidates`
// steps are evaluated at once; a step reads the kept list as if the earlier steps still under
// way had been appended to it, and is kept only if it read the entry it would read now.
class Search {
public:
    explicit Search(const SearchParameters& p)
        : p_(p),
          seed_(SeedPatch(p.referenceFeatures, p.architecture)),
          pitchSteps_(kTrialsPerPitch * p.pitchCandidates.size()),
          refinementEnd_(pitchSteps_ + p.budget),
          totalSteps_(refinementEnd_ + kFinePassCount),
          lanes_(std::max<std::size_t>(p.concurrentCandidates, 1))
    {
        kept_.reserve(kCandidateListRoom);
        visible_.reserve(kCandidateListRoom + lanes_.size());
        for (std::size_t i = lanes_.size(); i > 0; --i)
            freeLanes_.push_back(i - 1);
    }

    ~Search()
    {
        for (Flight& flight : flights_)
            flight.abandon.request_stop();
        for (; slotsHeld_ > 0; --slotsHeld_)
            p_.spareSlots->Give();
    }

    SearchResult Run()
    {
        while (committed_ < totalSteps_) {
            while (next_ < totalSteps_ && flights_.size() < lanes_.size() && MayStartAnother())
                Launch(next_++, false);
            Commit();
        }
        if (p_.spareSlots)
            p_.spareSlots->Give(); // this search's own core, for the searches still running
        return {p_.index, kept_.front().candidate, committed_};
    }

private:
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

    ScoreTerms Evaluate(Lane& lane, std::stop_token stop) const
    {
        RenderCandidateMonoInto(lane.patch, p_.sampleRate, p_.renderSeconds, -1.0, stop, lane.render);
        return ScoreCandidate(p_.target, lane.render, stop, lane.workspace);
    }

    // Starts a step after the flights under way, or, for a step whose guess failed, before them.
    void Launch(std::uint64_t step, bool oldest)
    {
        ThrowIfCancelled(p_.stop);
        visible_.clear();
        for (const Entry& e : kept_)
            visible_.push_back({&e.candidate.patch, e.id});
        if (!oldest) {
            for (const Flight& f : flights_)
                visible_.push_back({&lanes_[f.lane].patch, f.id});
        }
        visible_.resize(std::min(visible_.size(), kKeptCandidates));
        const std::optional<std::size_t> parent = ParentPosition(step, visible_.size());

        const std::size_t laneIndex = freeLanes_.back();
        Lane& lane = lanes_[laneIndex];
        lane.patch = StepPatch(step, parent ? visible_[*parent].patch : nullptr);
        freeLanes_.pop_back();

        Flight& flight = oldest ? flights_.emplace_front() : flights_.emplace_back();
        flight.step = step;
        flight.id = ++launches_;
        flight.parentId = parent ? visible_[*parent].id : kNoParent;
        flight.lane = laneIndex;
        flight.forward = std::make_unique<std::stop_callback<ForwardStop>>(p_.stop, ForwardStop{flight.abandon});
        const std::launch policy = lanes_.size() > 1 ? std::launch::async : std::launch::deferred;
        flight.terms = std::async(policy, [this, &lane, stop = flight.abandon.get_token()] { return Evaluate(lane, stop); });
    }

    // Keeps the oldest step's candidate if it mutated the entry it mutates now; otherwise
    // drops that evaluation and starts the step again from the list as it is.
    void Commit()
    {
        Flight& flight = flights_.front();
        const std::optional<std::size_t> parent = ParentPosition(flight.step, kept_.size());
        const std::uint64_t step = flight.step;
        if ((parent ? kept_[*parent].id : kNoParent) != flight.parentId) {
            flight.abandon.request_stop();
            if (flight.terms.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
                flight.terms.wait(); // a deferred evaluation never started and never will
            freeLanes_.push_back(flight.lane);
            flights_.pop_front();
            Launch(step, true); // the oldest again, in the same slot
            return;
        }
        Entry entry{{lanes_[flight.lane].patch, flight.terms.get()}, flight.id};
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
        if (!p_.spareSlots->TryTake())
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
    std::vector<Lane> lanes_; // before the flights, which use them until they end
    std::vector<Entry> kept_;
    std::vector<Visible> visible_;
    std::deque<Flight> flights_;
    std::vector<std::size_t> freeLanes_;
    std::uint64_t next_ = 0;
    std::uint64_t committed_ = 0;
    std::uint64_t launches_ = 0;
    std::size_t slotsHeld_ = 0;
};

} // namespace

SearchResult SearchArchitecture(const SearchParameters& parameters)
{
    if (parameters.pitchCandidates.empty())
        throw std::invalid_argument("an architecture search needs at least one pitch candidate");
    return Search(parameters).Run();
}

} // namespace kestrune::learn
