// The slider painters of the look-and-feel: rack knobs with their modulation ring, bar-style
// rotary sliders, linear sliders and the morph ribbon.
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/LookAndFeelSupport.h"
#include "ui/common/ModulationFeedback.h"
#include "ui/common/MorphPainters.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrune::desktop {
namespace {

using namespace look;

// DrawModulationMarker uses an equal constant of its own in ModulationFeedback.cpp; change both
// together, or knobs and bars will mark modulation in different colours.
const juce::Colour kViolet{0xFFB394FFu};

// The point at angle t (clockwise from straight up) and radius r around c.
juce::Point<float> OnCircle(juce::Point<float> c, float r, float t)
{
    // Screen y grows downwards, hence the minus: angle 0 gives the point r above c, and a quarter
    // turn gives the point r to its right.
    return {c.x + r * std::sin(t), c.y - r * std::cos(t)};
}

// An arc between two angles, in either order; nothing when they are closer than 0.001.
void StrokeArc(juce::Graphics& g, juce::Point<float> c, float r, float a, float b, float thickness)
{
    if (std::abs(a - b) < 0.001f)
        return;
    juce::Path arc;
    arc.addCentredArc(c.x, c.y, r, r, 0.0f, std::min(a, b), std::max(a, b), true);
    StrokeRounded(g, arc, thickness);
}

// Where value 0 sits, as a proportion of the slider's length, when the range spans it.
std::optional<float> ZeroProportion(juce::Slider& slider)
{
    // Both comparisons are strict, so a range starting or ending at exactly 0 has no origin and
    // its fill grows from the start of the scale. A linear range of -24 to 24 gives 0.5.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        return static_cast<float>(slider.valueToProportionOfLength(0.0));
    return std::nullopt;
}

// The live modulated position when feedback is known, else `fallback`.
float ModulatedPosition(const juce::Slider& slider, float fallback)
{
    const auto& props = slider.getProperties();
    // Both properties are written by UpdateSlider in ModulationFeedback.cpp. The target is already
    // a proportion of the slider's length, so it needs no conversion from the control's value.
    if (!Flag(slider, "modFeedbackAvailable") || !props.contains("modTarget"))
        return fallback;
    const double target = props["modTarget"];
    return std::isfinite(target) ? std::clamp(static_cast<float>(target), 0.0f, 1.0f) : fallback;
}

juce::Colour SliderFill(juce::Slider& slider, int colourId)
{
    return Hovered(slider) || Focused(slider) ? Palette().accent : Themed(slider, colourId);
}

// Paints from back to front: track and value arcs, shadow, rim, face, pointer, modulation, focus
// ring. sliderPos is a proportion from 0 to 1, and the arcs lie 4 pixels outside the knob's
// radius.
void DrawRackKnob(juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, float start, float end,
                  juce::Slider& slider)
{
    const auto box = RackKnobBounds(area, Flag(slider, "kestruneGraphKnob"));
    if (box.isEmpty())
        return;
    const auto p = Palette();
    const float r = box.getWidth() / 2.0f;
    const auto c = box.getCentre();
    const float a = slider.isEnabled() ? 1.0f : 0.35f;
    const auto fill = SliderFill(slider, juce::Slider::rotarySliderFillColourId);
    const float position = std::clamp(sliderPos, 0.0f, 1.0f);
    // Maps the proportion linearly onto the sweep: from -2.4 to 2.4 radians, position 0.75 points
    // at 1.2.
    const float valueAngle = start + (end - start) * position;
    const auto zero = ZeroProportion(slider);
    // A range that spans zero fills from zero towards the value, on either side. With the same
    // sweep and zero in the middle, position 0.25 fills between 0 and -1.2; StrokeArc sorts the
    // two angles.
    const float originAngle = zero ? start + (end - start) * *zero : start;

    g.setColour(p.mutedText.withAlpha(0.26f * a));
    StrokeArc(g, c, r + 4.0f, start, end, 2.0f);
    g.setColour(fill.withAlpha(0.9f * a));
    StrokeArc(g, c, r + 4.0f, originAngle, valueAngle, 2.4f);

    g.setColour(juce::Colours::black.withAlpha(0.4f * a));
    g.fillEllipse(box.getX() - 1.5f, box.getY() + 0.5f, box.getWidth() + 3.0f, box.getHeight() + 3.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFFAEBBC3u).withAlpha(a), box.getTopLeft(),
                                           juce::Colour(0xFF34414Au).withAlpha(a), box.getBottomRight(), false));
    g.fillEllipse(box);
    // The face is 1.5 pixels smaller all round, which leaves the lighter gradient beneath it
    // visible as a rim.
    const auto face = box.reduced(1.5f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xFF394750u).withAlpha(a), face.getTopLeft(),
                                           juce::Colour(0xFF11191Fu).withAlpha(a), face.getBottomRight(), false));
    g.fillEllipse(face);

    g.setColour(p.text.withAlpha(a));
    g.drawLine({OnCircle(c, 0.43f * r, valueAngle), OnCircle(c, 0.8f * r, valueAngle)}, 2.3f);

    if (Flag(slider, "modAssigned")) {
        const bool live = Flag(slider, "modFeedbackAvailable");
        // Without live feedback this falls back to the set position, so the hollow dot below sits
        // at the value itself.
        const float modAngle = start + (end - start) * ModulatedPosition(slider, position);
        // The dot rides on the arc for radii up to 14 and stays 18 from the centre beyond that: r
        // = 12 puts it at 16, r = 16 at 18 rather than 20.
        const auto dot = OnCircle(c, std::min(18.0f, r + 4.0f), modAngle);
        if (live) {
            g.setColour(kViolet.withAlpha(0.18f * a));
            // The halo thins on larger knobs so that its outer edge does not pass 22 pixels from
            // the centre: r = 16 gives an arc at 20 with thickness 4, reaching 22. At r = 15 and
            // below the cap of 6 applies.
            StrokeArc(g, c, r + 4.0f, valueAngle, modAngle, std::min(2.0f * (18.0f - r), 6.0f));
            g.setColour(kViolet.withAlpha(a));
            StrokeArc(g, c, r + 4.0f, valueAngle, modAngle, 3.0f);
            g.setColour(kViolet.withAlpha(0.18f * a));
            FillDisc(g, dot, 8.0f);
            g.setColour(kViolet.withAlpha(a));
            g.drawLine({OnCircle(c, 0.82f * r, modAngle), OnCircle(c, r + 4.0f, modAngle)}, 1.6f);
            FillDisc(g, dot, 5.4f);
            g.setColour(p.text.withAlpha(0.9f * a));
            FillDisc(g, dot, 2.0f);
        } else {
            g.setColour(kViolet.withAlpha(0.65f * a));
            g.drawEllipse(juce::Rectangle<float>(5.4f, 5.4f).withCentre(dot), 1.2f);
        }
    }

    if (Focused(slider)) {
        // Holds the focus ring's radius to the smaller of 21.5 and r + 6, so its 1-pixel stroke
        // ends within the same 22 pixels: r = 16 gives 21.5, r = 14 gives 20.
        const float pad = std::min(22.0f - r - 0.5f, 6.0f);
        g.setColour(p.accent.withAlpha(0.7f));
        g.drawEllipse(box.expanded(pad), 1.0f);
    }
}

