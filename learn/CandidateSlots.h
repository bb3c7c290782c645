#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kestrune::learn {

// The workers that the searches of one learn may use beyond one candidate each: a search takes
// a slot for every further candidate it evaluates at the same time, gives it back when that
// evaluation ends, and gives its own worker to the others when it finishes.
//
// Searches that say how much work they have left are served longest first: a slot goes to a
// search only while the free slots outnumber the searches with more work left that are waiting
// for one, so the search that would end last is not left with one candidate at a time. The
// thread that steers the searches offers every search a turn after any change.
class CandidateSlots {
public:
    static constexpr std::size_t kSearches = 5; // by architecture number

    explicit CandidateSlots(std::size_t count) : free_(static_cast<std::ptrdiff_t>(count)) {}
    CandidateSlots(const CandidateSlots&) = delete;
    CandidateSlots& operator=(const CandidateSlots&) = delete;

    // Takes a slot when one is free; never waits.
    bool TryTake()
    {
        std::ptrdiff_t free = free_.load(std::memory_order_relaxed);
        while (free > 0) {
            if (free_.compare_exchange_weak(free, free - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    // Takes a slot for search `search` (below kSearches) unless the searches with more work
    // left that wait for one would take every free slot; never waits.
    bool TryTakeFor(std::size_t search)
    {
        const std::uint64_t own = workLeft_[search].load(std::memory_order_relaxed);
        std::ptrdiff_t ahead = 0;
        for (std::size_t other = 0; other < kSearches; ++other) {
            if (other == search || !waiting_[other].load(std::memory_order_relaxed))
                continue;
            const std::uint64_t work = workLeft_[other].load(std::memory_order_relaxed);
            if (work > own || (work == own && other < search))
                ++ahead;
        }
        std::ptrdiff_t free = free_.load(std::memory_order_relaxed);
        while (free > ahead) {
            if (free_.compare_exchange_weak(free, free - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
                return true;
        }
        return false;
    }

    void Give() { free_.fetch_add(1, std::memory_order_acq_rel); }

    // What search `search` has left (in any unit shared by all searches, here microseconds of
    // evaluation) and whether it waits for a slot.
    void Publish(std::size_t search, std::uint64_t workLeft, bool waiting)
    {
        workLeft_[search].store(workLeft, std::memory_order_relaxed);
        waiting_[search].store(waiting, std::memory_order_relaxed);
    }

private:
    std::atomic<std::ptrdiff_t> free_;
    std::array<std::atomic<std::uint64_t>, kSearches> workLeft_{};
    std::array<std::atomic<bool>, kSearches> waiting_{};
};

} // namespace kestrune::learn
