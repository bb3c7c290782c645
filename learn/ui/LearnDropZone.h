#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// The target the main window shows in LEARN mode: it invites a dropped WAV (or a click to
// choose one), sweeps a scan line while a learn job runs and shows the outcome text after it.
// It holds no learning logic and takes no drops itself: the main window sets its state and
// phase and handles dropped files.
class LearnDropZone : public juce::Component {
public:
    ~LearnDropZone() override;

    std::function<void()> onChooseFile; // called on a click, except while learning

    void SetState(bool isLearning, juce::String text);
    void SetPhase(float newPhase); // the scan line moves 38 px per unit of phase
    bool IsLearning() const { return learning; }
    const juce::String& Text() const { return message; }
    float Phase() const { return phase; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

private:
    bool learning = false;
    bool hovered = false;
    float phase = 0.0f;
    juce::String message;
};

} // namespace kestrune::desktop
