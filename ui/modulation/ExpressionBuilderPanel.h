#pragma once
#include "ui/modulation/ExpressionBuilder.h"
#include "ui/modulation/ExpressionParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::desktop {

// A value box whose increment and decrement buttons leave the keyboard focus where it is (with
// the draft editor), also after the look-and-feel rebuilds them.
class BuilderValueBox : public juce::Slider {
public:
    void lookAndFeelChanged() override;
};

// The builder under the expression window's "BUILDER / SHOW" toggle: a picker of the draft's
// parts, value boxes for the next element, the time unit, one button per element and a hint.
// It edits no text itself; its owner runs the element on the draft.
class ExpressionBuilderPanel : public juce::Component {
public:
    ExpressionBuilderPanel();

    std::function<void(expression_builder::Element, const expression_builder::Settings&)> onElement;
    std::function<void(std::size_t start, std::size_t end)> onSelectPart; // byte offsets

    // Keeps the draft and rebuilds the part picker when the text changed.
    void SetExpressionText(std::string_view text);
    expression_builder::Settings ReadSettings() const;
    void SetHint(const juce::String& text, bool error);
    void ResetHint();
    // One value box with its label; `value` is also the box's double-click value.
    void Configure(juce::Slider& slider, juce::Label& label, const juce::String& labelText, double value,
                   double minimum, double maximum, double step, const juce::String& tooltip);

    const std::vector<expression_builder::ExpressionPart>& Parts() const { return parts; }
    bool HintIsError() const { return hintError; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void ApplyHintColour();

    juce::ComboBox partPicker;
    std::string expressionText;
    std::vector<expression_builder::ExpressionPart> parts;
    BuilderValueBox depthBox, timeBox, attackBox, decayBox, sustainBox, releaseBox, bendBox;
    juce::Label depthLabel, timeLabel, attackLabel, decayLabel, sustainLabel, releaseLabel, bendLabel;
    juce::ComboBox timeUnit;
    std::array<juce::TextButton, expression_builder::kElementCount> elementButtons;
    juce::Label hint;
    bool hintError = false;
};

} // namespace kestrune::desktop
