#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <span>

namespace kestrune::desktop {

// The preview curve of a draft expression over its duration: a grid, the control's base line,
// the curve, a preview cursor the user drags and a live cursor that follows the engine. It shows
// what its window copies into it and computes nothing.
class ExpressionCurve : public juce::Component {
public:
    static constexpr int kPointCount = 129;

    ExpressionCurve();

    std::function<void(float fraction, bool dragging)> onScrub;

    // The preview's normalised points (129; missing ones are 0), base position and duration.
    void SetCurve(std::span<const float> points, float base, float durationSeconds);
    void ClearCurve(); // "enter a valid expression"
    void SetLive(bool isLive, float cursorFraction);
    void SetPreviewCursor(float fraction);
    void SetReducedDetail(bool reduced);

    bool HasCurve() const { return hasCurve; }
    bool IsLive() const { return live; }
    float PreviewCursor() const { return previewCursor; }
    float LiveCursor() const { return liveCursor; }
    float DurationSeconds() const { return duration; }

    // Moves the preview cursor to the pointer and reports it.
    void Scrub(const juce::MouseEvent& event, bool dragging);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override { Scrub(event, true); }
    void mouseDrag(const juce::MouseEvent& event) override { Scrub(event, true); }
    void mouseUp(const juce::MouseEvent& event) override { Scrub(event, false); }

private:
    std::array<float, kPointCount> points = {};
    float base = 0.0f;
    float liveCursor = -1.0f;
    float previewCursor = -1.0f;
    float duration = 2.0f;
    bool hasCurve = false;
    bool live = false;
    bool reducedDetail = false;
};

} // namespace kestrune::desktop
