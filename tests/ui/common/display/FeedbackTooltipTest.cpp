// The tooltip of the slider under the real pointer explains its modulation; others keep theirs.
#include "model/Patch.h"
#include "ui/common/ControlSlider.h"
#include "ui/common/ModulationFeedback.h"
#include "ui/common/ModulationSources.h"
#include "ui/testing/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;

// The same id names the route's destination, the slider's control and the slot in the snapshot's
// live values.
constexpr dsp::ControlId kCutoff = 9, kGain = 0;

// Moves the X server's own pointer, then pumps so that JUCE has taken in the move before the
// caller checks what lies under it.
void MovePointer(juce::Point<int> screen)
{
    const auto command = "xdotool mousemove " + juce::String(screen.x) + " " + juce::String(screen.y);
    ASSERT_EQ(std::system(command.toRawUTF8()), 0);
    PumpMessages(150);
}

TEST(FeedbackTooltip, TheSliderUnderThePointerExplainsItsMapping)
{
    dsp::Patch patch;
    auto& route = patch.mod.route[0];
    // This one route gives the cutoff its "Mapped: LFO 1" line. Nothing is routed to the gain,
    // which is what the last checks rely on.
    route.enabled = true;
    route.source = dsp::ModSourceKind::Lfo1;
    route.destination = kCutoff;

    juce::Component window;
    juce::Slider cutoff(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider gain(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    cutoff.setRange(20.0, 24000.0);
    // The set value differs from the live value of 1234 below, so the expected text shows which
    // number comes from the slider and which from the snapshot.
    cutoff.setValue(5200.0, juce::dontSendNotification);
    gain.setRange(0.0, 1.0);
    ConfigureTempoText(cutoff, patch, kCutoff);
    ConfigureTempoText(gain, patch, kGain);
    window.addAndMakeVisible(cutoff);
    window.addAndMakeVisible(gain);
    cutoff.setBounds(0, 0, 300, 40);
    gain.setBounds(0, 60, 300, 40);
    window.setBounds(200, 200, 300, 100);
    // The sliders need a native window on the screen, or the real pointer could never be over
    // them.
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    PumpMessages(200);
    MovePointer(cutoff.getScreenBounds().getCentre());
    ASSERT_TRUE(cutoff.isMouseOver(true));

    // Built once and reused for each call below, since the patch does not change. The calls get a
    // bare pointer to its data, so it has to stay alive until the last of them.
    const auto sources = ModulationSourcesByControl(patch);
    dsp::VisualSnapshot snapshot;
    snapshot.live_values[kCutoff] = 1234.0f;
    snapshot.has_voice = true;
    snapshot.note = 60;
    const juce::String base = "Right-click for modulation, pinning and locks.";
    const juce::String tail = "\nTargets include modulation; filter/envelope DSP may shape the sound further.";
    const juce::String mapped = "\nMapped: LFO 1\nSet value: 5200.0 Hz";

    ApplyModulationFeedback(window, sources.data(), &snapshot);
    EXPECT_EQ(cutoff.getTooltip(), base + mapped + "\nViolet / live target: 1234.0 Hz / newest voice, MIDI note 60" + tail);
    EXPECT_EQ(gain.getTooltip(), base) << "not under the pointer: left as it was";

    // The live value stays at 1234.0 Hz without a voice, and only the ending of that line changes.
    snapshot.has_voice = false;
    ApplyModulationFeedback(window, sources.data(), &snapshot);
    EXPECT_EQ(cutoff.getTooltip(), base + mapped + "\nViolet / live target: 1234.0 Hz / no sounding voice" + tail);

    // Without a snapshot there is no live value to print, but the mapping and the set value come
    // from the sources and the slider and remain.
    ApplyModulationFeedback(window, sources.data(), nullptr);
    EXPECT_EQ(cutoff.getTooltip(), base + mapped + "\nViolet / assigned; live feedback unavailable" + tail);

    MovePointer(gain.getScreenBounds().getCentre());
    // With its stored base text gone, the cutoff must not affect the gain, which is now the slider
    // under the pointer and still has its own.
    cutoff.getProperties().remove("kestruneBaseTooltip");
    ApplyModulationFeedback(window, sources.data(), nullptr);
    EXPECT_EQ(gain.getTooltip(), base + "\nViolet / assigned; live feedback unavailable" + tail)
        << "an unmodulated slider gets no mapping lines";
    // Without the stored base text, the tooltip opens with a shorter default sentence instead.
    gain.getProperties().remove("kestruneBaseTooltip");
    ApplyModulationFeedback(window, sources.data(), nullptr);
    EXPECT_TRUE(gain.getTooltip().startsWith("Right-click for modulation.\n"));

    // A JUCE component only points at its look-and-feel, so the sliders let go of theirs before
    // they are destroyed.
    cutoff.setLookAndFeel(nullptr);
    gain.setLookAndFeel(nullptr);
}

} // namespace
} // namespace kestrune::desktop