// Shows a rotary slider as a horizontal bar, so the rotary angles are not needed. The fill starts
// at the left end even when the range spans zero.
void DrawBarKnob(juce::Graphics& g, juce::Rectangle<float> area, float sliderPos, juce::Slider& slider)
{
    // The insets below take at least 8 pixels from each side, so a width under 16 would put the
    // right end left of the left one.
    if (area.getWidth() < 16.0f || area.getHeight() < 12.0f)
        return;
    const auto p = Palette();
    const float a = slider.isEnabled() ? 1.0f : 0.32f;
    const bool active = Hovered(slider) || Focused(slider);
    const auto fill = SliderFill(slider, juce::Slider::rotarySliderFillColourId);
    // Twelve percent of the width within limits: 100 wide gives 12, 40 wide gives 8.
    const float inset = std::clamp(0.12f * area.getWidth(), 8.0f, 16.0f);
    const float left = area.getX() + inset, right = area.getRight() - inset;
    const float ly = area.getCentreY() - 2.0f;
    const float valueX = left + (right - left) * std::clamp(sliderPos, 0.0f, 1.0f);

    g.setColour(p.mutedText.withAlpha(0.35f * a));
    g.drawLine(left, ly, right, ly, 2.5f);
    g.setColour(fill.withAlpha((active ? 0.95f : 0.75f) * a));
    g.drawLine(left, ly, valueX, ly, 2.8f);
    g.setColour(p.text.withAlpha(0.96f * a));
    g.fillRoundedRectangle(valueX - 2.5f, ly - 7.0f, 5.0f, 14.0f, 2.0f);

    // The marker runs 10 pixels below the bar unless that comes too near the bottom. For an area
    // from 0 to 40 the bar is at 18 and the marker at 28; from 0 to 20 the bar is at 8 and the
    // marker stops at 16.
    const float markerY = std::min(area.getBottom() - 4.0f, ly + 10.0f);
    // Called without a check because it returns by itself when the slider has no modulation
    // assigned.
    DrawModulationMarker(g, slider, {left, markerY}, {right, markerY}, sliderPos, false);

    if (Focused(slider)) {
        g.setColour(p.accent.withAlpha(0.85f));
        g.drawRoundedRectangle(area.reduced(1.0f), 4.0f, 1.0f);
    }
}

} // namespace

// The "kestruneRackKnob" property on the slider picks the painter; a rotary slider without it
// becomes a bar.
void KestruneLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const juce::Rectangle<int> area(x, y, width, height);
    if (Flag(slider, "kestruneRackKnob"))
        DrawRackKnob(g, area.toFloat(), sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
    else
        DrawBarKnob(g, area.toFloat(), sliderPos, slider);
}

