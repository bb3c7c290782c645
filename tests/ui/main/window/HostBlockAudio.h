#pragma once
// An audio host that no device drives: each Block() is one host block of 256 samples at 48 kHz,
// as a plug-in host would hand it over. Stopped when it goes, after the window that used it.
#include "host/KestruneAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace kestrune::desktop::testing {

struct HostBlockAudio {
    HostBlockAudio() { audio->Prepare(48000.0, 256); }
    ~HostBlockAudio() { audio->Stop(); }

    void Block(const juce::MidiBuffer& midi = {})
    {
        float* channels[] = {left.data(), right.data()};
        auto events = midi;
        audio->ProcessHostBlock(channels, 2, 256, &events, HostBlockInfo{});
    }

    juce::MidiKeyboardState keys;
    std::unique_ptr<KestruneAudio> audio = std::make_unique<KestruneAudio>(keys, true);
    std::vector<float> left = std::vector<float>(256), right = std::vector<float>(256);
};

} // namespace kestrune::desktop::testing
