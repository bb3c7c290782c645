#include "SessionScript.h"

#include "host/HostStatus.h"

#include <chrono>

namespace kestrune::desktop::test {

namespace {

constexpr int kKeyboardChannel = 1;
// The key sound `index` is played with.
constexpr int kPlayedKeyLow = 48;
constexpr int kPlayedKeyCount = 24;

// A sound whose held voice never shows gives up after this long (the audio thread renders far
// faster than real time, so a healthy sound takes milliseconds).
constexpr auto kSoundTimeout = std::chrono::seconds(30);
constexpr int kTicksBeforeRepress = 8;

// What a MIDI keyboard and a controller box send, among them the messages that end notes
// wholesale (sustain, all sound off, all notes off, reset controllers) and the (N)RPN selectors.
constexpr int kControllers[] = {1, 6, 7, 10, 38, 64, 74, 98, 100, 101, 120, 121, 123};

juce::MidiMessage RandomDeviceMessage(std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 127);
    const int channel = 1 + byte(random) % 4;
    switch (byte(random) % 7) {
    case 0: return juce::MidiMessage::noteOn(channel, byte(random), static_cast<std::uint8_t>(1 + byte(random) % 127));
    case 1: return juce::MidiMessage::noteOff(channel, byte(random));
    case 2: return juce::MidiMessage::controllerEvent(channel, kControllers[byte(random) % 13], byte(random));
    case 3: return juce::MidiMessage::pitchWheel(channel, byte(random) * 128);
    case 4: return juce::MidiMessage::channelPressureChange(channel, byte(random));
    case 5: return juce::MidiMessage::aftertouchChange(channel, byte(random), byte(random));
    default: return juce::MidiMessage::midiClock();
    }
}

} // namespace

SessionScript::KeyPress SessionScript::OnScreenKeys(juce::MidiKeyboardState& keyboard)
{
    return [&keyboard](int channel, int key, bool down) {
        if (down)
            keyboard.noteOn(channel, key, 0.8f);
        else
            keyboard.noteOff(channel, key, 0.0f);
    };
}

SessionScript::SessionScript(KestruneAudio& audio, KeyPress pressKey) : audio_(audio), pressKey_(std::move(pressKey)) {}

SessionScript::~SessionScript() { Stop(); }

void SessionScript::Start(RenderBlock renderBlock)
{
    audioThread_ = std::thread([this, renderBlock = std::move(renderBlock)] { RunAudio(renderBlock); });
    midiThread_ = std::thread([this] { RunMidiInput(); });
}

void SessionScript::Stop()
{
    stop_.store(true);
    if (audioThread_.joinable())
        audioThread_.join();
    if (midiThread_.joinable())
        midiThread_.join();
}

void SessionScript::RunAudio(const RenderBlock& renderBlock)
{
    for (std::uint64_t index = 0; !stop_.load(std::memory_order_relaxed); ++index) {
        renderBlock(index);
        const std::uint32_t status = audio_.GetVoiceStatus();
        if (ActiveVoicesOf(status) > ReleasingVoicesOf(status))
            lastHeldBlock_.store(index + 1);
        blocks_.store(index + 1);
    }
}

void SessionScript::RunMidiInput()
{
    std::mt19937 random(7);
    for (std::uint64_t count = 1; !stop_.load(std::memory_order_relaxed); ++count) {
        juce::MidiMessage message = RandomDeviceMessage(random);
        message.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
        audio_.handleIncomingMidiMessage(nullptr, message);
        // Now and then a burst overflows the queue, so that a channel loses note events.
        if (count % 1500 == 0) {
            const juce::MidiMessage off = juce::MidiMessage::noteOff(2, 60);
            for (int i = 0; i < 4200; ++i)
                audio_.handleIncomingMidiMessage(nullptr, off);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

std::vector<std::string> SessionScript::PlayEverySound(const std::vector<io::FactorySound>& sounds,
                                                       const HandOver& handOver, const ExtraTick& extraTick)
{
    std::vector<std::string> silent;
    std::uint64_t tick = 0;
    for (std::size_t index = 0; index < sounds.size(); ++index) {
        // Settings change between sounds: a new receive channel releases every note.
        audio_.SetMidiChannel(static_cast<int>(index % 3));
        audio_.SetPitchBendRange(static_cast<int>(index % 13));
        audio_.SetLatch(index % 4 == 3);

        handOver(index);
        // Blocks up to and including the one running now may still play the previous sound.
        const std::uint64_t firstBlockOfSound = Blocks() + 1;
        playedKey_ = kPlayedKeyLow + static_cast<int>(index % kPlayedKeyCount);
        pressKey_(kKeyboardChannel, playedKey_, true);

        const auto deadline = std::chrono::steady_clock::now() + kSoundTimeout;
        bool held = false;
        for (int ticksOnSound = 1;; ++ticksOnSound, ++tick) {
            MessageTick(tick);
            if (extraTick)
                extraTick(tick);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
            held = held || lastHeldBlock_.load() > firstBlockOfSound;
            if ((held && Blocks() >= firstBlockOfSound + kBlocksPerSound) || std::chrono::steady_clock::now() > deadline)
                break;
            // A reset, a transport stop or an all-notes-off may have taken the key: press it again.
            if (!held && ticksOnSound % kTicksBeforeRepress == 0) {
                pressKey_(kKeyboardChannel, playedKey_, false);
                pressKey_(kKeyboardChannel, playedKey_, true);
            }
        }
        pressKey_(kKeyboardChannel, playedKey_, false);
        if (!held)
            silent.push_back(sounds[index].name);
    }
    return silent;
}

int SessionScript::OtherKey()
{
    const int key = std::uniform_int_distribution<int>(0, 127)(random_);
    return key == playedKey_ ? (key + 1) % 128 : key;
}

void SessionScript::MessageTick(std::uint64_t tick)
{
    std::uniform_int_distribution<int> byte(0, 127);
    switch (tick % 10) {
    case 0: {
        dsp::KeyboardChord chord;
        chord.count = static_cast<std::uint8_t>(byte(random_) % 5); // none ends chord mode
        for (int i = 0; i < chord.count; ++i)
            chord.notes[i] = static_cast<std::uint8_t>(OtherKey());
        audio_.SendChord(chord);
        break;
    }
    case 1: audio_.QueueLatchToggle(OtherKey()); break;
    case 2: pressKey_(2, OtherKey(), true); break;
    case 3: pressKey_(2, OtherKey(), false); break;
    case 4: audio_.SetSequenceHold(byte(random_) % 2 == 0); break;
    case 5: audio_.RequestArpCapture(byte(random_) % 33); break;
    case 6: audio_.SetLatch(!audio_.GetLatch()); break;
    default: break;
    }

    // What the main window's timer reads.
    audio_.SyncKeyboardState();
    MeterValues meters;
    audio_.TakeMeters(meters);
    dsp::VisualSnapshot snapshot;
    audio_.TakeVisualSnapshot(snapshot);
    ArpCaptureSlot capture;
    audio_.TakeArpCapture(capture);
    float scopeLeft[512];
    float scopeRight[512];
    audio_.ReadScope(scopeLeft, 512, scopeRight, 512);
    (void)audio_.GetLoadStats();
    (void)audio_.GetKeyMasks();
    (void)audio_.GetStepIndices();
    (void)audio_.GetVoiceStatus();
    (void)audio_.GetLearnedController();
    (void)audio_.GetMidiActivity();
    (void)audio_.GetResetGeneration();
    (void)audio_.GetSampleRate();
    (void)audio_.GetHostTempo();
}

} // namespace kestrune::desktop::test
