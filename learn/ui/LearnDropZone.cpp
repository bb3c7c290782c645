/*
 * Draws the drop panel and answers the mouse. The setters and hover handlers store their value and
 * ask for a repaint, and paint derives the whole picture from those fields without changing them.
 * A released mouse button runs the callback unless a learn job is on.
 */
#include "learn/ui/LearnDropZone.h"

#include "ui/common/PanelPainters.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrune::desktop {

LearnDropZone::~LearnDropZone() = default;

void LearnDropZone::SetState(bool isLearning, juce::String text)
{
    learning = isLearning;
    message = std::move(text);
    repaint();
}

void LearnDropZone::SetPhase(float newPhase)
{
    phase = newPhase;
    repaint();
}

void LearnDropZone::mouseEnter(const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LearnDropZone::mouseExit(const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void LearnDropZone::mouseUp(const juce::MouseEvent&)
{
    // Calling an empty std::function throws, so the callback is tested first.
    if (!learning && onChooseFile)
        onChooseFile();
}

void LearnDropZone::paint(juce::Graphics& g)
{
    const auto palette = CurrentThemePalette();
    const auto area = getLocalBounds().toFloat().reduced(1.0f);
    const auto frame = learning || hovered ? palette.accent : palette.mutedText;
    PaintPanelFrame(g, area);

    g.setColour(frame.withAlpha(hovered ? 0.95f : 0.7f));
    g.drawRoundedRectangle(area.reduced(10.0f), 16.0f, 1.5f);

    const auto r = area.toNearestInt();
    g.setFont(MakeUiFont(18.0f, juce::Font::bold));
    g.setColour(palette.text);
    // The inner limits keep both sizes at 0 or above on a tiny panel: a width of 40 gives 0, not
    // -20.
    const juce::Rectangle<int> titleBox(r.getX() + 30, r.getY() + 30, std::max(r.getWidth() - 60, 0),
                                        std::min(std::max(r.getHeight() - 60, 0), 70));
    g.drawText(learning ? juce::String::fromUTF8("LEARNING\xe2\x80\xa6") : juce::String("DROP A WAV"), titleBox,
               juce::Justification::centredBottom, true);

    g.setFont(MakeUiFont(11.0f, juce::Font::plain));
    g.setColour(palette.mutedText);
    // Opposite margins are equal, 44 px at the sides and 88 px above and below, so the text is
    // centred on the panel as a whole.
    const juce::Rectangle<int> bodyBox(r.getX() + 44, r.getY() + 88, std::max(r.getWidth() - 88, 0),
                                       std::max(r.getHeight() - 176, 0));
    g.drawFittedText(message.isNotEmpty()
                         ? message
                         : juce::String("Kestrune will analyse, choose an architecture and return an editable patch."),
                     bodyBox, juce::Justification::centred, 4);

    if (!learning)
        return;
    // The line sweeps down 38 px per unit of phase and starts again at the top; a phase that
    // is not a finite number holds it at the top.
    float sweep = std::abs(phase) * 38.0f;
    // A huge finite phase can overflow to infinity here too. fmod would turn that into NaN, whose
    // conversion to int below is undefined.
    if (!std::isfinite(sweep))
        sweep = 0.0f;
    // The divisor stays at 1 or more because fmod by 0 gives NaN. An area 260 px high leaves 200
    // px of travel, so phase 6 gives 228 and wraps to 28.
    const float offset = std::fmod(sweep, std::max(area.getHeight() - 60.0f, 1.0f));
    g.setColour(frame.withAlpha(0.35f));
    g.drawHorizontalLine(static_cast<int>(area.getY() + 30.0f + offset), area.getX() + 30.0f, area.getRight() - 30.0f);
}

} // namespace kestrune::desktop
