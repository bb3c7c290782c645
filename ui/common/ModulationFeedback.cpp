/*
 * Carries modulation state from an engine snapshot to the sliders on screen, and paints it.
 * ApplyModulationFeedback walks the component tree and has UpdateSlider store the state as
 * properties on each bound slider, asking for a repaint when it changed. During that later paint,
 * DrawModulationMarker and the rack knob painter read the properties back, so painting needs no
 * access to the snapshot. The property names are the contract between the two halves and must
 * change together.
 */
#include "ui/common/ModulationFeedback.h"

#include "ui/common/ControlCaptions.h"

#include <cmath>

namespace kestrune::desktop {
namespace {

const juce::Colour kViolet{0xFFB394FF};

// `live` is used only when there is a snapshot. The set value and the live target pass through the
// same formatter, so the two lines compare directly.
juce::String FeedbackTooltip(const juce::Slider& slider, dsp::ControlId id, const juce::String& sources,
                             const dsp::VisualSnapshot* snapshot, double live)
{
    const auto& props = slider.getProperties();
    // The base text has its own property because each update overwrites the slider's tooltip;
    // building on that tooltip would repeat the added lines over and over.
    auto tip = props.contains("kestruneBaseTooltip") ? props["kestruneBaseTooltip"].toString()
                                                     : juce::String("Right-click for modulation.");
    if (sources.isNotEmpty())
        tip << "\nMapped: " << sources << "\nSet value: "
            << FormatControlValue(id, static_cast<float>(slider.getValue()));
    if (snapshot != nullptr) {
        tip << "\nViolet / live target: " << FormatControlValue(id, static_cast<float>(live));
        if (snapshot->has_voice)
            tip << " / newest voice, MIDI note " << static_cast<int>(snapshot->note);
        else
            tip << " / no sounding voice";
    } else {
        tip << "\nViolet / assigned; live feedback unavailable";
    }
    tip << "\nTargets include modulation; filter/envelope DSP may shape the sound further.";
    return tip;
}

// `id` must be below kControlCount, as it indexes the live values; ApplyModulationFeedback checks
// this first.
void UpdateSlider(juce::Slider& slider, dsp::ControlId id, const juce::String& sources,
                  const dsp::VisualSnapshot* snapshot)
{
    auto& props = slider.getProperties();
    const bool available = snapshot != nullptr;
    const bool assigned = sources.isNotEmpty();
    // Without a snapshot the set value stands in, so the stored target matches the slider's own
    // position.
    const double live = available ? static_cast<double>(snapshot->live_values[id]) : slider.getValue();
    double target = slider.valueToProportionOfLength(live);
    // Keeps a non-finite result out of the property, storing 0 in its place.
    target = std::isfinite(target) ? juce::jlimit(0.0, 1.0, target) : 0.0;
    const bool active = available && snapshot->has_voice;

    // The default of -1 lies outside the valid 0 to 1, so a slider's first update counts as a
    // change. The old values must be read before the writes below replace them.
    const double previousTarget = props.getWithDefault("modTarget", -1.0);
    // Movements of up to 0.0005, a tenth of a pixel on a 200-pixel track, cause no repaint.
    // Writing the test as a negated "<=" makes a NaN count as changed.
    const bool changed = static_cast<bool>(props.getWithDefault("modFeedbackAvailable", false)) != available
                      || static_cast<bool>(props.getWithDefault("modAssigned", false)) != assigned
                      || static_cast<bool>(props.getWithDefault("modActive", false)) != active
                      || !(std::abs(previousTarget - target) <= 0.0005);
    props.set("modFeedbackAvailable", available);
    props.set("modAssigned", assigned);
    props.set("modActive", active);
    props.set("modTarget", target);

    // Only the slider under the mouse, its child components included, pays for building the text.
    if (slider.isMouseOver(true))
        slider.setTooltip(FeedbackTooltip(slider, id, sources, snapshot, live));
    if (changed)
        slider.repaint();
}

} // namespace

void ApplyModulationFeedback(juce::Component& component, const juce::String sources[dsp::kControlCount],
                             const dsp::VisualSnapshot* snapshot)
{
    // A hidden component ends the walk for its whole subtree, whose properties stay as they were
    // until a call finds it visible.
    if (!component.isVisible())
        return;
    if (auto* slider = dynamic_cast<juce::Slider*>(&component)) {
        // A slider without the property gets -1 and fails the range check, which also protects the
        // index into `sources`.
        const int id = slider->getProperties().getWithDefault("kestruneControl", -1);
        if (id >= 0 && id < dsp::kControlCount)
            UpdateSlider(*slider, static_cast<dsp::ControlId>(id), sources[id], snapshot);
    }
    for (auto* child : component.getChildren())
        ApplyModulationFeedback(*child, sources, snapshot);
}

// `proportion` is the set value; the live position comes from the slider's properties.
void DrawModulationMarker(juce::Graphics& g, juce::Component& slider, juce::Point<float> start,
                          juce::Point<float> end, float proportion, bool compact)
{
    const auto& props = slider.getProperties();
    if (!static_cast<bool>(props.getWithDefault("modAssigned", false)))
        return;
    const float p = juce::jlimit(0.0f, 1.0f, proportion);
    const bool live = props.getWithDefault("modFeedbackAvailable", false);
    const double stored = props.getWithDefault("modTarget", static_cast<double>(p));
    // Live feedback moves the marker away from the set value. On a scale from x = 10 to 110, a
    // value of 0.25 and a target of 0.6 give points at 35 and 70, joined by a line.
    const float q = live && std::isfinite(stored) ? juce::jlimit(0.0f, 1.0f, static_cast<float>(stored)) : p;

    const auto value = start + (end - start) * p;
    const auto marker = start + (end - start) * q;
    const float a = slider.isEnabled() ? 1.0f : 0.32f;
    const float s = compact ? 3.6f : 6.0f;
    const auto disc = [&g, marker](float diameter) {
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(marker));
    };

    if (live) {
        // The faint halo goes down first so that the solid line and disc cover its middle; compact
        // markers leave it out.
        if (!compact) {
            g.setColour(kViolet.withAlpha(0.18f * a));
            g.drawLine({value, marker}, 6.0f);
            disc(s + 2.8f);
        }
        g.setColour(kViolet.withAlpha(a));
        g.drawLine({value, marker}, compact ? 2.0f : 2.8f);
        disc(s);
        g.setColour(juce::Colours::white.withAlpha(0.9f * a));
        disc(compact ? 1.2f : 2.0f);
    } else {
        // With no live feedback the marker sits on the set value, and a hollow ring tells it apart
        // from a live one.
        g.setColour(kViolet.withAlpha(0.65f * a));
        g.drawEllipse(juce::Rectangle<float>(s, s).withCentre(marker), compact ? 1.0f : 1.2f);
    }
}

} // namespace kestrune::desktop
