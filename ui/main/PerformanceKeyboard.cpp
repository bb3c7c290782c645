/*
 * Adapts JUCE's MIDI keyboard so that the keys show the masks in heldNotes and soundingNotes as
 * well as the mouse. Both draw overrides settle the down state through DrawnDown, let JUCE paint
 * the key and then lay the marker on top. The mouse overrides decide by their return value whether
 * JUCE plays the key.
 */
#include "ui/main/PerformanceKeyboard.h"

#include "ui/common/ThemePalette.h"

#include <algorithm>

namespace kestrune::desktop {

PerformanceKeyboard::PerformanceKeyboard(juce::MidiKeyboardState& keyboardState, Orientation keyOrientation)
    : juce::MidiKeyboardComponent(keyboardState, keyOrientation)
{
}

PerformanceKeyboard::~PerformanceKeyboard() = default;

float PerformanceKeyboard::KeyWidthFor(int width)
{
    // At 1050 pixels this gives 1050 / 35 = 30, times 0.8 = 24. Up to 840 pixels the floor of 24
    // yields 19.2.
    return std::min(0.8f * std::max(static_cast<float>(width) / 35.0f, 24.0f), 30.0f);
}

void PerformanceKeyboard::resized()
{
    const float width = KeyWidthFor(getWidth());
    // setKeyWidth runs resized() again; on that nested pass the widths match, so it is not called
    // twice.
    if (width != getKeyWidth())
        setKeyWidth(width);
    juce::MidiKeyboardComponent::resized();
}

void PerformanceKeyboard::drawWhiteNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                        bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    juce::MidiKeyboardComponent::drawWhiteNote(note, g, area, DrawnDown(note, isDown), isOver, lineColour, textColour);
    DrawSoundingMarker(note, g, area);
}

void PerformanceKeyboard::drawBlackNote(int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                        bool isOver, juce::Colour noteFillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote(note, g, area, DrawnDown(note, isDown), isOver, noteFillColour);
    DrawSoundingMarker(note, g, area);
}

void PerformanceKeyboard::DrawSoundingMarker(int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (!soundingNotes.Has(note))
        return;
    g.setColour(CurrentThemePalette().accent);
    g.fillRoundedRectangle(area.getX() + 3.0f, area.getBottom() - 8.0f, std::max(area.getWidth() - 6.0f, 0.0f), 4.0f, 2.0f);
}

bool PerformanceKeyboard::mouseDownOnKey(int note, const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return false;
    // Without a callback the key plays as usual.
    return !(onKeyClick && onKeyClick(note));
}

bool PerformanceKeyboard::mouseDraggedToKey(int note, const juce::MouseEvent& event)
{
    // With the latch on, gliding across keys starts no further notes.
    if (latchOn)
        return false;
    return juce::MidiKeyboardComponent::mouseDraggedToKey(note, event);
}

} // namespace kestrune::desktop
