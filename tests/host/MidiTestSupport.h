#pragma once
// A scripted set of MIDI input devices and a temporary HOME for the standalone host.
#include "host/MidiDevices.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::desktop::test {

// Devices a test plugs in and pulls out; the enabled flags behave like the device manager's
// (kept per identifier while a device is away).
class ScriptedMidiDevices final : public MidiDevices {
public:
    struct State {
        std::vector<juce::MidiDeviceInfo> present;
        std::map<juce::String, bool> enabled;
        int enableCalls = 0;
    };
    explicit ScriptedMidiDevices(std::shared_ptr<State> state) : state_(std::move(state)) {}

    juce::Array<juce::MidiDeviceInfo> AvailableInputs() override
    {
        juce::Array<juce::MidiDeviceInfo> devices;
        for (const auto& device : state_->present)
            devices.add(device);
        return devices;
    }
    void SetInputEnabled(const juce::String& identifier, bool enabled) override
    {
        state_->enabled[identifier] = enabled;
        ++state_->enableCalls;
    }
    bool IsInputEnabled(const juce::String& identifier) override
    {
        const auto it = state_->enabled.find(identifier);
        return it != state_->enabled.end() && it->second;
    }

private:
    std::shared_ptr<State> state_;
};

inline void Plug(ScriptedMidiDevices::State& state, const juce::String& id)
{
    state.present.push_back(juce::MidiDeviceInfo("Keys " + id, id));
}

inline void Unplug(ScriptedMidiDevices::State& state, const juce::String& id)
{
    std::erase_if(state.present, [&](const juce::MidiDeviceInfo& d) { return d.identifier == id; });
}

// Points HOME at a fresh temporary folder for its lifetime, so the settings folder lies inside it.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    juce::File SettingsFile() const;
    juce::String ReadSettings() const { return SettingsFile().loadFileAsString(); }
    void WriteSettings(const juce::String& text) const;

private:
    juce::File folder_;
    std::string previousHome_;
    bool hadHome_ = false;
};

} // namespace kestrune::desktop::test
