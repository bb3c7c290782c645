#pragma once
#include "host/HostStatus.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace kestrune::desktop {

// The on-screen keyboard. Keys are drawn down when the audio host holds or latches them (or
// the mouse holds them while the latch is off); notes the engine sounds carry a marker.
class PerformanceKeyboard : public juce::MidiKeyboardComponent, public juce::SettableTooltipClient {
public:
    PerformanceKeyboard(juce::MidiKeyboardState& keyboardState, Orientation keyOrientation);
    ~PerformanceKeyboard() override;

    // The key width this keyboard takes at a width in pixels: between 19.2 and 30.
    static float KeyWidthFor(int width);

    void resized() override;

    std::function<bool(int note)> onKeyClick; // true consumes the click: the key does not sound
    NoteMask heldNotes;
    NoteMask soundingNotes;
    bool latchOn = false;

protected:
    void drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                       juce::Colour noteFillColour) override;
    bool mouseDownOnKey(int note, const juce::MouseEvent& event) override;
    bool mouseDraggedToKey(int note, const juce::MouseEvent& event) override;

private:
    bool DrawnDown(int note, bool isDown) const { return (isDown && !latchOn) || heldNotes.Has(note); }
    void DrawSoundingMarker(int note, juce::Graphics& g, juce::Rectangle<float> area) const;
};

} // namespace kestrune::desktop
