#pragma once
#include <atomic>

namespace kestrune::desktop {

// Hands whole records from one writer thread to one reader thread without locks. Three slots:
// the writer fills its own, the reader reads its own, and the third sits in the middle. One
// atomic word names the middle slot (bits 0-1) and says whether it holds a record the reader has
// not taken yet (bit value 4). A writer that publishes twice before the reader takes leaves only
// the newest record visible; the reader never sees a record being written.
template <typename Record>
class TripleBuffer {
public:
    // Writer: the slot to fill in place before Publish.
    Record& WriteSlot() { return slots_[writer_]; }
    // Writer: makes the filled slot the newest record and takes the middle slot for the next write.
    void Publish() { writer_ = shared_.exchange(writer_ | kNewBit) & kSlotMask; }
    void Publish(const Record& record)
    {
        slots_[writer_] = record;
        Publish();
    }

    // Reader: true when a new record was taken; Latest() then reads it. With nothing new the
    // reader keeps the record it took last.
    bool Take()
    {
        if ((shared_.load() & kNewBit) == 0)
            return false;
        reader_ = shared_.exchange(reader_) & kSlotMask;
        return true;
    }
    // Reader: drops whatever is waiting.
    void Drain() { Take(); }
    const Record& Latest() const { return slots_[reader_]; }

private:
    static constexpr int kSlotMask = 3;
    static constexpr int kNewBit = 4;

    Record slots_[3] = {};
    std::atomic<int> shared_{1};
    int writer_ = 2; // owned by the writer
    int reader_ = 0; // owned by the reader
};

} // namespace kestrune::desktop
