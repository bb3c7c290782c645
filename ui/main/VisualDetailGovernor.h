#pragma once

namespace kestrune::desktop {

// The automatic control of the playing surface's drawing detail: whether visuals are reduced,
// and the load and drawing-time history that decides it.
struct VisualDetailGovernor {
    int mode = 0; // 0 Auto, 1 Full, 2 Reduced
    bool reduced = false;
    bool reducedBySlowDrawing = false;
    double pressureSeconds = 0.0;
    double calmSeconds = 0.0;
    double drawMsAverage = 0.0;
    double secondsSinceDrawSample = 1.0;
};

} // namespace kestrune::desktop
