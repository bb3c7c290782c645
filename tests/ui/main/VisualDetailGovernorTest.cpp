// The visual-detail governor: when load and drawing time reduce the visuals and when calm
// restores them, fed tick by tick as the main timer feeds it.
#include "ui/main/VisualDetailGovernor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kestrune::desktop {
namespace {

// One stretch of ticks with the same inputs.
struct Stretch {
    double seconds;
    double dt;
    float average;
    float peak;
    double drawMs;
};

struct GovernorCase {
    const char* name;
    bool startReduced;
    bool startBySlowDrawing;
    std::vector<Stretch> stretches;
    bool reducedAfter;
};

constexpr double kTick = 0.03;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const GovernorCase kCases[] = {
    {"high average load for 1.5 s reduces", false, false, {{1.53, kTick, 0.8f, 0.8f, 0}}, true},
    {"high average load for 1.4 s does not", false, false, {{1.4, kTick, 0.8f, 0.8f, 0}}, false},
    {"a peak of 0.95 alone reduces", false, false, {{1.53, kTick, 0.1f, 0.95f, 0}}, true},
    {"slow drawing reduces", false, false, {{1.53, kTick, 0.1f, 0.1f, 14.0}}, true},
    {"pressure drains twice as fast as it builds", false, false,
     {{1.2, kTick, 0.8f, 0.8f, 0}, {0.3, kTick, 0.5f, 0.5f, 0}, {0.6, kTick, 0.8f, 0.8f, 0}}, false},
    {"a stall above 1 s clears the pressure", false, false,
     {{1.2, kTick, 0.8f, 0.8f, 0}, {1.5, 1.5, 0.8f, 0.8f, 0}, {0.6, kTick, 0.8f, 0.8f, 0}}, false},
    {"30 s of calm restores", true, false, {{30.03, kTick, 0.2f, 0.3f, 0}}, false},
    {"29.9 s of calm does not", true, false, {{29.9, kTick, 0.2f, 0.3f, 0}}, true},
    {"middling load never restores", true, false, {{40.0, kTick, 0.5f, 0.5f, 0}}, true},
    {"a peak of 0.65 is not calm", true, false, {{40.0, kTick, 0.2f, 0.65f, 0}}, true},
    {"one busy tick restarts the calm", true, false,
     {{20.0, kTick, 0.2f, 0.3f, 0}, {kTick, kTick, 0.5f, 0.5f, 0}, {20.0, kTick, 0.2f, 0.3f, 0}}, true},
    {"reduced by slow drawing needs fast drawing too", true, true, {{40.0, kTick, 0.2f, 0.3f, 0}}, true},
    {"reduced by slow drawing restores with fast drawing", true, true, {{30.1, kTick, 0.2f, 0.3f, 5.0}}, false},
    {"drawing at 9 ms is not fast", true, true, {{40.0, kTick, 0.2f, 0.3f, 9.0}}, true},
    {"a stall keeps the reduction", true, false, {{5.0, 2.0, 0.2f, 0.3f, 0}}, true},
    {"frame times that are not numbers change nothing", false, false, {{3.0, kNaN, 0.9f, 0.9f, 0}}, false},
    {"frame times of zero change nothing", false, false, {{3.0, 0.0, 0.9f, 0.9f, 0}}, false},
    {"long ticks count 0.25 s each", false, false, {{2.0, 0.5, 0.8f, 0.8f, 0}}, false},
};

TEST(VisualDetailGovernor, ReducesUnderPressureAndRestoresAfterCalm)
{
    for (const GovernorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        VisualDetailGovernor governor;
        governor.reduced = c.startReduced;
        governor.reducedBySlowDrawing = c.startBySlowDrawing;
        for (const Stretch& s : c.stretches) {
            const double dt = s.dt;
            const double length = dt > 0.0 ? s.seconds : kTick;
            const int ticks = dt > 0.0 ? static_cast<int>(length / dt + 0.5) : 100;
            for (int i = 0; i < ticks; ++i)
                governor.Update(dt, s.average, s.peak, s.drawMs);
        }
        EXPECT_EQ(governor.reduced, c.reducedAfter);
    }
}

TEST(VisualDetailGovernor, ReportsEachChangeOnceAndClearsItsHistory)
{
    VisualDetailGovernor governor;
    int tick = 0;
    while (tick < 100 && !governor.Update(kTick, 0.9f, 0.9f, 14.0))
        ++tick;
    EXPECT_NEAR(tick + 1, 50, 1) << "the change comes on the tick that reaches 1.5 s";
    EXPECT_TRUE(governor.reduced);
    EXPECT_TRUE(governor.reducedBySlowDrawing) << "drawing was slow when it reduced";
    EXPECT_EQ(governor.pressureSeconds, 0.0);
    EXPECT_EQ(governor.drawMsAverage, 0.0);
    EXPECT_EQ(governor.secondsSinceDrawSample, 1.0);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(governor.Update(kTick, 0.9f, 0.9f, 14.0));
}

TEST(VisualDetailGovernor, FixedModesHoldAndAModeChangeClearsHistory)
{
    struct Row {
        int mode;
        bool reduced;
    };
    for (const Row row : {Row{1, false}, Row{2, true}}) {
        SCOPED_TRACE(row.mode);
        VisualDetailGovernor governor;
        governor.pressureSeconds = 1.4;
        governor.SetMode(row.mode);
        EXPECT_EQ(governor.reduced, row.reduced);
        EXPECT_EQ(governor.pressureSeconds, 0.0);
        EXPECT_EQ(governor.secondsSinceDrawSample, 1.0);
        for (int i = 0; i < 2000; ++i)
            EXPECT_FALSE(governor.Update(kTick, row.reduced ? 0.0f : 1.0f, row.reduced ? 0.0f : 1.0f, 0));
        EXPECT_EQ(governor.reduced, row.reduced);
    }

    VisualDetailGovernor same;
    same.pressureSeconds = 1.0;
    same.SetMode(0);
    EXPECT_EQ(same.pressureSeconds, 1.0) << "the same mode keeps the history";
}

TEST(VisualDetailGovernor, RefreshIntervalDoublesWhileReduced)
{
    EXPECT_DOUBLE_EQ(VisualRefreshIntervalMs(false), 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(VisualRefreshIntervalMs(true), 200.0 / 3.0);
}

} // namespace
} // namespace kestrune::desktop
