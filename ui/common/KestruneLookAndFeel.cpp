/*
 * Supplies the fonts, sizes and text boxes that the framework asks a look-and-feel for while it
 * lays out and paints components. Most answers are fixed numbers or are derived from the height
 * passed in, then clamped to stay readable. The knob bounds and the slider label font are free
 * functions, so other code can obtain the same measures.
 */
#include "ui/common/KestruneLookAndFeel.h"

#include "ui/common/LookAndFeelSupport.h"
#include "ui/common/ScrollingSliderLabel.h"
#include "ui/common/ThemeColours.h"
#include "ui/common/UiFont.h"

#include <algorithm>
#include <memory>

namespace kestrune::desktop {

KestruneLookAndFeel::KestruneLookAndFeel() { ApplyThemeColours(*this); }

juce::Typeface::Ptr KestruneLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // Only the bold flag selects the typeface; the font's name and italic style have no effect
    // here.
    return EmbeddedTypeface(font.isBold());
}

juce::Rectangle<float> RackKnobBounds(juce::Rectangle<float> area, bool graph)
{
    // A 40 x 30 area gives a rack knob 15 - 7 = 8 in radius, a 16 x 16 square; a graph knob gets
    // 14, capped to 12.
    float r = std::min(area.getWidth(), area.getHeight()) / 2.0f - (graph ? 1.0f : 7.0f);
    r = std::min(r, graph ? 12.0f : 16.8f);
    // Written as a negation so that a NaN radius also gives the empty rectangle.
    if (!(r >= 4.0f))
        return {};
    return juce::Rectangle<float>(2 * r, 2 * r).withCentre(area.getCentre());
}

juce::Font SliderLabelFont(const juce::Label& label)
{
    // A label 17 high gives 11.9; heights up to 15 give 11, and from 19 upward 13.
    return UiFont(std::clamp(0.7f * static_cast<float>(label.getHeight()), 11.0f, 13.0f));
}

juce::Font KestruneLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    return UiFont(look::ButtonFontHeight(static_cast<float>(buttonHeight)));
}

juce::Font KestruneLookAndFeel::getComboBoxFont(juce::ComboBox&) { return UiFont(13.0f); }
juce::Font KestruneLookAndFeel::getPopupMenuFont() { return UiFont(14.0f); }
int KestruneLookAndFeel::getAlertWindowButtonHeight() { return 36; }

void KestruneLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardHeight,
                                                    int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize(text, isSeparator, std::max(standardHeight, 36), idealWidth,
                                                    idealHeight);
    // Separators keep the height the base class chose.
    if (!isSeparator)
        idealHeight = std::max(idealHeight, 36);
}

int KestruneLookAndFeel::getSliderThumbRadius(juce::Slider& slider)
{
    // A property that was never set reads as false.
    if (slider.getComponentID() == "morph-ribbon" || static_cast<bool>(slider.getProperties()["kestruneMorph"]))
        return 20;
    return juce::LookAndFeel_V4::getSliderThumbRadius(slider);
}

void KestruneLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves 10 pixels free on the left and 26 on the right.
    label.setBounds(10, 1, std::max(box.getWidth() - 36, 0), std::max(box.getHeight() - 2, 0));
    label.setFont(UiFont(13.0f));
}

juce::Label* KestruneLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    // The base class's label serves as a template: its settings are copied, then it is deleted at
    // the end of the scope. The replacement is released to the caller, which takes ownership.
    const std::unique_ptr<juce::Label> built(juce::LookAndFeel_V4::createSliderTextBox(slider));
    auto label = std::make_unique<ScrollingSliderLabel>();
    built->copyAllExplicitColoursTo(*label);
    label->setFont(built->getFont());
    label->setBorderSize(built->getBorderSize());
    label->setJustificationType(built->getJustificationType());
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    return label.release();
}

} // namespace kestrune::desktop
