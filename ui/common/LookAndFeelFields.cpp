// The look-and-feel's painters of scroll bars, combo boxes, text editors, popup menus and labels.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/LookAndFeelSupport.h"

#include <algorithm>

namespace kestrune::desktop {

using namespace look;

// Paints only the thumb, with no track behind it. thumbStart and thumbSize run along the scrolling
// axis and are used as they come, while x or y places the thumb across the bar.
void KestruneLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                                        int height, bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                        bool isMouseDown)
{
    if (thumbSize <= 0)
        return;
    const bool active = isMouseOver || isMouseDown;
    // Hovering or dragging thickens the thumb by trimming less from both sides: a bar 12 wide
    // shows a thumb of 6 at rest and 8 when active.
    const int inset = active ? 2 : 3;
    auto colour = Themed(scrollbar, juce::ScrollBar::thumbColourId);
    if (active)
        colour = colour.interpolatedWith(Palette().mutedText, 0.35f);
    if (!scrollbar.isEnabled())
        colour = colour.withMultipliedAlpha(0.45f);
    // The lower bound of 1 keeps a thumb on very narrow bars: width 5 with inset 3 would otherwise
    // give -1.
    const auto thumb = isVertical ? juce::Rectangle<int>(x + inset, thumbStart, std::max(width - 2 * inset, 1), thumbSize)
                                  : juce::Rectangle<int>(thumbStart, y + inset, thumbSize, std::max(height - 2 * inset, 1));
    g.setColour(colour);
    g.fillRoundedRectangle(thumb.toFloat(), std::min(thumb.getWidth(), thumb.getHeight()) / 2.0f);
}

// Layers the fill, then the outline, then the chevron. The selected text is not drawn here, since
// a JUCE combo box shows it in a child label.
void KestruneLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    if (width <= 0 || height <= 0)
        return;
    const auto p = Palette();
    const bool enabled = box.isEnabled();
    // The half-pixel shift puts the centre line of a 1-pixel outline at 0.5, so the stroke covers
    // exactly the outermost row and column of pixels.
    const juce::Rectangle<float> body(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f);

    auto fill = Themed(box, juce::ComboBox::backgroundColourId);
    if (isButtonDown)
        fill = fill.brighter(0.08f);
    g.setColour(fill.withMultipliedAlpha(enabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle(body, 6.0f);

    // Focused() also counts focus held by a child, so typing in an editable box's text field
    // highlights the whole box.
    if (Focused(box)) {
        g.setColour(p.text);
        g.drawRoundedRectangle(body, 6.0f, 1.5f);
    } else {
        g.setColour(Themed(box, juce::ComboBox::outlineColourId).withMultipliedAlpha(enabled ? 0.7f : 0.35f));
        g.drawRoundedRectangle(body, 6.0f, 1.0f);
    }

    // The chevron hangs on the centre of the button area: with a centre of (90, 12) it runs from
    // (86.5, 10.5) down to (90, 14) and up to (93.5, 10.5).
    const auto centre = juce::Rectangle<int>(buttonX, buttonY, buttonW, buttonH).toFloat().getCentre();
    juce::Path chevron;
    chevron.startNewSubPath(centre.x - 3.5f, centre.y - 1.5f);
    chevron.lineTo(centre.x, centre.y + 2.0f);
    chevron.lineTo(centre.x + 3.5f, centre.y - 1.5f);
    g.setColour(Themed(box, juce::ComboBox::arrowColourId).withMultipliedAlpha(enabled ? 1.0f : 0.5f));
    StrokeRounded(g, chevron, 1.5f);
}

// The corner radius of 4 must stay equal to the one in drawTextEditorOutline, or the fill would
// show outside the outline's corners.
void KestruneLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour(Themed(editor, juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle(juce::Rectangle<int>(width, height).toFloat(), 4.0f);
}

void KestruneLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline is one pixel smaller than the editor, so a side of 1 would leave a rectangle of
    // size 0.
    if (width < 2 || height < 2)
        return;
    const bool focused = Focused(editor);
    const auto colour = Themed(editor, focused ? juce::TextEditor::focusedOutlineColourId
                                               : juce::TextEditor::outlineColourId);
    g.setColour(colour.withMultipliedAlpha(editor.isEnabled() ? 1.0f : 0.5f));
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, 4.0f,
                           focused ? 1.5f : 1.0f);
}

// No component is passed in to look a colour up from, so a fixed colour goes through ThemeRemap
// directly instead of through Themed.
void KestruneLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(ThemeRemap(juce::Colour(0xFF23252Au)));
    g.setColour(Palette().outline);
    g.drawRect(0, 0, width, height, 1);
}

void KestruneLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const auto p = Palette();
    const bool enabled = label.isEnabled();
    // A label without a parent yields null here too and takes the ordinary path below.
    if (auto* slider = dynamic_cast<juce::Slider*>(label.getParentComponent())) {
        // A slider's value text: a field that shows its frame while hovered or edited.
        const auto box = label.getLocalBounds().toFloat().reduced(0.5f);
        const bool editing = label.isBeingEdited() || Focused(label);
        // Hovered() leaves children out, so a mouse over the label does not count as over the
        // slider; both have to be asked.
        if (editing || Hovered(label) || Hovered(*slider)) {
            g.setColour(p.surface);
            g.fillRoundedRectangle(box, 4.0f);
            g.setColour(editing ? p.text : p.outline);
            g.drawRoundedRectangle(box, 4.0f, editing ? 1.5f : 1.0f);
        }
        // During editing the label's own editor shows the text, and drawing it here as well would
        // put it on screen twice.
        if (label.isBeingEdited())
            return;
        g.setColour(p.text.withAlpha(enabled ? 1.0f : 0.55f));
        g.setFont(SliderLabelFont(label));
        g.drawFittedText(label.getText(), label.getLocalBounds().reduced(3, 0), label.getJustificationType(), 1, 0.9f);
        return;
    }

    g.fillAll(Themed(label, juce::Label::backgroundColourId));
    const float alpha = enabled ? 1.0f : 0.5f;
    if (!label.isBeingEdited()) {
        const auto font = getLabelFont(label);
        g.setColour(Themed(label, juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // As many lines are allowed as fit whole: a 40-pixel area with a 15-pixel font gives 2,
        // and a 10-pixel area would give 0 but is raised to 1.
        g.drawFittedText(label.getText(), area, label.getJustificationType(),
                         std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight())),
                         label.getMinimumHorizontalScale());
        g.setColour(Themed(label, juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    } else {
        g.setColour(Themed(label, juce::Label::outlineColourId));
    }
    // Uses the outline colour that whichever branch above ran has set last, so both branches must
    // end by setting it.
    g.drawRect(label.getLocalBounds());
}

} // namespace kestrune::desktop
