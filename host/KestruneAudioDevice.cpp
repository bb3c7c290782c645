// The standalone program's audio device, MIDI inputs and MIDI settings file.
#include "host/KestruneAudio.h"
#include "host/MidiSettingsFile.h"
#include "host/SettingsFolder.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

// Milliseconds between two scans of the MIDI inputs, so a plugged or pulled device can go
// unnoticed for about a second.
constexpr int kMidiRefreshMs = 1000;

juce::File MidiSettingsFile() { return GetSettingsFolder().getChildFile(kMidiSettingsFileName); }

} // namespace

// ---- Audio device

juce::String KestruneAudio::TryOpenDevice(int outputChannels)
{
    const juce::String error = deviceManager_.initialiseWithDefaultDevices(0, outputChannels);
    if (error.isNotEmpty())
        return error;
    // With no device at all the manager reports success and opens nothing.
    if (deviceManager_.getCurrentAudioDevice() == nullptr)
        return "No audio output device was found";
    return {};
}

juce::String KestruneAudio::OpenAudio()
{
    // The exchange marks the device open before it is tried, so a repeated call returns an empty
    // string, which means success, and adds no second callback.
    if (hosted_ || deviceOpen_.exchange(true))
        return {};
    // Stereo first, then mono. The caller sees just the error of the mono attempt, and the flag is
    // cleared on that path so that a later call can try again.
    if (TryOpenDevice(2).isNotEmpty()) {
        const juce::String error = TryOpenDevice(1);
        if (error.isNotEmpty()) {
            deviceOpen_.store(false);
            return error;
        }
    }
    knownMidiInputs_.clear(); // every present input counts as new
    // The inputs are switched on or off by the saved choices before the callback is added. The
    // empty identifier there covers whichever inputs are enabled, so later scans add no callbacks.
    RefreshMidiInputs();
    deviceManager_.addMidiInputDeviceCallback({}, this);
    deviceManager_.addAudioCallback(this);
    startTimer(kMidiRefreshMs);
    return {};
}

void KestruneAudio::CloseAudio()
{
    stopTimer();
    if (hosted_ || !deviceOpen_.exchange(false))
        return;
    // The callbacks go before the device closes, so neither is still registered during the
    // shutdown.
    deviceManager_.removeAudioCallback(this);
    deviceManager_.removeMidiInputDeviceCallback({}, this);
    deviceManager_.closeAudioDevice();
}

void KestruneAudio::timerCallback() { RefreshMidiInputs(); }

// ---- MIDI inputs

void KestruneAudio::RefreshMidiInputs()
{
    if (hosted_)
        return;
    const juce::Array<juce::MidiDeviceInfo> devices = midiDevices_->AvailableInputs();
    juce::StringArray present;
    bool mapChanged = false;
    for (const juce::MidiDeviceInfo& device : devices) {
        const juce::String& id = device.identifier;
        present.add(id);
        const auto entry = midiInputsEnabled_.find(id);
        if (!knownMidiInputs_.contains(id)) { // new or reconnected
            // A stored choice wins; an input without one follows the auto-enable setting.
            const bool enable = entry != midiInputsEnabled_.end() ? entry->second : autoEnable_;
            midiDevices_->SetInputEnabled(id, enable);
        }
        // The state is read back rather than assumed, so the map records what the device really
        // ended up as.
        const bool enabled = midiDevices_->IsInputEnabled(id);
        if (entry != midiInputsEnabled_.end() && entry->second == enabled)
            continue;
        // An input that went from on to off may have left keys down whose note-offs will not
        // arrive.
        if (entry != midiInputsEnabled_.end() && entry->second && !enabled)
            allNotesOffRequest_.store(true);
        midiInputsEnabled_[id] = enabled;
        mapChanged = true;
    }
    for (const juce::String& id : knownMidiInputs_) {
        if (present.contains(id))
            continue;
        // The stored choice stays while the device is away and is applied again when it returns.
        // Loss of a disabled input raises no request.
        const auto [entry, added] = midiInputsEnabled_.try_emplace(id, false);
        mapChanged = mapChanged || added;
        if (entry->second)
            deviceLostRequest_.store(true);
    }
    // Dropping absent devices from this list is what makes a returning one count as new.
    knownMidiInputs_ = present;
    // Without this test the file would be rewritten on every timer tick.
    if (mapChanged)
        SaveMidiSettings();
}

void KestruneAudio::SetMidiInputEnabled(const juce::String& identifier, bool enabled)
{
    if (hosted_)
        return;
    midiDevices_->SetInputEnabled(identifier, enabled);
    // The map takes the requested state at once; if the device did not follow, the next scan puts
    // the real state there.
    midiInputsEnabled_[identifier] = enabled;
    if (!enabled)
        allNotesOffRequest_.store(true);
    SaveMidiSettings();
}

bool KestruneAudio::IsMidiInputEnabled(const juce::String& identifier) const
{
    return !hosted_ && midiDevices_->IsInputEnabled(identifier);
}

juce::Array<juce::MidiDeviceInfo> KestruneAudio::GetMidiInputs() const
{
    return hosted_ ? juce::Array<juce::MidiDeviceInfo>() : midiDevices_->AvailableInputs();
}

void KestruneAudio::SetAutoEnableMidiInputs(bool on)
{
    autoEnable_ = on;
    SaveMidiSettings();
}

// ---- Receive channel and bend range

void KestruneAudio::SetMidiChannel(int channel)
{
    // Out-of-range values move to the nearest end, so 20 becomes 16.
    const int clamped = std::clamp(channel, 0, 16);
    if (receiveChannel_.exchange(clamped) != clamped)
        allNotesOffRequest_.store(true);
    SaveMidiSettings();
}

void KestruneAudio::SetPitchBendRange(int semitones)
{
    // The range is stored before the flag, so a thread that sees the flag set also finds the new
    // range.
    defaultBendRange_.store(std::clamp(semitones, 0, 96));
    bendRangeChanged_.store(true);
    SaveMidiSettings();
}

// ---- Settings file

void KestruneAudio::LoadMidiSettings()
{
    const juce::File file = MidiSettingsFile();
    const MidiSettings settings = ReadMidiSettings(file);
    // Members are set directly, not through the setters, which would raise requests and write the
    // file for each value.
    autoEnable_ = settings.autoEnable;
    receiveChannel_.store(settings.channel);
    defaultBendRange_.store(settings.bendRange);
    midiInputsEnabled_ = settings.inputs;
    if (!file.exists()) // the first start leaves the defaults for the user to find
        SaveMidiSettings();
}

void KestruneAudio::SaveMidiSettings()
{
    if (hosted_)
        return;
    MidiSettings settings;
    settings.autoEnable = autoEnable_;
    settings.channel = receiveChannel_.load();
    settings.bendRange = defaultBendRange_.load();
    settings.inputs = midiInputsEnabled_;
    WriteMidiSettings(MidiSettingsFile(), settings); // a failed write is ignored: the next change retries
}

} // namespace kestrune::desktop
