/*
 * Turns clicks on value boxes, a part picker and nine element buttons into two callbacks. A button
 * click gathers the boxes into a Settings through ReadSettings and hands it to onElement with the
 * button's element; a picker choice hands a byte range to onSelectPart. SetExpressionText keeps
 * its own copy of the draft and derives `parts` and the picker items from it, so these three have
 * to change together. Edits of a value or the unit put the default hint back, which also clears an
 * error shown there.
 */
#include "ui/modulation/ExpressionBuilderPanel.h"

#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrune::desktop {
namespace {

using expression_builder::Element;

// Both pointers refer to string literals, so an entry owns nothing.
struct ElementButtonText {
    const char* text;
    const char* id;
};
// Indexed by the Element value, since the constructor casts its loop index to Element: entry 3 is
// "+ RAMP DOWN" because RampDown is 3. A new order here needs the same order in the enum and in
// the index ranges that resized uses.
constexpr ElementButtonText kElementButtons[expression_builder::kElementCount] = {
    {"WRAP LOOP", "builder-loop"},         {"WRAP ENV", "builder-env"},
    {"+ OSCILLATE", "builder-oscillate"},  {"+ RAMP DOWN", "builder-ramp-down"},
    {"+ RAMP UP", "builder-ramp-up"},      {"+ STEP DOWN", "builder-step-down"},
    {"+ STEP UP", "builder-step-up"},      {"+ CURVE UP", "builder-curve-up"},
    {"+ CURVE DOWN", "builder-curve-down"},
};

constexpr const char* kLoopTooltip = "Start a loop or wrap selected movement. Select its body to replace the starter.";
constexpr const char* kEnvelopeTooltip =
    "Wrap the selection or draft in ENV. A/D/S/R use percentages; ENV takes over ramp/step timing. From x, creates "
    "a downward envelope.";
constexpr const char* kShapeTooltip =
    "Replace selected text with this shape. With no selection, add movement to the existing shape; x/empty starts "
    "a new shape.";
// With the starting values 20, 20 and 20 the sum is 60 %, which leaves 40 % as hold.
constexpr const char* kDefaultHint = "Set values, then add an element. Select text to replace/wrap just that part. "
                                     "A+D+R <= 100%; remaining time is hold. Draft only until Apply.";

// 2 px in from the top and left, 4 px narrower and shorter, never below 0.
juce::Rectangle<int> Inset(juce::Rectangle<int> r)
{
    // A 100 x 34 area at (8, 36) becomes 96 x 30 at (10, 38). A width of 3 gives 0 instead of -1.
    return {r.getX() + 2, r.getY() + 2, std::max(0, r.getWidth() - 4), std::max(0, r.getHeight() - 4)};
}

// The word carries the sign and the number is absolute: -30 reads "Concave 30%", which BendValue
// turns back into -30.
juce::String BendText(double value)
{
    if (value == 0.0)
        return "Linear";
    return juce::String(value < 0.0 ? "Concave " : "Convex ") + juce::String(std::lround(std::fabs(value))) + "%";
}

double BendValue(const juce::String& text)
{
    // Drops the words and the percent sign before parsing; "Linear" has no digits left and reads
    // as 0.
    const double value = text.retainCharacters("-0123456789.").getDoubleValue();
    // The word forces the negative side, so "Concave 30%" and "Concave -30%" both give -30.
    // Without it a typed sign counts, so a plain "-30" works too.
    return text.containsIgnoreCase("concave") ? -std::fabs(value) : value;
}

// The four envelope columns of a row of width o: o/4, a third of the rest, half of the rest and
// the remainder, each 4 px narrower than its part.
std::array<juce::Rectangle<int>, 4> EnvelopeColumns(int x0, int top, int o, int height)
{
    // For o = 310 the parts are 77, 77, 78 and 78, and the columns 73, 73, 74 and 74. Dividing
    // what is left, rather than o each time, spreads the rounding, and the last share of 1 takes
    // the whole remainder, so the parts add up to o.
    std::array<juce::Rectangle<int>, 4> columns;
    int x = x0, rest = o;
    const int shares[4] = {4, 3, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        const int w = i == 0 ? o / 4 : rest / shares[i];
        columns[i] = {x, top, std::max(0, w - 4), height};
        x += w;
        rest -= w;
    }
    return columns;
}

// A row in two areas: narrow, the first `topHeight` px above the rest; wide, the first
// `leftWidth` px beside the rest.
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> SplitRow(juce::Rectangle<int> row, bool narrow, int topHeight,
                                                               int leftWidth)
{
    // The limits to the row's own size keep the first area inside a row that was cut short; the
    // second area is then empty. A full narrow value row of 70 splits into 34 and 36.
    if (narrow) {
        const auto first = row.withHeight(std::min(topHeight, row.getHeight()));
        return {first, row.withTrimmedTop(first.getHeight())};
    }
    const auto first = row.withWidth(std::min(leftWidth, row.getWidth()));
    return {first, row.withTrimmedLeft(first.getWidth())};
}

void KeepFocusAway(juce::Slider& slider)
{
    // The slider's increment and decrement buttons are its children and have no accessor here, so
    // they are found by type. The text box is no Button and keeps its focus settings, which typing
    // a value needs.
    for (auto* child : slider.getChildren()) {
        if (dynamic_cast<juce::Button*>(child) != nullptr) {
            child->setWantsKeyboardFocus(false);
            child->setMouseClickGrabsKeyboardFocus(false);
        }
    }
}

} // namespace

