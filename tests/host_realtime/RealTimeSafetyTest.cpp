// The audio thread under load from a user-interface thread and a MIDI thread at once: it must
// never allocate, and (under ThreadSanitizer) no data race may be reported. This executable
// replaces the global allocation functions to count what the audio thread allocates, so it
// stands apart from the other host tests.
#include "host/KestruneAudio.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace kestrune::desktop {
namespace {

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

// The environment can set the length of the run. Text that is no number becomes 0 in atoi and is
// raised to 1 second, as are negative values.
std::chrono::seconds StressDuration()
{
    if (const char* text = std::getenv("KESTRUNE_STRESS_SECONDS"))
        return std::chrono::seconds(std::max(1, std::atoi(text)));
    return std::chrono::seconds(10);
}

// Sounds that move the host between its paths: poly and solo, an arpeggio lane, the step
// sequence, another voice limit and architecture. Few voices keep the DSP cheap, so that even an
// instrumented build renders many blocks: the threads' meeting points are what is under test.
std::vector<dsp::Patch> PatchVariants()
{
    std::vector<dsp::Patch> patches(5);
    for (dsp::Patch& patch : patches)
        patch.performance.voice_limit = 4;
    patches[1].performance.voice_mode = dsp::VoiceMode::Monophonic;
    patches[2].rhythm[0].present = true;
    patches[2].rhythm[0].rate = 16;
    patches[3].performance.mode = dsp::PerformanceMode::Sequence;
    for (int i = 0; i < 16; ++i) {
        patches[3].performance.step[i].enabled = true;
        // The notes climb from 0 to 6 and start over: step 6 has note 6, step 7 note 0, step 15
        // note 1.
        patches[3].performance.step[i].note = static_cast<std::int8_t>(i % 7);
    }
    patches[4].performance.voice_limit = 2;
    patches[4].architecture = dsp::Architecture::Hybrid;
    return patches;
}

// Host MIDI buffers, built before the audio thread starts so that it never grows one.
std::vector<juce::MidiBuffer> HostBuffers()
{
    std::vector<juce::MidiBuffer> buffers(4);
    for (int i = 0; i < 8; ++i) {
        // Eight notes from 48 to 83 over channels 1 to 3, at samples 0 to 210 and so inside one
        // block of 256. The note-offs use the same formulas for channel and note, so each finds
        // its note-on.
        buffers[0].addEvent(juce::MidiMessage::noteOn(1 + i % 3, 48 + i * 5, std::uint8_t{100}), i * 30);
        buffers[1].addEvent(juce::MidiMessage::noteOff(1 + i % 3, 48 + i * 5), i * 30);
    }
    buffers[2].addEvent(juce::MidiMessage::pitchWheel(1, 12000), 10);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 20);
    // Controllers 101 and 100 at 0 select the registered parameter for the pitch bend range, and
    // data entry on controller 6 sets it to 7 semitones. The rising sample positions keep the
    // three in this order.
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(1, 101, 0), 30);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(1, 100, 0), 31);
    buffers[2].addEvent(juce::MidiMessage::controllerEvent(1, 6, 7), 32);
    buffers[2].addEvent(juce::MidiMessage::channelPressureChange(1, 90), 40);
    buffers[2].addEvent(juce::MidiMessage::aftertouchChange(1, 48, 60), 50);
    // Lifts the sustain pedal that buffers[2] pressed, then sends all notes off on channel 1 and
    // all sound off on channel 2.
    buffers[3].addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 5);
    buffers[3].addEvent(juce::MidiMessage::controllerEvent(1, 123, 0), 100);
    buffers[3].addEvent(juce::MidiMessage::controllerEvent(2, 120, 0), 200);
    return buffers;
}

using test::CountAllocationsOnThisThread;
using test::CountedAllocations;

// Volatile, so that the compiler has to store each pointer and cannot remove a new and delete pair
// whose result is otherwise unused.
int* volatile gAllocationSink = nullptr;

