#include "plugin/Editor.h"

#include "plugin/Processor.h"

#include <algorithm>

namespace kestrune::plugin {

Editor::Editor(Processor& owner)
    : juce::AudioProcessorEditor(owner), mainComponent_(&owner.Audio(), &owner)
{
    addAndMakeVisible(mainComponent_);
    setResizable(true, true);
    setResizeLimits(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    // The main window records its size in the state it submits; the editor never writes it.
    const HostState state = owner.GetSnapshot().state;
    setSize(std::clamp(state.width, kMinWidth, kMaxWidth), std::clamp(state.height, kMinHeight, kMaxHeight));
}

Editor::~Editor() = default;

void Editor::resized() { mainComponent_.setBounds(getLocalBounds()); }

} // namespace kestrune::plugin
