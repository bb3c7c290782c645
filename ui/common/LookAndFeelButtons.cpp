// The button painters of the look-and-feel: plain, quiet, shell-tab, architecture-tab and morph
// endpoint bodies, the built-in icons and the die, and the tick box of toggle buttons.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/LookAndFeelSupport.h"
#include "ui/common/MorphPainters.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/common/UiFont.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

using namespace look;

constexpr float kTwoPi = 6.28318530717959f;

// The presence of the property decides, so a button that has it set to false still counts as an
// endpoint.
bool IsMorphEndpoint(const juce::Component& button)
{
    return button.getProperties().contains("kestruneMorphEndpoint");
}

juce::Colour SelectionColour(const juce::Button& button)
{
    const auto p = Palette();
    // The disabled state wins over both the neutral and the accent colour.
    if (!button.isEnabled())
        return p.mutedText.withAlpha(0.45f);
    return Flag(button, "neutralSelection") ? p.mutedText : p.accent;
}

// The undo arrow in a 20 x 20 icon box; redo is its mirror image.
juce::Path UndoArrow(bool redo)
{
    // Three strokes: the hooked shaft, then the two halves of the head, each starting at the tip
    // (5, 6).
    juce::Path arrow;
    arrow.startNewSubPath(5, 6);
    arrow.lineTo(11, 6);
    arrow.cubicTo(21, 6, 21, 17, 11, 17);
    arrow.lineTo(8, 17);
    arrow.startNewSubPath(5, 6);
    arrow.lineTo(9, 2);
    arrow.startNewSubPath(5, 6);
    arrow.lineTo(9, 10);
    // The matrix maps x to 20 - x and leaves y alone, so the tip moves from 5 to 15.
    if (redo)
        arrow.applyTransform(juce::AffineTransform(-1.0f, 0.0f, 20.0f, 0.0f, 1.0f, 0.0f));
    return arrow;
}