TEST(RealTimeSafety, TheCounterSeesAllocationsOnACountingThreadOnly)
{
    const std::uint64_t before = CountedAllocations();
    std::thread counting([] {
        {
            // Counting lasts as long as this object, so the block around it ends the count before
            // the delete.
            const CountAllocationsOnThisThread count;
            gAllocationSink = new int(1);
        }
        delete gAllocationSink;
    });
    counting.join();
    gAllocationSink = new int(2); // not a counting thread
    delete gAllocationSink;
    // Compared as a difference, since the counter is shared by all threads and may already stand
    // above zero. Of the two allocations only the one under the guard may show.
    EXPECT_EQ(CountedAllocations() - before, 1u);
}

// Three threads work on one host until the time is up: one renders blocks without a pause, one
// sends random MIDI, one acts and reads like the main window. Everything the audio thread uses is
// built before it begins to count, so a single allocation counted afterwards comes from the host's
// own code and fails the test.
TEST(RealTimeSafety, TheAudioThreadNeverAllocatesUnderLoadFromTheUserInterfaceAndMidi)
{
    juce::MidiKeyboardState keyboard;
    auto audio = std::make_unique<KestruneAudio>(keyboard, false);
    audio->Prepare(kRate, kBlock);
    // Both lists stay constant while the threads run, so they can be read without a lock.
    const std::vector<dsp::Patch> patches = PatchVariants();
    const std::vector<juce::MidiBuffer> hostBuffers = HostBuffers();
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> blocks{0};
    const std::uint64_t allocationsBefore = CountedAllocations();

    std::thread audioThread([&] {
        std::vector<float> left(kBlock), right(kBlock);
        float* channels[2] = {left.data(), right.data()};
        HostBlockInfo info;
        info.hostTempoSync = true;
        info.bpm = 128.0;
        // Declared after the vectors, whose allocation would otherwise be counted, and destroyed
        // before them.
        const CountAllocationsOnThisThread count;
        for (std::uint64_t block = 0; !stop.load(std::memory_order_relaxed); ++block) {
            // Every third block takes the audio device's callback, the others the host's path with
            // MIDI and transport, so both entries alternate on the same thread.
            if (block % 3 == 0) {
                audio->audioDeviceIOCallbackWithContext(nullptr, 0, channels, 2, kBlock, {});
            } else {
                // Of 200 blocks the first 150 play and the last 50 stand still. The position below
                // grows with the block number even then, so it has jumped ahead when playing
                // resumes.
                info.playing = block % 200 < 150;
                info.hasPpqPosition = info.playing;
                // Quarter notes since block 0: block 1000 starts at 1000 * 256 / 48000 = 5.33
                // seconds, which at 128 bpm is 11.38 quarters.
                info.ppqPosition = static_cast<double>(block) * kBlock / kRate * info.bpm / 60.0;
                info.offline = block % 97 == 0;
                // Every fifth block number asks for one channel instead of two. Four buffers and
                // the skipped third blocks share no common factor, so all four buffers still get
                // their turn.
                audio->ProcessHostBlock(channels, block % 5 == 0 ? 1 : 2, kBlock,
                                        &hostBuffers[block % hostBuffers.size()], info);
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    std::thread midiThread([&] {
        // The fixed seed repeats the same messages in each run; how they fall between the other
        // threads' steps still varies.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(0, 127);
        // Its 13 entries match the % 13 below; the two must change together.
        constexpr int kControllers[] = {1, 6, 7, 10, 38, 64, 74, 98, 100, 101, 120, 121, 123};
        // Counts from 1, so the first burst waits for message 2000, about 0.8 seconds in at the
        // earliest, and does not open the run.
        for (std::uint64_t count = 1; !stop.load(std::memory_order_relaxed); ++count) {
            const int channel = 1 + byte(random) % 4;
            juce::MidiMessage message;
            switch (byte(random) % 6) {
            // The velocity stays within 1 to 127, because a note-on with velocity 0 means note-off
            // in MIDI.
            case 0: message = juce::MidiMessage::noteOn(channel, byte(random), static_cast<std::uint8_t>(1 + byte(random) % 127)); break;
            case 1: message = juce::MidiMessage::noteOff(channel, byte(random)); break;
            case 2: message = juce::MidiMessage::controllerEvent(channel, kControllers[byte(random) % 13], byte(random)); break;
            case 3: message = juce::MidiMessage::pitchWheel(channel, byte(random) * 128); break;
            case 4: message = juce::MidiMessage::channelPressureChange(channel, byte(random)); break;
            default: message = juce::MidiMessage::midiClock(); break;
            }
            message.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
            audio->handleIncomingMidiMessage(nullptr, message);
            // Now and then a burst overflows the queue, so that a channel loses note events.
            if (count % 2000 == 0) {
                const juce::MidiMessage off = juce::MidiMessage::noteOff(channel, 60);
                for (int i = 0; i < 4200; ++i)
                    audio->handleIncomingMidiMessage(nullptr, off);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(400));
        }
    });

    std::thread uiThread([&] {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> byte(0, 127);
        std::vector<float> scopeLeft(512), scopeRight(512);
        dsp::VisualSnapshot snapshot;
        MeterValues meters;
        ArpCaptureSlot capture;
        for (std::uint64_t tick = 0; !stop.load(std::memory_order_relaxed); ++tick) {
            // One action per tick in a fixed rotation; ticks 10 and 11 of each twelve only read.
            switch (tick % 12) {
            case 0: audio->QueuePatch(patches[static_cast<std::size_t>(byte(random)) % patches.size()]); break;
            case 1: {
                dsp::KeyboardChord chord;
                // 0 to 4 notes, so the empty chord is sent as well.
                chord.count = static_cast<std::uint8_t>(byte(random) % 5);
                for (int i = 0; i < chord.count; ++i)
                    chord.notes[i] = static_cast<std::uint8_t>(byte(random));
                audio->SendChord(chord);
                break;
            }
            case 2: audio->SetLatch(byte(random) % 2 == 0); break;
            case 3: audio->QueueLatchToggle(byte(random)); break;
            case 4: keyboard.noteOn(1, byte(random), 0.7f); break;
            case 5: keyboard.noteOff(1, byte(random), 0.0f); break;
            case 6: audio->SetSequenceHold(byte(random) % 2 == 0); break;
            case 7: audio->RequestArpCapture(byte(random) % 33); break;
            // A draw below 4 comes up 4 times in 128, so the channel is set about once in 384
            // ticks and notes have time to sound between changes.
            case 8: if (byte(random) < 4) audio->SetMidiChannel(byte(random) % 3); break;
            case 9: if (byte(random) < 4) audio->SetPitchBendRange(byte(random) % 24); break;
            default: break;
            }
            // What the main window's timer reads.
            audio->SyncKeyboardState();
            audio->TakeMeters(meters);
            audio->TakeVisualSnapshot(snapshot);
            audio->TakeArpCapture(capture);
            audio->ReadScope(scopeLeft.data(), 512, scopeRight.data(), 512);
            (void)audio->GetLoadStats();
            (void)audio->GetKeyMasks();
            (void)audio->GetStepIndices();
            (void)audio->GetVoiceStatus();
            (void)audio->GetLearnedController();
            (void)audio->GetMidiActivity();
            (void)audio->GetResetGeneration();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });

    std::this_thread::sleep_for(StressDuration());
    // The joins come before the checks, so both counters are final when they are read.
    stop.store(true);
    audioThread.join();
    midiThread.join();
    uiThread.join();

    // An audio thread that hardly ran would not allocate either; this keeps the check below from
    // passing for that reason.
    EXPECT_GT(blocks.load(), 50u);
    EXPECT_EQ(CountedAllocations() - allocationsBefore, 0u);
}

} // namespace
} // namespace kestrune::desktop
