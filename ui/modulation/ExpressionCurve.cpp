/*
 * Stores copied curve points, two cursor positions and a few flags, and paints them as a framed
 * plot. Cursor positions are fractions of the plot width, and a negative one means no cursor. The
 * setters only store, so their changes show at the next repaint, while Scrub turns a pointer
 * position into a fraction, reports it and repaints itself. Mouse press, drag and release all end
 * in Scrub, with `dragging` false on release.
 */
#include "ui/modulation/ExpressionCurve.h"

#include "ui/common/CurveIcons.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

constexpr float kSideMargin = 14.0f; // plot inset left and right, also the scrub origin

void CursorLine(juce::Graphics& g, juce::Rectangle<float> plot, float fraction, juce::Colour colour)
{
    // A fraction of 0.25 in a plot 400 wide that starts at 15 gives x = 115. The clamp keeps a
    // cursor beyond the end on the right edge.
    const float x = plot.getX() + plot.getWidth() * std::clamp(fraction, 0.0f, 1.0f);
    g.setColour(colour);
    g.drawLine(x, plot.getY(), x, plot.getBottom(), 2.0f);
}

} // namespace

ExpressionCurve::ExpressionCurve() { setComponentID("expression-curve"); }

void ExpressionCurve::SetCurve(std::span<const float> newPoints, float newBase, float durationSeconds)
{
    // Zeroed first so that a shorter span leaves no points of the previous curve behind; a longer
    // one is cut at kPointCount.
    points.fill(0.0f);
    std::copy_n(newPoints.begin(), std::min(newPoints.size(), points.size()), points.begin());
    base = newBase;
    duration = durationSeconds;
    hasCurve = true;
}

void ExpressionCurve::ClearCurve()
{
    // The live state has to go too, because paint tests it before hasCurve when choosing the
    // title. The duration and the preview cursor stay, and the duration is still printed.
    hasCurve = false;
    live = false;
    liveCursor = -1.0f;
}

void ExpressionCurve::SetLive(bool isLive, float cursorFraction)
{
    live = isLive;
    liveCursor = cursorFraction;
}

void ExpressionCurve::SetPreviewCursor(float fraction) { previewCursor = fraction; }

void ExpressionCurve::SetReducedDetail(bool reduced) { reducedDetail = reduced; }

void ExpressionCurve::Scrub(const juce::MouseEvent& event, bool dragging)
{
    const float usable = std::max(0.0f, static_cast<float>(getWidth()) - 2.0f * kSideMargin);
    // Guards the division below in a very narrow component. Without a listener the cursor does not
    // move either.
    if (usable <= 1.0f || !onScrub)
        return;
    // At a width of 428 the usable part is 400, so x = 114 gives 0.25. Dragging past an edge stays
    // at 0 or 1.
    const float fraction = std::clamp((event.position.x - kSideMargin) / usable, 0.0f, 1.0f);
    // Set before the callback so that a listener reading PreviewCursor sees the new position;
    // repainting last includes what the listener changes.
    previewCursor = fraction;
    onScrub(fraction, dragging);
    repaint();
}

void ExpressionCurve::paint(juce::Graphics& g)
{
    const ThemePalette palette = CurrentThemePalette();
    const auto frame = getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(palette.background);
    g.fillRoundedRectangle(frame, 8.0f);
    g.setColour(palette.outline.withAlpha(0.7f));
    g.drawRoundedRectangle(frame.reduced(0.5f), 8.0f, 1.0f);

    // Leaves 26 px above for the title and 26 px below for the captions.
    const juce::Rectangle<float> plot(frame.getX() + kSideMargin, frame.getY() + 26.0f,
                                      std::max(0.0f, frame.getWidth() - 28.0f),
                                      std::max(0.0f, frame.getHeight() - 52.0f));
    const float left = plot.getX(), top = plot.getY(), width = plot.getWidth(), height = plot.getHeight();
    const float bottom = plot.getBottom();

    g.setColour(palette.outline.withAlpha(0.35f));
    for (int i = 0; i <= 4; ++i) {
        // Cut to whole pixels: 114.75 becomes 114.
        const float x = static_cast<float>(static_cast<int>(left + static_cast<float>(i) * width / 4.0f));
        g.drawLine(x, top, x, bottom, 1.0f);
    }

    if (hasCurve) {
        // Values grow upwards and screen y downwards, so 0 lies on the bottom edge and 1 on the
        // top.
        const float baseline = bottom - height * base;
        // `line` stays open for the stroke. `area` is closed along the base line, so its fill
        // covers the space between curve and base on either side.
        juce::Path line, area;
        area.startNewSubPath(left, baseline);
        for (int j = 0; j < kPointCount; ++j) {
            // 129 points have 128 gaps, so point 64 falls in the middle and point 128 on the right
            // edge.
            const float x = left + static_cast<float>(j) * width / static_cast<float>(kPointCount - 1);
            const float y = bottom - height * points[static_cast<std::size_t>(j)];
            if (j == 0)
                line.startNewSubPath(x, y);
            else
                line.lineTo(x, y);
            area.lineTo(x, y);
        }
        area.lineTo(left + width, baseline);
        area.closeSubPath();
        if (!reducedDetail) {
            g.setColour(palette.accent.withAlpha(0.12f));
            g.fillPath(area);
        }
        g.setColour(palette.mutedText.withAlpha(0.65f));
        g.drawLine(left, baseline, left + width, baseline, 1.0f);
        PaintCurveWithFill(g, line, plot, palette.text, reducedDetail ? 4.0f : 8.0f);
        if (previewCursor >= 0.0f)
            CursorLine(g, plot, previewCursor, AccentColour(2).withAlpha(0.95f));
        // Drawn after the preview cursor, so it stays visible where the two meet.
        if (live && liveCursor >= 0.0f)
            CursorLine(g, plot, liveCursor, palette.accent);
    }

    const int w = getWidth(), h = getHeight();
    g.setColour(palette.text);
    g.setFont(UiFont(11.0f, juce::Font::bold));
    const char* title = live       ? "DRAFT CURVE / LIVE cursor on applied shape"
                        : hasCurve ? "DRAFT CURVE / base line + preview result"
                                   : "DRAFT CURVE / enter a valid expression";
    g.drawText(title, juce::Rectangle<int>(14, 4, w - 28, 18), juce::Justification::centredLeft, true);
    g.setColour(palette.mutedText);
    g.setFont(UiFont(11.0f));
    g.drawText("0", juce::Rectangle<int>(14, h - 20, 40, 16), juce::Justification::centredLeft, false);
    // Ends 14 px from the right edge, as -96 + 82 = -14.
    g.drawText(juce::String(duration, 2) + " s", juce::Rectangle<int>(w - 96, h - 20, 82, 16),
               juce::Justification::centredRight, false);
    g.drawText("Drag to scrub preview", juce::Rectangle<int>(w / 2 - 70, h - 20, 140, 16),
               juce::Justification::centred, false);
}

} // namespace kestrune::desktop
