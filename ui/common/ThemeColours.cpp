/*
 * Copies palette colours into JUCE at two levels: ApplyThemeColours sets the defaults of a
 * look-and-feel, and ApplyAccentColours sets colours on single components, which take priority
 * over those defaults. Both store plain colour values, so after a palette change they must run
 * again before the new colours show.
 */
#include "ui/common/ThemeColours.h"

#include "ui/common/ThemePalette.h"

namespace kestrune::desktop {

void ApplyThemeColours(juce::LookAndFeel_V4& lf)
{
    const auto p = CurrentThemePalette();
    const auto none = juce::Colours::transparentBlack;
    // A switched-on text button takes the background colour for its text, so that it stands out
    // from the accent fill.
    const std::pair<int, juce::Colour> table[] = {
        {juce::ResizableWindow::backgroundColourId, p.background},
        {juce::TextButton::buttonColourId, p.control},
        {juce::TextButton::buttonOnColourId, p.accent},
        {juce::TextButton::textColourOffId, p.text},
        {juce::TextButton::textColourOnId, p.background},
        {juce::ComboBox::backgroundColourId, p.control},
        {juce::ComboBox::outlineColourId, p.outline},
        {juce::ComboBox::textColourId, p.text},
        {juce::ComboBox::arrowColourId, p.mutedText},
        {juce::PopupMenu::backgroundColourId, p.control},
        {juce::PopupMenu::textColourId, p.text},
        {juce::PopupMenu::highlightedBackgroundColourId, p.accent.withAlpha(0.18f)},
        {juce::PopupMenu::highlightedTextColourId, p.text},
        {juce::Slider::textBoxTextColourId, p.text},
        {juce::Slider::textBoxBackgroundColourId, none},
        {juce::Slider::textBoxOutlineColourId, none},
        {juce::Slider::rotarySliderFillColourId, p.text},
        {juce::Slider::trackColourId, p.text},
        {juce::Slider::thumbColourId, p.text},
        {juce::Label::textColourId, p.text},
        {juce::TextEditor::backgroundColourId, p.surface},
        {juce::TextEditor::textColourId, p.text},
        {juce::TextEditor::outlineColourId, p.outline},
        {juce::TextEditor::focusedOutlineColourId, p.accent},
        {juce::AlertWindow::backgroundColourId, p.surface},
        {juce::AlertWindow::textColourId, p.text},
        {juce::AlertWindow::outlineColourId, p.outline},
        {juce::TextEditor::highlightColourId, p.accent.withAlpha(0.35f)},
        {juce::TextEditor::highlightedTextColourId, p.text},
        {juce::CaretComponent::caretColourId, p.text},
        {juce::ToggleButton::textColourId, p.text},
        {juce::ToggleButton::tickColourId, p.accent},
        {juce::ToggleButton::tickDisabledColourId, p.mutedText},
        {juce::ScrollBar::thumbColourId, p.outline},
        {juce::ListBox::backgroundColourId, p.background},
        {juce::ListBox::textColourId, p.text},
        {juce::TooltipWindow::backgroundColourId, p.control},
        {juce::TooltipWindow::textColourId, p.text},
        {juce::TooltipWindow::outlineColourId, p.outline},
    };
    for (const auto& [id, colour] : table)
        lf.setColour(id, colour);
}

// Colours one component by its type, then walks its whole subtree. A fully transparent accent
// means "none given". Run it on a parent before giving a child its own accent, since the parent's
// walk resets the child.
void ApplyAccentColours(juce::Component& component, juce::Colour accent)
{
    const auto p = CurrentThemePalette();
    const bool transparent = accent.getAlpha() == 0;
    if (auto* slider = dynamic_cast<juce::Slider*>(&component)) {
        const auto& props = slider->getProperties();
        // The default of -1 means no source accent; 0 is a valid index.
        const int sourceAccent = props.getWithDefault("kestruneSourceAccent", -1);
        const bool shared = props.getWithDefault("kestruneSharedAccent", false);
        auto c = transparent ? p.text : accent;
        // The shared mark wins over a source accent, and both win over the accent passed in. A
        // slider marked shared with source accent 2 therefore gets p.accent.
        if (shared)
            c = p.accent;
        else if (sourceAccent >= 0)
            c = AccentColour(static_cast<unsigned>(sourceAccent));
        slider->setColour(juce::Slider::rotarySliderFillColourId, c);
        slider->setColour(juce::Slider::trackColourId, c);
        slider->setColour(juce::Slider::thumbColourId, c);
    } else if (auto* button = dynamic_cast<juce::TextButton*>(&component)) {
        // Set on the button itself, this also replaces a colour left by an earlier call under
        // another theme.
        button->setColour(juce::TextButton::buttonColourId, p.control);
        button->setColour(juce::TextButton::buttonOnColourId, transparent ? p.accent : accent);
    } else if (auto* combo = dynamic_cast<juce::ComboBox*>(&component)) {
        combo->setColour(juce::ComboBox::outlineColourId, p.outline);
        combo->setColour(juce::ComboBox::arrowColourId, p.mutedText);
    } else if (auto* bar = dynamic_cast<juce::ScrollBar*>(&component)) {
        // Overrides the outline colour that ApplyThemeColours gives scroll bar thumbs.
        bar->setColour(juce::ScrollBar::thumbColourId, p.mutedText.withAlpha(0.5f));
    }
    // The accent stops at this component: child sliders without properties fall back to the text
    // colour and child text buttons to the theme's accent. Recursing through every child also
    // reaches controls nested inside plain containers.
    for (auto* child : component.getChildren())
        ApplyAccentColours(*child, juce::Colours::transparentBlack);
}

} // namespace kestrune::desktop
