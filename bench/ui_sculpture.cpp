// What the sculpture body's cache saves: a woven strand painted again unchanged against the same
// strand rendered afresh each time (skipCache), alternating in one run. Prints microseconds per
// paint and the ratio; an unchanged strand should cost about one image draw.
#include "ui/common/SculptureBody.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using namespace kestrune::desktop;

std::vector<juce::Point<float>> Strand(int n)
{
    std::vector<juce::Point<float>> top, points;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(n - 1);
        top.push_back({x, 0.35f + 0.1f * std::sin(9.0f * x)});
    }
    points = top;
    for (int i = n - 1; i >= 0; --i)
        points.push_back({top[static_cast<size_t>(i)].x, top[static_cast<size_t>(i)].y + 0.3f});
    return points;
}

double MicrosecondsPerPaint(juce::Graphics& g, const std::vector<juce::Point<float>>& strand,
                            SculptureRenderCache& cache, bool skipCache, int paints)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < paints; ++i)
        DrawSculptureBody(g, strand, {20, 40, 760, 120}, SurfaceTheme::Graphite, SculptureStyle::Woven, 0.6f, 0.4f,
                          cache, true, false, 1.0f, skipCache);
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / paints;
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image canvas(juce::Image::ARGB, 800, 200, true);
    juce::Graphics g(canvas);
    const auto strand = Strand(96);
    SculptureRenderCache cached, fresh;
    MicrosecondsPerPaint(g, strand, cached, false, 1); // the first paint fills the cache

    double cachedTotal = 0, freshTotal = 0;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        cachedTotal += MicrosecondsPerPaint(g, strand, cached, false, 40);
        freshTotal += MicrosecondsPerPaint(g, strand, fresh, true, 4);
    }
    std::printf("woven strand 760 x 120: cached %.1f us per paint, rendered %.1f us per paint, %.1fx\n",
                cachedTotal / kRounds, freshTotal / kRounds, freshTotal / cachedTotal);
    return 0;
}
