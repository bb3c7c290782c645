#pragma once
// A scripted session around one KestruneAudio. An audio thread renders block after block, a MIDI
// input thread pushes device messages, and the calling thread acts as the message thread: it
// hands every factory sound over in turn, plays keys, chords and latches on it and reads what
// the main window's timer reads. Built with the real-time sanitizer, every audio-thread entry
// point is checked while the other threads work on the same object.
#include "host/KestruneAudio.h"
#include "io/FactorySound.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kestrune::desktop::test {

inline constexpr double kSessionRate = 48000.0;
inline constexpr int kSessionBlock = 256;

class SessionScript {
public:
    // Each sound plays for at least this many audio blocks.
    static constexpr std::uint64_t kBlocksPerSound = 24;

    // Audio thread: renders block `index` (counted from 0).
    using RenderBlock = std::function<void(std::uint64_t index)>;
    // Message thread: hands sound `index` to the audio side, so that every block starting
    // after the call returns plays it.
    using HandOver = std::function<void(std::size_t index)>;
    // Message thread: what a session adds to every timer tick (tick counted from 0).
    using ExtraTick = std::function<void(std::uint64_t tick)>;
    // Message thread: presses (down) or releases a key of MIDI channel 1..16.
    using KeyPress = std::function<void(int channel, int key, bool down)>;

    // Keys pressed on the on-screen keyboard.
    static KeyPress OnScreenKeys(juce::MidiKeyboardState& keyboard);

    SessionScript(KestruneAudio& audio, KeyPress pressKey);
    ~SessionScript();
    SessionScript(const SessionScript&) = delete;
    SessionScript& operator=(const SessionScript&) = delete;

    // Starts the audio thread and the MIDI input thread.
    void Start(RenderBlock renderBlock);
    // Plays every sound in turn with a held key while the user acts on the host. Returns the names of the sounds under which the audio side never held a
    // voice (a key is pressed again until it does, for a bounded time).
    std::vector<std::string> PlayEverySound(const std::vector<io::FactorySound>& sounds, const HandOver& handOver,
                                            const ExtraTick& extraTick = {});
    // Stops and joins the threads; also done on destruction.
    void Stop();

    std::uint64_t Blocks() const { return blocks_.load(); }

private:
    void RunAudio(const RenderBlock& renderBlock);
    void RunMidiInput();
    // One timer tick of the message thread: a user action, then every status read.
    void MessageTick(std::uint64_t tick);
    // A key away from the one the current sound is played with.
    int OtherKey();

    KestruneAudio& audio_;
    KeyPress pressKey_;
    std::mt19937 random_{2024};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> blocks_{0};
    // The newest block after which the engine held a voice (a pressed, unreleased note).
    std::atomic<std::uint64_t> lastHeldBlock_{0};
    int playedKey_ = -1;
    std::thread audioThread_;
    std::thread midiThread_;
};

} // namespace kestrune::desktop::test
