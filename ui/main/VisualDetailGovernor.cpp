#include "ui/main/VisualDetailGovernor.h"

#include <algorithm>
#include <cmath>

namespace kestrune::desktop {
namespace {

constexpr double kLongestStepSeconds = 0.25; // one stalled tick counts no more than this
constexpr double kStallSeconds = 1.0;        // a longer gap: the window was hidden or stalled
constexpr double kReduceAfterSeconds = 1.5;
constexpr double kRestoreAfterSeconds = 30.0;
constexpr double kFreshDrawSampleSeconds = 0.5;
constexpr double kSlowDrawMs = 12.0;
constexpr double kFastDrawMs = 9.0;

} // namespace

void VisualDetailGovernor::ClearHistory()
{
    pressureSeconds = 0.0;
    calmSeconds = 0.0;
    drawMsAverage = 0.0;
    secondsSinceDrawSample = 1.0;
}

void VisualDetailGovernor::SetMode(int newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    reduced = newMode == 2;
    reducedBySlowDrawing = false;
    ClearHistory();
}

bool VisualDetailGovernor::Update(double dtSeconds, float averageLoad, float peakLoad, double drawMs)
{
    if (mode != 0 || !std::isfinite(dtSeconds) || dtSeconds <= 0.0)
        return false;
    if (dtSeconds > kStallSeconds) {
        ClearHistory();
        return false;
    }
    const double step = std::min(dtSeconds, kLongestStepSeconds);
    secondsSinceDrawSample += step;
    if (std::isfinite(drawMs) && drawMs > 0.0) {
        drawMsAverage = drawMsAverage == 0.0 ? drawMs : 0.8 * drawMsAverage + 0.2 * drawMs;
        secondsSinceDrawSample = 0.0;
    }
    const bool slowDrawing = secondsSinceDrawSample < kFreshDrawSampleSeconds && drawMsAverage >= kSlowDrawMs;

    if (averageLoad >= 0.75f || peakLoad >= 0.95f || (!reduced && slowDrawing))
        pressureSeconds += step;
    else
        pressureSeconds = std::max(pressureSeconds - 2.0 * step, 0.0);

    if (!reduced && pressureSeconds >= kReduceAfterSeconds) {
        reduced = true;
        reducedBySlowDrawing = slowDrawing;
        ClearHistory();
        return true;
    }

    const bool fastDrawing = drawMsAverage > 0.0 && drawMsAverage < kFastDrawMs;
    const bool calm = averageLoad < 0.4f && peakLoad < 0.65f && (!reducedBySlowDrawing || fastDrawing);
    calmSeconds = reduced && calm ? calmSeconds + step : 0.0;
    if (reduced && calmSeconds >= kRestoreAfterSeconds) {
        reduced = false;
        reducedBySlowDrawing = false;
        ClearHistory();
        return true;
    }
    return false;
}

} // namespace kestrune::desktop
