// Drives the rhythm sequencer with damaged lanes and step sequences, held notes and host
// positions taken from the input; every note, slot, release and output must stay in range.
#include "engine/RhythmClockDriver.h"
#include "engine/RhythmSequencer.h"
#include "model/Patch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace kestrune::dsp;

namespace {
// Hands the fuzz input out front to back without owning it. Reads past the end give 0, so an
// operation cut short by the end of the input still completes, as if the rest were zero bytes.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Copies the bytes in the machine's own order and checks nothing, so a float or double may
    // come out as NaN, infinity or a negative number.
    template <typename T>
    T Raw()
    {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes)
            b = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The callbacks that DriveRhythmClocks calls. sounding holds how many notes each clock has started
// since its last release: three starts must use slots 0, 1 and 2, and the release that follows
// must report 3.
struct CheckingHost {
    std::uint8_t sounding[kRhythmClockCount] = {};
    void ReleaseRhythmNotes(int clock, std::uint8_t count)
    {
        Check(clock >= 0 && clock < kRhythmClockCount && count == sounding[clock]);
        sounding[clock] = 0;
    }
    void StartRhythmNote(int clock, std::uint64_t slot, std::uint8_t note, float velocity)
    {
        Check(clock >= 0 && clock < kRhythmClockCount && slot < kMaxHeldNotes && note <= 127);
        Check(std::isfinite(velocity) && velocity >= 0.0f && velocity <= 1.0f);
        // Slots must count up from 0 without gaps or repeats, so the next slot equals the number
        // already sounding.
        Check(slot == sounding[clock]);
        sounding[clock] = static_cast<std::uint8_t>(slot + 1);
    }
    // An empty span is a failure. A step of -1 is accepted beside the real step indices.
    void RenderRhythmSpan(std::int32_t, std::int32_t samples, const RhythmLaneValues& values)
    {
        Check(samples >= 1);
        for (int n = 0; n < kRhythmLaneCount; ++n)
            Check(std::isfinite(values.value[n]) && values.value[n] >= 0.0f && values.value[n] <= 1.0f &&
                  values.step[n] >= -1 && values.step[n] < kRhythmStepCount);
        Check(values.sequence_step >= -1 && values.sequence_step < kSequenceStepCount);
    }
};

// Stores the input unclamped: lengths and rates take any byte, the directions may hold values
// outside their enums, and the floats may not be finite.
void ReadLane(Reader& in, RhythmLane& lane)
{
    const std::uint8_t flags = in.Byte();
    lane.present = flags & 1;
    lane.enabled = flags & 2;
    lane.notes = flags & 4;
    lane.id = in.Byte();
    lane.length = in.Byte();
    lane.rate = in.Byte();
    lane.octaves = in.Byte();
    lane.pattern_direction = static_cast<PatternDirection>(in.Byte());
    lane.note_direction = static_cast<NoteDirection>(in.Byte());
    lane.level = in.Raw<float>();
    lane.gate = in.Raw<float>();
    lane.swing = in.Raw<float>();
    const std::uint8_t stepFlags = in.Byte();
    for (int i = 0; i < kRhythmStepCount; ++i) {
        // One flag byte serves all steps, repeating every eight: step 9 uses bit 1 again.
        lane.step[i].enabled = (stepFlags >> (i % 8)) & 1;
        // Every eighth step takes a raw float; the others cycle through 0 to 1 in quarters, so
        // step 6 gets 0.25. This saves input bytes while still letting damaged values in.
        lane.step[i].value = (i % 8 == 0) ? in.Raw<float>() : static_cast<float>(i % 5) / 4.0f;
    }
}

void ReadPerformance(Reader& in, PerformanceSettings& performance)
{
    performance.mode = static_cast<PerformanceMode>(in.Byte());
    performance.bars = in.Byte();
    performance.bpm = in.Raw<float>();
    performance.gate = in.Raw<float>();
    performance.swing = in.Raw<float>();
    performance.sequence_length = in.Byte();
    performance.sequence_rate = in.Byte();
    performance.sequence_root = in.Byte();
    performance.sequence_long_first = in.Byte() & 1;
    // The casts wrap large products, so notes and velocities spread over their types without using
    // input: i = 4 would give 148, stored as -108.
    for (int i = 0; i < kSequenceStepCount; ++i)
        performance.step[i] = {true, static_cast<std::int8_t>(i * 37), static_cast<std::uint8_t>(i * 29)};
}
} // namespace

// The first eight bytes become the argument of Prepare, then up to 32 operations follow, each
// chosen by one byte. Sequencer, patch and host live through the whole run, so a later operation
// meets the lanes, held notes and sounding counts that earlier ones left.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    auto sequencer = std::make_unique<RhythmSequencer>();
    auto patch = std::make_unique<Patch>();
    CheckingHost host;
    sequencer->Prepare(in.Raw<double>());

    for (int op = 0; op < 32 && !in.Empty(); ++op) {
        switch (in.Byte() % 7) {
        case 0:
            // The lane index is an argument, so its byte is read before the bytes ReadLane takes.
            ReadLane(in, patch->rhythm[in.Byte() % kRhythmLaneCount]);
            sequencer->ApplyPatch(patch->performance, patch->rhythm);
            break;
        case 1:
            ReadPerformance(in, patch->performance);
            sequencer->ApplyPatch(patch->performance, patch->rhythm);
            break;
        case 2: {
            // Between 0 and 139 notes, each made of two unmasked bytes, so values above 127 reach
            // the sequencer.
            std::vector<RhythmHeldNote> held(in.Byte() % 140);
            for (RhythmHeldNote& h : held)
                h = {in.Byte(), in.Byte()};
            sequencer->SetHeldNotes(held, static_cast<std::int8_t>(in.Byte()) * 3);
            break;
        }
        case 3:
            sequencer->SyncHostPosition(in.Raw<double>());
            break;
        case 4:
            sequencer->SetHold(in.Byte() & 1);
            break;
        case 5: {
            // The signed cast also asks for negative lanes and lanes past the last one.
            const ArpCapture capture = sequencer->CaptureLane(static_cast<std::int8_t>(in.Byte()));
            Check(capture.count <= kArpCaptureSteps && capture.cycle_length <= kArpCaptureSteps);
            break;
        }
        default:
            // Takes 0 to 1023 samples; even for a length of 0 the host must not be given an empty
            // span.
            DriveRhythmClocks(*sequencer, host, static_cast<std::int32_t>(in.Raw<std::uint16_t>() % 1024));
            break;
        }
    }
    return 0;
}