void BuilderValueBox::lookAndFeelChanged()
{
    // The base call comes first because it replaces the child buttons; flags set before it would
    // be lost with the old ones.
    juce::Slider::lookAndFeelChanged();
    KeepFocusAway(*this);
}

// Both callbacks are still empty while this runs, so the handlers test them at the time of the
// click. The owner can assign them at any later point.
ExpressionBuilderPanel::ExpressionBuilderPanel()
{
    setComponentID("expression-builder");
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);

    partPicker.setComponentID("builder-part");
    partPicker.setTextWhenNothingSelected("Select a shape or inner body to edit");
    partPicker.setTooltip("Select a part, then wrap or replace it with a builder button.");
    partPicker.setWantsKeyboardFocus(false);
    partPicker.onChange = [this] {
        // ComboBox keeps id 0 for "nothing selected", so items use index + 1. No selection gives
        // -1 here and fails the range test.
        const int index = partPicker.getSelectedId() - 1;
        if (index >= 0 && static_cast<std::size_t>(index) < parts.size() && onSelectPart)
            onSelectPart(parts[static_cast<std::size_t>(index)].start, parts[static_cast<std::size_t>(index)].end);
    };
    addAndMakeVisible(partPicker);

    // The boxes show percentages where Settings holds fractions; ReadSettings converts. The
    // starting values equal the defaults of Settings, for example 50 here and a depth of 0.5
    // there. The minimum of 0.001 keeps the time above zero.
    Configure(depthBox, depthLabel, "Depth %", 50, 0, 100, 0.1,
              "Depth for the NEXT oscillator/ramp/step, or an Env created from x.");
    Configure(timeBox, timeLabel, "Time", 2, 0.001, 9999, 0.001,
              "Duration or oscillator period for the NEXT element. Existing text is not rewritten.");
    Configure(attackBox, attackLabel, "Attack %", 20, 0, 100, 0.1, "Fraction of Env duration spent attacking.");
    Configure(decayBox, decayLabel, "Decay %", 20, 0, 100, 0.1, "Fraction of Env duration spent decaying.");
    Configure(sustainBox, sustainLabel, "Sustain %", 60, 0, 100, 0.1, "Held movement depth, not a time fraction.");
    Configure(releaseBox, releaseLabel, "Release %", 20, 0, 100, 0.1,
              "Fraction of Env duration returning to the starting value.");
    Configure(bendBox, bendLabel, "Bend", 50, -100, 100, 1,
              "Bend for CurveUp / CurveDown: negative = concave, zero = linear, positive = convex. Set it, then add "
              "or replace a selected curve.");
    // Has to follow Configure, which gives every box the increment/decrement style and a 60 px
    // text box. The wider box has room for words such as "Concave 100%".
    bendBox.setSliderStyle(juce::Slider::LinearHorizontal);
    bendBox.setTextBoxStyle(juce::Slider::TextBoxRight, false, 88, 22);
    bendBox.textFromValueFunction = BendText;
    bendBox.valueFromTextFunction = BendValue;
    // The value was set before the text functions, so the box would go on showing the plain number
    // until its next change.
    bendBox.updateText();

    // Item ids are the unit codes of Settings plus 1: seconds is id 1 and unit 0, bars is id 4 and
    // unit 3.
    timeUnit.setComponentID("builder-time-unit");
    timeUnit.addItem("seconds", 1);
    timeUnit.addItem("milliseconds", 2);
    timeUnit.addItem("beats / sync", 3);
    timeUnit.addItem("bars / sync", 4);
    timeUnit.setSelectedId(1, juce::dontSendNotification);
    timeUnit.setTooltip("Time units for the next element. Synced beats/bars use Kestrune's existing expression timing.");
    timeUnit.setWantsKeyboardFocus(false);
    timeUnit.onChange = [this] { ResetHint(); };
    addAndMakeVisible(timeUnit);

    for (int i = 0; i < expression_builder::kElementCount; ++i) {
        auto& button = elementButtons[static_cast<std::size_t>(i)];
        const auto element = static_cast<Element>(i);
        button.setButtonText(kElementButtons[i].text);
        button.setComponentID(kElementButtons[i].id);
        button.setTooltip(element == Element::Loop       ? kLoopTooltip
                          : element == Element::Envelope ? kEnvelopeTooltip
                                                         : kShapeTooltip);
        button.setWantsKeyboardFocus(false);
        button.setMouseClickGrabsKeyboardFocus(false);
        // Captures `element` by value because the loop variable is gone by the time of a click.
        // The settings are read at the click, so they are the current ones.
        button.onClick = [this, element] {
            if (onElement)
                onElement(element, ReadSettings());
        };
        addAndMakeVisible(button);
    }

    hint.setFont(UiFont(11.0f));
    hint.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(hint);
    ResetHint();
}

