#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The look-and-feel of every editor component: themed colours from the current palette, and the
// embedded DejaVu Sans for every font, so text measures the same on every machine. Panels steer
// the drawing through component properties ("kestruneRackKnob", "kestruneGraphKnob",
// "kestruneMorph", "kestruneMorphPreview", "kestruneMorphEndpoint", "relativeMacro", "quiet",
// "shellTab", "neutralSelection", "icon", "dice", the "mod..." feedback), the component ID
// "morph-ribbon" and architecture tab texts, never through subclasses. It holds no data.
class KestruneLookAndFeel : public juce::LookAndFeel_V4 {
public:
    KestruneLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                              bool down) override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool highlighted, bool down) override;

    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;

    int getAlertWindowButtonHeight() override;

    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                   int& idealHeight) override;

    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;

    void drawLabel(juce::Graphics&, juce::Label&) override;

    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius(juce::Slider&) override;
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
};

// The square a rack knob is drawn in: radius half the smaller side less a margin (1 for graph
// knobs, else 7), at most 12 (graph) or 16.8; empty when that radius is below 4.
juce::Rectangle<float> RackKnobBounds(juce::Rectangle<float> area, bool graph);
// The font of a slider's value text, from the height of its label.
juce::Font SliderLabelFont(const juce::Label& label);

} // namespace kestrune::desktop
