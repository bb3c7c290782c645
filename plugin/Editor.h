#pragma once
#include "ui/main/MainComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kestrune::plugin {

class Processor;

// The window a host opens for an instance: the program's own main window content, working on
// the instance's audio host and editing through the processor's bridge.
class Editor final : public juce::AudioProcessorEditor {
public:
    static constexpr int kMinWidth = 1280, kMinHeight = 800, kMaxWidth = 2400, kMaxHeight = 1600;

    // Opens at the size stored in the instance's state, within the limits.
    explicit Editor(Processor& owner);
    ~Editor() override;

    void resized() override;

private:
    desktop::MainComponent mainComponent_; // the only member: goes before the editor base
};

} // namespace kestrune::plugin
