#pragma once
#include <atomic>
#include <cstddef>

namespace kestrune::learn {

// The cores that the searches of one learn may use beyond one candidate each: a search takes
// a slot for every further candidate it evaluates at the same time, gives it back when that
// evaluation ends, and gives its own core to the others when it finishes.
class CandidateSlots {
public:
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
    void Give() { free_.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<std::ptrdiff_t> free_;
};

} // namespace kestrune::learn
