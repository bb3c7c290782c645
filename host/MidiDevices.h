#pragma once
#include <juce_audio_devices/juce_audio_devices.h>

namespace kestrune::desktop {

// The MIDI input devices the audio host sees: what is plugged in, and which inputs the device
// manager listens to. The program uses the device manager's own; tests give the host a scripted
// set of devices to plug and unplug.
class MidiDevices {
public:
    virtual ~MidiDevices() = default;
    // The available inputs in the system's order.
    virtual juce::Array<juce::MidiDeviceInfo> AvailableInputs() = 0;
    virtual void SetInputEnabled(const juce::String& identifier, bool enabled) = 0;
    virtual bool IsInputEnabled(const juce::String& identifier) = 0;
};

// The device manager's MIDI inputs.
class DeviceManagerMidiDevices final : public MidiDevices {
public:
    explicit DeviceManagerMidiDevices(juce::AudioDeviceManager& manager) : manager_(manager) {}
    juce::Array<juce::MidiDeviceInfo> AvailableInputs() override { return juce::MidiInput::getAvailableDevices(); }
    void SetInputEnabled(const juce::String& identifier, bool enabled) override
    {
        manager_.setMidiInputDeviceEnabled(identifier, enabled);
    }
    bool IsInputEnabled(const juce::String& identifier) override { return manager_.isMidiInputDeviceEnabled(identifier); }

private:
    juce::AudioDeviceManager& manager_;
};

} // namespace kestrune::desktop
