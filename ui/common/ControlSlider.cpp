/*
 * Ties a slider to one control of a patch through conversion functions that consult the patch on
 * each call, so a changed tempo division or macro depth shows at the next text update without
 * configuring the slider again.
 */
#include "ui/common/ControlSlider.h"

#include "model/TempoSync.h"
#include "ui/common/ControlCaptions.h"
#include "ui/common/SharedLookAndFeel.h"

namespace kestrune::desktop {

void ConfigureTempoText(juce::Slider& slider, const dsp::Patch& patch, dsp::ControlId id)
{
    slider.setLookAndFeel(&SharedLookAndFeel());
    slider.setScrollWheelEnabled(false);
    const bool macro = dsp::IsMacroControl(id);
    auto& props = slider.getProperties();
    props.set("kestruneControl", static_cast<int>(id));
    props.set("relativeMacro", macro);

    // The lambdas hold the patch's address; capturing a copy would freeze its state at setup.
    const auto* p = &patch;
    slider.textFromValueFunction = [p, id](double value) { return ControlValueText(*p, id, value); };
    slider.valueFromTextFunction = [p, id](const juce::String& text) { return ParseControlText(*p, id, text); };

    if (macro)
        slider.setTooltip("Relative macro: source settings stay intact. Double-click for neutral. "
                          "Right-click to edit targets and amounts.");
    else if (dsp::TempoSyncKind(id) != dsp::TempoSyncUnit::None)
        slider.setTooltip("Right-click for TEMPO SYNC: Free, straight, dotted or triplet. "
                          "A synced dial selects musical divisions.");
    else
        slider.setTooltip("Right-click for modulation, pinning and locks.");
    // Reads back the tooltip chosen above, so it must follow the branches.
    props.set("kestruneBaseTooltip", slider.getTooltip());
    // Comes last because it formats the text through the function installed above.
    slider.updateText();
}

} // namespace kestrune::desktop