void ExpressionBuilderPanel::Configure(juce::Slider& slider, juce::Label& label, const juce::String& labelText,
                                       double value, double minimum, double maximum, double step,
                                       const juce::String& tooltip)
{
    // With the wheel off, scrolling across the panel cannot change a value by accident.
    slider.setScrollWheelEnabled(false);
    slider.setSliderStyle(juce::Slider::IncDecButtons);
    slider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 60, 22);
    // The range goes before the value: a slider limits its value to the current range, which
    // starts as 0 to 10, so 50 would end up as 10.
    slider.setRange(minimum, maximum, step);
    slider.setValue(value, juce::dontSendNotification);
    slider.setDoubleClickReturnValue(true, value); // alt-click too
    slider.setTooltip(tooltip);
    // The component ID comes from the caption: "Depth %" gives "builder-depth". Changing a caption
    // therefore changes the ID.
    slider.setComponentID("builder-" + labelText.toLowerCase().replace(" %", ""));
    slider.setWantsKeyboardFocus(false);
    slider.onValueChange = [this] { ResetHint(); };
    addAndMakeVisible(slider);

    label.setText(labelText, juce::dontSendNotification);
    label.setFont(UiFont(11.0f));
    label.setColour(juce::Label::textColourId, CurrentThemePalette().mutedText);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setWantsKeyboardFocus(false);
    addAndMakeVisible(label);
}

void ExpressionBuilderPanel::SetExpressionText(std::string_view text)
{
    // An unchanged text leaves the picker alone, so its selection survives repeated calls. An
    // empty first text also ends here, with the parts already empty.
    if (text == expressionText)
        return;
    // The view may not outlive the call, so the text is copied before it is split; the part
    // offsets count bytes in this copy.
    expressionText = std::string(text);
    parts = expression_builder::SplitExpressionParts(expressionText);
    // Silent, so that emptying the list does not run onChange.
    partPicker.clear(juce::dontSendNotification);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const auto body = std::string_view(expressionText).substr(part.start, part.end - part.start);
        // The view has no terminating null, hence the explicit byte count. The id is the index + 1
        // that onChange takes back.
        partPicker.addItem(juce::String(part.name) + "   " + juce::String::fromUTF8(body.data(), static_cast<int>(body.size())),
                           static_cast<int>(i) + 1);
    }
}

