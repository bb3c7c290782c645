/*
 * Keeps the rhythm editor's own patch copy, lane selection, playing steps and host tempo, which
 * the owner pushes in through setters. Edits are reported through callbacks.
 */
#pragma once
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace kestrune::desktop {

// The editor of the sound's 32 rhythm lanes (arpeggiators and step rhythms).
class RhythmEditor : public juce::Component {
public:
    static constexpr int kLaneCount = 32;

    RhythmEditor();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    // Stored unchecked: lanes run from 0 to 31, and the initial -1 is not a valid index.
    void SelectLane(int lane) { selectedLane = lane; }
    // The array type fixes one entry per lane at compile time.
    void SetPlayingSteps(const std::array<int, kLaneCount>& steps) { playingSteps = steps; }
    void SetHostTempo(double bpm) { hostTempo = bpm; }

    juce::Slider tempoSlider;
    juce::Label tempoLabel;

    std::function<void(const dsp::Patch&)> onPatchChanged;
    std::function<void(std::uint64_t lane)> onCaptureArp;
    std::function<void(std::uint64_t lane)> onConvertLane;

private:
    dsp::Patch sound;
    int selectedLane = -1;
    std::array<int, kLaneCount> playingSteps{};
    double hostTempo = 0.0;
};

} // namespace kestrune::desktop
