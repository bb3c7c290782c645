#pragma once

namespace kestrune::desktop {

// The automatic control of the playing surface's drawing detail: whether visuals are reduced,
// and the load and drawing-time history that decides it. Plain; the main timer feeds it.
struct VisualDetailGovernor {
    int mode = 0; // 0 Auto, 1 Full, 2 Reduced
    bool reduced = false;
    bool reducedBySlowDrawing = false;
    double pressureSeconds = 0.0;
    double calmSeconds = 0.0;
    double drawMsAverage = 0.0;
    double secondsSinceDrawSample = 1.0;

    // A new mode clears the history; Full and Reduced fix `reduced`.
    void SetMode(int newMode);
    // One tick: frame time in seconds, loads as fractions, drawing time in ms (0 = no sample).
    // True when `reduced` changed.
    bool Update(double dtSeconds, float averageLoad, float peakLoad, double drawMs);

private:
    void ClearHistory();
};

// The refresh interval of the drawn visuals in ms: twice as long while they are reduced.
constexpr double VisualRefreshIntervalMs(bool reduced) { return reduced ? 200.0 / 3.0 : 100.0 / 3.0; }

} // namespace kestrune::desktop