expression_builder::Settings ExpressionBuilderPanel::ReadSettings() const
{
    expression_builder::Settings settings;
    settings.depth = depthBox.getValue() / 100.0;
    settings.time = timeBox.getValue();
    settings.attack = attackBox.getValue() / 100.0;
    settings.decay = decayBox.getValue() / 100.0;
    settings.sustain = sustainBox.getValue() / 100.0;
    settings.release = releaseBox.getValue() / 100.0;
    settings.bend = bendBox.getValue() / 100.0;
    // With nothing selected the id is 0, and the clamp turns the resulting -1 into 0, seconds.
    settings.unit = std::clamp(timeUnit.getSelectedId() - 1, 0, 3);
    return settings;
}

void ExpressionBuilderPanel::SetHint(const juce::String& text, bool error)
{
    // Stored before the colour is applied because ApplyHintColour reads it, and kept so that a
    // theme change can colour the same hint again.
    hintError = error;
    hint.setText(text, juce::dontSendNotification);
    ApplyHintColour();
}

void ExpressionBuilderPanel::ResetHint() { SetHint(kDefaultHint, false); }

void ExpressionBuilderPanel::ApplyHintColour()
{
    hint.setColour(juce::Label::textColourId, hintError ? WarningColour() : CurrentThemePalette().mutedText);
}

// The label colours were copied from the palette in Configure and do not follow a theme change by
// themselves. The hint is set separately since it may be showing the warning colour.
void ExpressionBuilderPanel::lookAndFeelChanged()
{
    ApplyHintColour();
    for (auto* label : {&depthLabel, &timeLabel, &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &bendLabel})
        label->setColour(juce::Label::textColourId, CurrentThemePalette().mutedText);
}

void ExpressionBuilderPanel::paint(juce::Graphics& g)
{
    const ThemePalette palette = CurrentThemePalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(palette.background);
    g.fillRoundedRectangle(bounds, 8.0f);
    g.setColour(palette.outline);
    // A stroke is centred on its path, so moving in half a pixel keeps the 1 px outline within the
    // bounds.
    g.drawRoundedRectangle(bounds.reduced(0.5f), 8.0f, 1.0f);
}

