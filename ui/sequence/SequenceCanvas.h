#pragma once
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The step sequencer canvas: the 128-step sequence by pages, PLAY LOOP and its tempo.
class SequenceCanvas : public juce::Component {
public:
    // What the canvas shows of the sequence; reset when another sound is loaded or recalled.
    struct ViewState {
        int page = 0;
        bool follow = true;
        bool octaveFromSound = false;
        float wheelAccumulator = 0.0f;
    };

    SequenceCanvas();

    void SetPatch(const dsp::Patch& patch) { sound = patch; }
    void SetLoopPlaying(bool playing) { loopPlaying = playing; }
    bool IsLoopPlaying() const { return loopPlaying; }
    void SetPlayingStep(int step) { playingStep = step; }
    void RevealPageNotes() {}

    ViewState viewState;
    juce::Slider tempoSlider;

    std::function<void(bool)> onPlay;
    std::function<void(bool)> onEnable;
    std::function<void(const dsp::Patch&)> onPatchChanged;

private:
    dsp::Patch sound;
    bool loopPlaying = false;
    int playingStep = -1;
};

} // namespace kestrune::desktop