// Here sliderPos, minSliderPos and maxSliderPos are pixel coordinates along the axis, unlike the
// proportion that drawRotarySlider receives.
void KestruneLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    using S = juce::Slider;
    const bool horizontal = style == S::LinearHorizontal || style == S::LinearBar || style == S::TwoValueHorizontal ||
                            style == S::ThreeValueHorizontal;
    const bool vertical = style == S::LinearVertical || style == S::TwoValueVertical || style == S::ThreeValueVertical;
    // Styles in neither list, such as LinearBarVertical, keep JUCE's stock painting.
    if (!horizontal && !vertical) {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }
    if (width <= 0 || height <= 0)
        return;

    const auto p = Palette();
    const bool enabled = slider.isEnabled();
    const bool active = Hovered(slider) || Focused(slider);
    const auto fill = enabled ? SliderFill(slider, S::trackColourId) : p.mutedText.withAlpha(0.5f);
    const juce::Rectangle<float> area(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                      static_cast<float>(height));
    // Only horizontal sliders can become the ribbon, marked by either the property or the
    // component ID. The ribbon painter does all the drawing, so nothing below runs for it.
    if (horizontal && (Flag(slider, "kestruneMorph") || slider.getComponentID() == "morph-ribbon")) {
        DrawMorphRibbon(g, area, sliderPos, Hovered(slider), Focused(slider), enabled,
                        Flag(slider, "kestruneMorphPreview"));
        return;
    }

    // Positions along the axis and across it; a point on the axis at `along`, moved `across` off it.
    const float start = horizontal ? area.getX() : area.getBottom();
    const float end = horizontal ? area.getRight() : area.getY();
    const float cross = horizontal ? area.getCentreY() : area.getCentreX();
    const auto at = [horizontal, cross](float along, float across = 0.0f) {
        return horizontal ? juce::Point<float>(along, cross + across) : juce::Point<float>(cross + across, along);
    };

    g.setColour(p.mutedText.withAlpha(enabled ? 0.55f : 0.3f));
    g.drawLine({at(start), at(end)}, 3.0f);

    const bool oneValue = style == S::LinearHorizontal || style == S::LinearVertical || style == S::LinearBar;
    // A relative macro has its neutral point in the middle whatever its range; other sliders have
    // one only where the range spans zero. Without an origin the fill begins at the start of the
    // track.
    std::optional<float> origin = Flag(slider, "relativeMacro") ? std::optional<float>(0.5f) : ZeroProportion(slider);
    const float originPos = start + (end - start) * origin.value_or(0.0f);
    g.setColour(fill);
    // Sliders with two or three values fill the span between their minimum and maximum thumbs, and
    // the origin plays no part.
    if (oneValue)
        g.drawLine({at(originPos), at(sliderPos)}, 2.2f);
    else
        g.drawLine({at(minSliderPos), at(maxSliderPos)}, 2.2f);

    if (oneValue && origin) {
        g.setColour(p.text.withAlpha(enabled ? 0.65f : 0.35f));
        g.drawLine({at(originPos, -4.0f), at(originPos, 4.0f)}, 1.0f);
    }

    // Only the primary thumb takes the accent when the slider is hovered or focused; the others
    // keep the text colour.
    const auto thumb = [&](float pos, bool primary) {
        if (primary && active) {
            g.setColour(p.accent);
            g.drawLine({at(pos, -7.0f), at(pos, 6.0f)}, 1.6f);
        } else {
            g.setColour(p.text.withAlpha(enabled ? 0.9f : 0.4f));
            g.drawLine({at(pos, -7.0f), at(pos, 6.0f)}, 1.0f);
        }
    };
    if (oneValue) {
        thumb(sliderPos, true);
    } else if (style == S::TwoValueHorizontal || style == S::TwoValueVertical) {
        thumb(minSliderPos, true);
        thumb(maxSliderPos, false);
    } else {
        // The current value is drawn last so that it stays visible when it meets one of the
        // limits.
        thumb(minSliderPos, false);
        thumb(maxSliderPos, false);
        thumb(sliderPos, true);
    }

    const float across = horizontal ? area.getHeight() : area.getWidth();
    // Moves the modulation marker off the track as far as the space across allows: 24 pixels give
    // 8, 40 give the cap of 10, and 8 or less leave it on the track.
    const float offset = std::clamp(across / 2.0f - 4.0f, 0.0f, 10.0f);
    // The value object, not getValue(): two-value sliders refuse getValue() in debug builds.
    const double value = slider.getValueObject().getValue();
    // The marker wants a proportion, so it is computed from the value rather than from the pixel
    // position. Under 12 pixels across, the compact form is used.
    DrawModulationMarker(g, slider, at(start, offset), at(end, offset),
                         static_cast<float>(slider.valueToProportionOfLength(value)), across < 12.0f);
}

} // namespace kestrune::desktop