void ExpressionBuilderPanel::resized()
{
    const auto bounds = getLocalBounds();
    // `o` is the usable width, with 8 px of margin on each side.
    const int o = std::max(0, getWidth() - 16);
    const int x0 = bounds.getX() + 8;
    const bool narrow = getWidth() < 480;
    // `y` is the top of the next row, so the takeRow calls must stay in visual order. At full
    // height the hint starts at 250 in the wide layout (4 + 32 + 34 + 60 + 40 + 40 + 40) and at
    // 320 in the narrow one, where two rows grow to 70 and 74.
    int y = bounds.getY() + 4;
    // The next row: at most `height` of what is left below y.
    const auto takeRow = [&](int height) {
        // With 20 px left, a row of 40 gets 20 and the following ones get 0, so controls shrink
        // away instead of running past the bottom edge.
        const int h = std::clamp(std::min(height, bounds.getBottom() - y), 0, std::max(0, height));
        const juce::Rectangle<int> row(x0, y, o, h);
        y += h;
        return row;
    };

    // 1. Part picker.
    const auto pickerRow = takeRow(std::max(0, std::min(32, getHeight() - 8)));
    partPicker.setBounds(x0 + 2, bounds.getY() + 6, std::max(0, o - 4), std::max(0, pickerRow.getHeight() - 4));

    // 2. Depth and time.
    const auto valueRow = takeRow(narrow ? 70 : 34);
    // Wide, the depth part takes 36 % but at least 120 px: a panel of 600 has o = 584, which gives
    // 210 for depth and 374 for time.
    const auto [depthArea, timeArea] = SplitRow(valueRow, narrow, 34, std::min(o, std::max(120, o * 36 / 100)));
    const int depthLabelWidth = std::min(depthArea.getWidth(), 58);
    depthLabel.setBounds(depthArea.withWidth(depthLabelWidth));
    depthBox.setBounds(Inset(depthArea.withTrimmedLeft(depthLabelWidth)));
    const int timeWidth = timeArea.getWidth();
    // The unit box is served first, with half the area held between 110 and 150 px; the label then
    // gets up to 38 px and the time box the rest. For an area of 374 that is 150, 38 and 186.
    const int comboWidth = std::min(timeWidth, std::min(150, std::max(110, timeWidth / 2)));
    const auto comboArea = timeArea.withTrimmedLeft(timeWidth - comboWidth);
    timeUnit.setBounds(comboArea.getX() + 3, comboArea.getY() + 3, std::max(0, comboArea.getWidth() - 6),
                       std::max(0, comboArea.getHeight() - 6));
    const int timeLabelWidth = std::max(0, std::min(timeWidth - comboWidth, 38));
    timeLabel.setBounds(timeArea.withWidth(timeLabelWidth));
    timeBox.setBounds(Inset(timeArea.withTrimmedLeft(timeLabelWidth).withWidth(timeWidth - comboWidth - timeLabelWidth)));

    // 3. Envelope fractions.
    const auto envelopeRow = takeRow(60);
    // The ramp row below uses these columns again for x and width, so its buttons line up with the
    // envelope boxes.
    const auto columns = EnvelopeColumns(x0, envelopeRow.getY(), o, envelopeRow.getHeight());
    juce::Label* envelopeLabels[4] = {&attackLabel, &decayLabel, &sustainLabel, &releaseLabel};
    juce::Slider* envelopeBoxes[4] = {&attackBox, &decayBox, &sustainBox, &releaseBox};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& column = columns[i];
        // A full row of 60 gives a 16 px label and a box of 40 px that starts 18 px down.
        const int labelHeight = std::min(16, column.getHeight());
        envelopeLabels[i]->setBounds(column.withHeight(labelHeight));
        envelopeBoxes[i]->setBounds(column.getX(), column.getY() + labelHeight + 2, column.getWidth(),
                                    std::max(0, column.getHeight() - labelHeight - 4));
    }

    // 4. Loop, envelope, oscillate.
    const auto wrapRow = takeRow(40);
    {
        int x = x0, rest = o;
        for (int i = 0; i < 3; ++i) {
            // For o = 584 the widths are 194, 195 and 195; the last button takes whatever rounding
            // left over.
            const int w = i == 0 ? o / 3 : (i == 1 ? rest / 2 : rest);
            elementButtons[static_cast<std::size_t>(i)].setBounds(Inset({x, wrapRow.getY(), w, wrapRow.getHeight()}));
            x += w;
            rest -= w;
        }
    }

    // 5. Ramps and steps in the envelope columns.
    const auto rampRow = takeRow(40);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& column = columns[i];
        // Elements 3 to 6 are the two ramps and the two steps. Only the height is inset, as the
        // columns already include the 4 px gap.
        elementButtons[3 + i].setBounds(column.getX(), rampRow.getY() + 2, column.getWidth(),
                                        std::max(0, rampRow.getHeight() - 4));
    }

    // 6. Bend and the two curves.
    const auto bendRow = takeRow(narrow ? 74 : 40);
    const auto [bendArea, curveArea] = SplitRow(bendRow, narrow, 36, o / 2);
    const int bendLabelWidth = std::min(34, bendArea.getWidth());
    bendLabel.setBounds(bendArea.withWidth(bendLabelWidth));
    bendBox.setBounds(Inset(bendArea.withTrimmedLeft(bendLabelWidth)));
    // With an odd width the second curve button gets the extra pixel.
    const int half = curveArea.getWidth() / 2;
    elementButtons[7].setBounds(Inset(curveArea.withWidth(half)));
    elementButtons[8].setBounds(Inset(curveArea.withTrimmedLeft(half)));

    // 7. Hint.
    hint.setBounds(x0 + 2, y, std::max(0, o - 4), std::max(0, bounds.getBottom() - y));
}

} // namespace kestrune::desktop