// Draws the icon the "icon" property names; false when it names none.
bool DrawIcon(juce::Graphics& g, juce::TextButton& button, const juce::String& icon)
{
    // Icons are drawn in the colour the caller has already set on the graphics context.
    const auto bounds = button.getLocalBounds().toFloat();
    const auto box = juce::Rectangle<float>(20.0f, 20.0f).withCentre(bounds.getCentre());
    const float ix = box.getX(), iy = box.getY(), cx = box.getCentreX(), cy = box.getCentreY();

    if (icon == "undo" || icon == "redo") {
        // From 76 pixels of width the caption appears too. The arrow's box then spans x 7 to 27
        // and the text starts at 32, ending 6 before the right edge; narrower buttons show the
        // arrow alone, centred.
        const bool wide = button.getWidth() >= 76;
        g.strokePath(UndoArrow(icon == "redo"),
                     juce::PathStrokeType(1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                     juce::AffineTransform::translation(wide ? 7.0f : ix, iy));
        if (wide) {
            g.setFont(UiFont(ButtonFontHeight(bounds.getHeight())));
            g.drawText(button.getButtonText(),
                       juce::Rectangle<float>(32.0f, 0.0f, std::max(bounds.getWidth() - 32.0f, 0.0f) - 6.0f,
                                              bounds.getHeight()),
                       juce::Justification::centredLeft, false);
        }
        return true;
    }
    if (icon == "route-bypass") {
        juce::Path bypass;
        // Angles run clockwise from the top, so the ring leaves a gap of 1.3 radians there,
        // through which the vertical line passes.
        bypass.addCentredArc(cx, cy + 1.0f, 6.0f, 6.0f, 0.0f, 0.65f, kTwoPi - 0.65f, true);
        bypass.startNewSubPath(cx, cy - 7.0f);
        bypass.lineTo(cx, cy);
        StrokeRounded(g, bypass, 1.7f);
        return true;
    }
    if (icon == "component-lock") {
        g.drawRoundedRectangle(cx - 5.0f, cy - 1.0f, 10.0f, 8.0f, 2.0f, 1.4f);
        // Toggled on, the shackle starts at the left and both legs reach the body at cy - 1.
        // Toggled off, it starts at the right and its left leg ends at cy - 4, so the lock looks
        // open.
        const float side = button.getToggleState() ? -3.0f : 3.0f; // the shackle's first leg
        juce::Path shackle;
        shackle.startNewSubPath(cx + side, cy - 1.0f);
        shackle.lineTo(cx + side, cy - 4.0f);
        shackle.cubicTo(cx + side, cy - 8.0f, cx - side, cy - 8.0f, cx - side, cy - 4.0f);
        if (button.getToggleState())
            shackle.lineTo(cx - side, cy - 1.0f);
        g.strokePath(shackle, juce::PathStrokeType(1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        FillDisc(g, {cx, cy + 3.0f}, 2.0f);
        return true;
    }
    if (icon == "more") {
        for (const float dx : {5.0f, 10.0f, 15.0f})
            FillDisc(g, {ix + dx, cy}, 3.0f);
        return true;
    }
    // An empty or unknown name leaves the button to the die or the text.
    return false;
}

void DrawDie(juce::Graphics& g, juce::Rectangle<float> area)
{
    // The die is at most 20 wide and its details shrink with it: a 10 x 30 area gives s = 10, k =
    // 0.5 and a corner radius of 2. Pips are placed as fractions of the side.
    const float s = std::min({20.0f, area.getWidth(), area.getHeight()});
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || s <= 0.0f)
        return;
    const float k = s / 20.0f;
    const auto die = juce::Rectangle<float>(s, s).withCentre(area.getCentre());
    g.drawRoundedRectangle(die, 4.0f * k, 1.4f * k);
    const juce::Point<float> pips[] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (const auto pip : pips)
        FillDisc(g, {die.getX() + pip.x * s, die.getY() + pip.y * s}, 3.0f * k);
}

} // namespace

// The special styles are tested in a fixed order, and each returns when done: morph endpoint,
// shell tab, quiet. A button flagged both "shellTab" and "quiet" is therefore drawn as a shell
// tab. The remaining buttons, architecture tabs included, share the filled body at the end.
void KestruneLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    const auto local = button.getLocalBounds().toFloat();
    const auto body = local.reduced(1.0f);
    // Bounds of 2 pixels or less in either direction leave nothing to draw after the inset.
    if (body.getWidth() <= 0.0f || body.getHeight() <= 0.0f)
        return;
    const auto p = Palette();
    const bool enabled = button.isEnabled(), on = button.getToggleState(), focused = Focused(button);
    const auto selection = SelectionColour(button);

    if (IsMorphEndpoint(button)) {
        DrawMorphEndpoint(g, local, on, highlighted, down, focused, enabled);
        return;
    }
    if (Flag(button, "shellTab")) {
        if (highlighted || down || on) {
            // Pressed takes precedence over toggled, and toggled over hover.
            g.setColour(p.text.withAlpha(down ? 0.16f : on ? 0.11f : 0.06f));
            g.fillRoundedRectangle(body.reduced(2.0f), 4.0f);
            if (on) {
                g.setColour(p.text.withAlpha(0.85f));
                // The underline stops 12 short of each end: a body 80 wide gets a bar of 56.
                g.fillRoundedRectangle(body.getX() + 12.0f, body.getBottom() - 3.0f, body.getWidth() - 24.0f, 2.0f,
                                       1.0f);
            }
        }
        if (focused) {
            g.setColour(selection);
            g.drawRoundedRectangle(body, 4.0f, 1.0f);
        }
        return;
    }
    if (Flag(button, "quiet")) {
        if (highlighted || down || on) {
            // The disabled state is tested first, so a disabled button stays faint even when
            // pressed.
            g.setColour(p.surface.withAlpha(!enabled ? 0.4f : down ? 1.0f : 0.72f));
            g.fillRoundedRectangle(body, 6.0f);
            if (on) {
                // A fifth of the width, at most 10: a body 30 wide gets an inset of 6 and a bar of
                // 18, one 100 wide 10 and 80.
                const float inset = std::min(0.2f * body.getWidth(), 10.0f);
                g.setColour(selection);
                g.fillRoundedRectangle(body.getX() + inset, body.getBottom() - 2.0f, body.getWidth() - 2.0f * inset,
                                       2.0f, 1.0f);
            }
        }
        if (focused) {
            g.setColour(p.text);
            g.drawRoundedRectangle(body.reduced(0.5f), 6.0f, 1.5f);
        }
        return;
    }

    // Tabs are recognised by their caption, so changing a button's text can change how it is
    // drawn.
    const bool tab = IsArchitectureLabel(button.getButtonText());
    // A selected tab ignores the background colour passed in and takes a lightened surface colour
    // instead.
    auto base = tab && on ? p.surface.brighter(0.09f) : ThemeRemap(backgroundColour);
    // Hover brightens only enabled buttons, while pressing darkens in either state.
    if (down)
        base = base.darker(0.12f);
    else if (highlighted && enabled)
        base = base.brighter(0.08f);
    if (!enabled)
        base = base.withMultipliedAlpha(0.5f);
    g.setColour(base);
    g.fillRoundedRectangle(body, 6.0f);

    // A toggled tab keeps the neutral outline, since its bar and frame below already show the
    // state.
    const auto outline = on && !tab ? selection.darker(0.2f) : p.outline;
    g.setColour(outline.withMultipliedAlpha(enabled ? 0.72f : 0.4f));
    g.drawRoundedRectangle(body, 6.0f, 1.0f);

    if (tab) {
        // 45 percent of the body's height, at most 14: a body 20 high gets a bar of 9, one 40 high
        // 14.
        const float barHeight = std::min(0.45f * body.getHeight(), 14.0f);
        g.setColour(selection.withMultipliedAlpha(on ? 1.0f : 0.7f));
        g.fillRoundedRectangle(body.getX() + 5.0f, body.getCentreY() - barHeight / 2.0f, 3.0f, barHeight, 1.5f);
        if (on) {
            g.setColour(p.text);
            g.drawRoundedRectangle(body.reduced(0.5f), 6.0f, 1.0f);
        }
    }
    // Painted last and thicker than the selected tab's frame on the same rectangle, so focus
    // remains visible on a selected tab.
    if (focused) {
        g.setColour(p.text);
        g.drawRoundedRectangle(body.reduced(0.5f), 6.0f, 1.5f);
    }
}

void KestruneLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto p = Palette();
    const bool enabled = button.isEnabled();
    const auto local = button.getLocalBounds();
    if (IsMorphEndpoint(button)) {
        g.setColour(p.text.withAlpha(enabled ? 1.0f : 0.45f));
        g.setFont(UiFont(17.0f, juce::Font::bold));
        // Taking 3 pixels off the bottom raises the centred caption by about half that.
        g.drawFittedText(button.getButtonText(), local.withHeight(std::max(local.getHeight() - 3, 0)),
                         juce::Justification::centred, 1);
        return;
    }

    const bool tab = IsArchitectureLabel(button.getButtonText());
    // Quiet buttons and tabs paint their toggled body from the surface colour, not from the
    // background passed in, so they keep the off-state text colour.
    const bool onColour = button.getToggleState() && !Flag(button, "quiet") && !tab;
    auto colour = Themed(button, onColour ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    if (!enabled)
        colour = colour.withMultipliedAlpha(0.55f);
    // Must precede the icon, die and text calls, which all draw in the current colour.
    g.setColour(colour);

    // A known icon wins over the die and the plain caption; "undo" and "redo" add the caption
    // themselves when there is room.
    if (DrawIcon(g, button, button.getProperties()["icon"].toString()))
        return;
    if (Flag(button, "dice")) {
        DrawDie(g, local.toFloat().reduced(2.0f));
        return;
    }
    const auto text = button.getButtonText();
    g.setFont(UiFont(ButtonFontHeight(static_cast<float>(local.getHeight()))));
    // The tab's bar covers x 6 to 9, and the 14 pixel inset keeps the text clear of it. Text may
    // be squeezed to 85 percent of its width before it is cut short.
    if (tab)
        g.drawFittedText(text, local.reduced(14, 0), juce::Justification::centredLeft, 1, 0.85f);
    else
        g.drawFittedText(text, local.reduced(text.length() <= 2 ? 3 : 6, 0), juce::Justification::centred, 1, 0.85f);
}

void KestruneLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float height = static_cast<float>(button.getHeight());
    // Between 8 and 18: a button 20 high gets a box of 14, one 12 high gets 8, and from 24 upward
    // it stays 18.
    const float box = std::min(std::max(height - 6.0f, 8.0f), 18.0f);
    drawTickBox(g, button, 2.0f, (height - box) / 2.0f, box, box, button.getToggleState(), button.isEnabled(),
                highlighted, down);

    auto colour = Themed(button, juce::ToggleButton::textColourId);
    if (!button.isEnabled())
        colour = colour.withMultipliedAlpha(0.55f);
    g.setColour(colour);
    g.setFont(UiFont(13.0f));
    // The box starts at x = 2, so this leaves 8 pixels between it and the text; a box of 18 puts
    // the text at 28.
    const int left = static_cast<int>(box) + 10;
    g.drawFittedText(button.getButtonText(),
                     juce::Rectangle<int>(left, 2, std::max(button.getWidth() - left, 0), button.getHeight() - 4),
                     juce::Justification::centredLeft, 2, 0.9f);
}

void KestruneLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                      float h, bool ticked, bool isEnabled, bool highlighted, bool down)
{
    const auto p = Palette();
    // The half-pixel inset centres the 1 pixel outline on whole pixels when x and y are whole
    // numbers, which keeps its edges sharp.
    const juce::Rectangle<float> box(x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f);
    const auto tick = isEnabled ? Themed(component, juce::ToggleButton::tickColourId, true)
                                : p.mutedText.withAlpha(0.5f);
    // An unticked box is filled only while hovered or pressed, with a light surface tint instead
    // of the tick colour.
    if (ticked || highlighted || down) {
        g.setColour(ticked ? tick : p.surface.brighter(0.1f));
        g.fillRoundedRectangle(box, 4.0f);
    }
    g.setColour(p.outline.withAlpha(isEnabled ? 1.0f : 0.5f));
    g.drawRoundedRectangle(box, 4.0f, 1.0f);
    if (ticked) {
        juce::Path check;
        // The points are fractions of the box, so the mark scales with it; its stroke stays 1.8
        // wide.
        check.startNewSubPath(x + 0.25f * w, y + 0.51f * h);
        check.lineTo(x + 0.44f * w, y + 0.7f * h);
        check.lineTo(x + 0.77f * w, y + 0.3f * h);
        // Uses the background colour so that the mark stands out from the tick-coloured fill
        // beneath it.
        g.setColour(p.background);
        StrokeRounded(g, check, 1.8f);
    }
    // The ring lies 1 pixel outside the box. The x of 2 passed by drawToggleButton leaves room for
    // it within the button.
    if (Focused(component)) {
        g.setColour(p.text);
        g.drawRoundedRectangle(box.expanded(1.0f), 4.0f, 1.3f);
    }
}

} // namespace kestrune::desktop
