#pragma once
#include "model/FieldGesture.h"
#include "model/Patch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

class KestruneAudio;

// The sound-body pad: dragging across its sectors pushes the sound towards a quality.
class SoundField : public juce::Component {
public:
    explicit SoundField(KestruneAudio* audio);

    void SetPatch(const dsp::Patch& patch) { sound = patch; }

    std::function<void(dsp::PerceptualForce, float delta)> onGesture;

private:
    KestruneAudio* audioHost;
    dsp::Patch sound;
};

} // namespace kestrune::desktop
