// Rack, graph and bar knobs, linear sliders and the morph ribbon as the look-and-feel paints
// real sliders, probed on their pixels.
#include "PaintProbes.h"
#include "ui/common/KestruneLookAndFeel.h"
#include "ui/common/MorphPainters.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrune::desktop {
namespace {

using test::AnyNear;
using test::IsGreen;
using test::IsViolet;
using test::OnCircle;
using testing::PaintedBounds;
using testing::Snapshot;

// Paints real sliders through KestruneLookAndFeel and looks for colours at positions computed from
// the knob geometry. The Knob and Linear fixtures own a look-and-feel and a slider; properties or
// the component ID set on the slider choose the style and the modulation state. For round knobs, a
// proportion becomes an angle, OnCircle turns it into a point, and AnyNear searches a small disc
// there for green (value) or violet (modulation). Properties have to be set before the snapshot is
// taken, because painting reads them.
constexpr float kPi = 3.14159265f;
const juce::Colour kGreen(0xFF00FF00u);

// The look-and-feel is declared before the slider and so outlives it, and the destructor detaches
// it before either goes. With both flags false the slider is drawn as a bar instead of a round
// knob. The constructor gives square bounds, so bar tests set their own afterwards.
struct Knob {
    KestruneLookAndFeel lookAndFeel;
    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};

    Knob(int size, bool rack, bool graph = false, double minimum = 0.0)
    {
        slider.setLookAndFeel(&lookAndFeel);
        slider.setRange(minimum, 1.0);
        slider.getProperties().set("kestruneRackKnob", rack);
        slider.getProperties().set("kestruneGraphKnob", graph);
        slider.setColour(juce::Slider::rotarySliderFillColourId, kGreen);
        slider.setBounds(0, 0, size, size);
    }
    ~Knob() { slider.setLookAndFeel(nullptr); }

    // Sets the value without notifying listeners and returns a fresh image, so one knob can be
    // painted at several values in turn.
    juce::Image Paint(double value)
    {
        slider.setValue(value, juce::dontSendNotification);
        return Snapshot(slider);
    }
    // JUCE's default rotary angles: from 1.2 pi to 2.8 pi.
    static float Angle(float proportion) { return kPi * (1.2f + 1.6f * proportion); }
};

TEST(RackKnobBounds, HoldsTheRadiusRuleOfBothKnobSizes)
{
    struct Row {
        juce::Rectangle<float> area;
        bool graph;
        juce::Rectangle<float> expected;
    };
    // The rows fit a radius of half the smaller side less 7, at most 16.8, for rack knobs, and
    // less 1, at most 12, for graph knobs, with nothing below 4. A side of 22 gives 11 - 7 = 4 and
    // a box of 8, while 20 gives 3 and no box. For a graph knob 20 gives 9 and 9 gives 3.5, again
    // no box. The last two rows hit the limits, centred on (60, 25).
    const Row rows[] = {
        {{0, 0, 20, 20}, false, {}},
        {{0, 0, 22, 22}, false, {7, 7, 8, 8}},
        {{0, 0, 20, 20}, true, {1, 1, 18, 18}},
        {{0, 0, 9, 9}, true, {}},
        {{10, 0, 100, 50}, false, {60 - 16.8f, 25 - 16.8f, 33.6f, 33.6f}},
        {{10, 0, 100, 50}, true, {48, 13, 24, 24}},
    };
    for (const auto& row : rows) {
        const auto box = RackKnobBounds(row.area, row.graph);
        EXPECT_NEAR(box.getX(), row.expected.getX(), 1e-4f) << row.area.toString() << " graph " << row.graph;
        EXPECT_NEAR(box.getY(), row.expected.getY(), 1e-4f);
        EXPECT_NEAR(box.getWidth(), row.expected.getWidth(), 1e-4f);
        EXPECT_NEAR(box.getHeight(), row.expected.getHeight(), 1e-4f);
    }
}

TEST(RackKnob, ATwentyPixelRackKnobDrawsNothingWhileAGraphKnobDoes)
{
    // 21 is the largest whole size that stays empty: 10.5 - 7 = 3.5 is still under the smallest
    // radius of 4, which 22 reaches.
    EXPECT_TRUE(PaintedBounds(Knob(20, true).Paint(0.5)).isEmpty());
    EXPECT_TRUE(PaintedBounds(Knob(21, true).Paint(0.5)).isEmpty());
    EXPECT_FALSE(PaintedBounds(Knob(22, true).Paint(0.5)).isEmpty());
    EXPECT_FALSE(PaintedBounds(Knob(20, true, true).Paint(0.5)).isEmpty());
}

TEST(RackKnob, TheValueArcOfABipolarKnobStartsAtZero)
{
    // A 60 px rack knob: r = 16.8, arcs on radius 20.8 around (30, 30).
    const juce::Point<float> c(30, 30);
    // The 1.5 pixel search absorbs antialiasing and rounding of the point on the arc.
    const auto greenAt = [&](const juce::Image& image, float proportion) {
        return AnyNear(image, OnCircle(c, 20.8f, Knob::Angle(proportion)), 1.5f, IsGreen);
    };
    // The range is -1..1, so zero sits at proportion 0.5 and the value 0.5 at 0.75. The arc covers
    // 0.5..0.75, which holds the probe at 0.62 but not the one at 0.3.
    Knob bipolar(60, true, false, -1.0);
    EXPECT_FALSE(AnyNear(bipolar.Paint(0.0), c, 30, IsGreen)) << "at zero there is no value arc";
    const auto half = bipolar.Paint(0.5); // proportion 0.75
    EXPECT_TRUE(greenAt(half, 0.62f));
    EXPECT_FALSE(greenAt(half, 0.3f)) << "nothing between the start angle and zero";

    // With a range of 0..1 the same probe at 0.3 must be green, as the arc covers 0..0.75.
    Knob unipolar(60, true);
    const auto threeQuarters = unipolar.Paint(0.75);
    EXPECT_TRUE(greenAt(threeQuarters, 0.3f)) << "a unipolar arc runs from the start angle";
    EXPECT_FALSE(greenAt(threeQuarters, 0.9f));
}

TEST(RackKnob, ItsModulationMarkerFollowsTheLiveTargetWhenOneIsKnown)
{
    // Dot radius min(18, r + 4) = 18 on a 60 px knob.
    const juce::Point<float> c(30, 30);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        bool feedback;
        double target;
        float dotAt;       // proportion where the violet dot sits
        float arcThrough;  // a proportion on the violet arc, or -1 for none
        float clearAt;     // a proportion with no violet
    };
    // The value is 0.5 throughout. Without feedback, or with a NaN target, the dot stays on the
    // value and there is no arc, even though the first row has a target of 0.9. With a usable
    // target the dot moves there and the arc joins the two: 0.5..0.9 passes through 0.7. A target
    // of 4 is held to the end of the range, at proportion 1.
    const Row rows[] = {
        {"no feedback: a ring on the value", false, 0.9, 0.5f, -1.0f, 0.9f},
        {"feedback with a NaN target", true, nan, 0.5f, -1.0f, 0.9f},
        {"feedback with a target", true, 0.9, 0.9f, 0.7f, 0.2f},
        {"a target beyond the range", true, 4.0, 1.0f, 0.8f, 0.2f},
    };
    for (const auto& row : rows) {
        Knob knob(60, true);
        knob.slider.getProperties().set("modAssigned", true);
        knob.slider.getProperties().set("modFeedbackAvailable", row.feedback);
        knob.slider.getProperties().set("modTarget", row.target);
        const auto image = knob.Paint(0.5);
        EXPECT_TRUE(AnyNear(image, OnCircle(c, 18, Knob::Angle(row.dotAt)), 3.5f, IsViolet)) << row.what;
        if (row.arcThrough >= 0.0f) {
            EXPECT_TRUE(AnyNear(image, OnCircle(c, 20.8f, Knob::Angle(row.arcThrough)), 1.5f, IsViolet)) << row.what;
        }
        // Radius 19 with a reach of 3 covers 16..22, so this one probe rules out both a dot at 18
        // and an arc at 20.8.
        EXPECT_FALSE(AnyNear(image, OnCircle(c, 19, Knob::Angle(row.clearAt)), 3.0f, IsViolet)) << row.what;
    }
    // Feedback alone is not enough; without modAssigned there is no violet anywhere on the knob.
    Knob unassigned(60, true);
    unassigned.slider.getProperties().set("modFeedbackAvailable", true);
    EXPECT_FALSE(AnyNear(unassigned.Paint(0.5), c, 30, IsViolet));
}

TEST(BarKnob, DrawsATrackWithAThumbAndItsMarkerBelow)
{
    // 100 x 30: inset 12, the line at y = 13, the marker at y = 23.
    Knob bar(0, false);
    bar.slider.setBounds(0, 0, 100, 30);
    bar.slider.getProperties().set("modAssigned", true);
    const auto image = bar.Paint(0.5);
    EXPECT_TRUE(AnyNear(image, {50, 8}, 1.0f, [](juce::Colour c) { return c.getBrightness() > 0.85f; })) << "thumb";
    // The track runs from 12 to 88 with its thumb at 50 for the value 0.5, so x = 30 lies in the
    // filled part and x = 70 beyond it.
    EXPECT_TRUE(AnyNear(image, {30, 13}, 1.0f, IsGreen)) << "value";
    EXPECT_FALSE(AnyNear(image, {70, 13}, 1.0f, IsGreen));
    EXPECT_TRUE(AnyNear(image, {50, 23}, 3.5f, IsViolet)) << "marker";
    bar.slider.setBounds(0, 0, 15, 30);
    EXPECT_TRUE(PaintedBounds(bar.Paint(0.5)).isEmpty()) << "narrower than 16";
}

// Keeps the same order of ownership and detaching as Knob, for straight sliders.
struct Linear {
    KestruneLookAndFeel lookAndFeel;
    juce::Slider slider;

    Linear(juce::Slider::SliderStyle style, int width, int height, double minimum = 0.0)
        : slider(style, juce::Slider::NoTextBox)
    {
        slider.setLookAndFeel(&lookAndFeel);
        slider.setRange(minimum, 1.0);
        slider.setColour(juce::Slider::trackColourId, kGreen);
        slider.setBounds(0, 0, width, height);
    }
    ~Linear() { slider.setLookAndFeel(nullptr); }

    // Takes a value in the slider's range, not a proportion, and asks the slider for its pixel, so
    // probes follow the track inset the look-and-feel asks for. It needs the range and bounds set
    // by the constructor.
    float X(double value) { return static_cast<float>(slider.getPositionOfValue(value)); }
};

TEST(LinearSlider, ItsValueBarStartsAtItsOrigin)
{
    // 200 x 20 horizontal: the axis at y = 10.
    struct Row {
        const char* what;
        double minimum;
        bool relativeMacro;
        double value;
        double greenAt, clearAt;
        std::optional<double> origin; // where the origin tick stands
    };
    // Each bar runs between its origin and the value. A relative macro starts at the middle, so
    // 0.25 fills 0.25..0.5, holding 0.4 but not 0.1, and 0.75 fills 0.5..0.75. The bipolar row
    // fills -0.5..0, while the plain one starts at the minimum and shows no tick.
    const Row rows[] = {
        {"plain", 0.0, false, 0.25, 0.1, 0.6, std::nullopt},
        {"relative macro below the middle", 0.0, true, 0.25, 0.4, 0.1, 0.5},
        {"relative macro above the middle", 0.0, true, 0.75, 0.6, 0.4, 0.5},
        {"bipolar", -1.0, false, -0.5, -0.25, 0.25, 0.0},
    };
    for (const auto& row : rows) {
        Linear s(juce::Slider::LinearHorizontal, 200, 20, row.minimum);
        s.slider.getProperties().set("relativeMacro", row.relativeMacro);
        s.slider.setValue(row.value, juce::dontSendNotification);
        const auto image = Snapshot(s.slider);
        EXPECT_TRUE(AnyNear(image, {s.X(row.greenAt), 10}, 1.0f, IsGreen)) << row.what;
        EXPECT_FALSE(AnyNear(image, {s.X(row.clearAt), 10}, 1.0f, IsGreen)) << row.what;
        // Accepts a translucent light pixel, since the tick need not be opaque. The plain row has
        // no origin and is probed at 0.6 instead, where no tick may be found.
        const auto tick = [](juce::Colour c) { return c.getAlpha() > 60 && c.getBrightness() > 0.8f; };
        // The tick reaches 4 off the axis, where neither track nor bar lies.
        EXPECT_EQ(row.origin.has_value(), AnyNear(image, {s.X(row.origin.value_or(0.6)), 13.5f}, 0.8f, tick)) << row.what;
    }
}

TEST(MorphRibbon, AHorizontalMorphSliderIsARibbonAndAVerticalOneIsNot)
{
    struct Row {
        juce::Slider::SliderStyle style;
        bool property;
        const char* id;
        bool ribbon;
    };
    // Either the property or the component ID marks a morph slider, but only a horizontal one is
    // painted as a ribbon. The last row has neither mark and keeps the ordinary look.
    const Row rows[] = {
        {juce::Slider::LinearHorizontal, true, "", true},
        {juce::Slider::LinearHorizontal, false, "morph-ribbon", true},
        {juce::Slider::LinearVertical, true, "", false},
        {juce::Slider::LinearHorizontal, false, "", false},
    };
    for (const auto& row : rows) {
        const bool horizontal = row.style == juce::Slider::LinearHorizontal;
        Linear s(row.style, horizontal ? 300 : 44, horizontal ? 44 : 300);
        s.slider.getProperties().set("kestruneMorph", row.property);
        s.slider.setComponentID(row.id);
        s.slider.setValue(0.5, juce::dontSendNotification);
        // The thumb radius follows the mark alone, so the vertical slider also gets 20 although no
        // ribbon is drawn for it.
        const bool morph = row.property || juce::String(row.id) == "morph-ribbon";
        EXPECT_EQ(s.lookAndFeel.getSliderThumbRadius(s.slider), morph ? 20 : 12) << row.id;
        const auto image = Snapshot(s.slider);
        // The ribbon's body runs 8 past the track at both ends, 8 above and below the middle.
        const int probeX = horizontal ? 14 : 22 - 9, probeY = horizontal ? 22 - 6 : 14;
        // A thumb radius of 20 starts the horizontal track at x = 20 and the ribbon's body at 12,
        // so x = 14 is inside it. The probe is 6 off the axis, which a plain slider's thin track
        // does not reach.
        EXPECT_EQ(image.getPixelAt(probeX, probeY).getAlpha() > 200, row.ribbon) << row.id;
        if (row.ribbon) {
            EXPECT_TRUE(AnyNear(image, {150, 22}, 1.5f, [](juce::Colour c) { return c.getBrightness() > 0.9f; }))
                << "the orb's white diamond at the thumb";
        }
    }
}

TEST(MorphRibbon, DrawsNothingBelowTwelvePixels)
{
    const auto draw = [](juce::Rectangle<float> area) {
        return testing::PaintInto(120, 60, [&](juce::Graphics& g) {
            DrawMorphRibbon(g, area, 60, false, false, true, false);
        });
    };
    // Height and width are tested separately: 11.9 in either one stops the drawing, while a height
    // of 12 is enough.
    EXPECT_TRUE(PaintedBounds(draw({20, 20, 80, 11.9f})).isEmpty());
    EXPECT_TRUE(PaintedBounds(draw({20, 20, 11.9f, 20})).isEmpty());
    EXPECT_FALSE(PaintedBounds(draw({20, 20, 80, 12})).isEmpty());
}

TEST(KnobPainting, ArtefactsOfBothKnobStylesAndTheRibbon)
{
    // Nothing is asserted here; the sheet is saved as a picture for looking at the styles side by
    // side.
    juce::Image sheet(juce::Image::ARGB, 480, 170, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xFF0C1114u));
    // Takes the snapshot and copies it onto the sheet at once, so a knob can go out of scope at
    // the end of its loop pass.
    const auto place = [&](juce::Component& c, int x, int y) { g.drawImageAt(Snapshot(c), x, y); };

    struct Style {
        bool rack, graph, modulated, live;
    };
    const Style styles[] = {{true, false, false, false}, {true, false, true, false}, {true, false, true, true},
                            {true, true, false, false},  {true, true, true, true},   {false, false, true, false}};
    // Five round knobs advance 75 each and the bar 95, which ends at 470 and fits the sheet's
    // width of 480.
    int x = 0;
    for (const auto& style : styles) {
        Knob knob(style.rack ? 70 : 0, style.rack, style.graph, -1.0);
        if (!style.rack)
            knob.slider.setBounds(0, 0, 90, 40);
        knob.slider.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xFFEEF2F4u));
        knob.slider.getProperties().set("modAssigned", style.modulated);
        knob.slider.getProperties().set("modFeedbackAvailable", style.live);
        // Set for every style, but it only shows where feedback is available and modulation is
        // assigned; the other styles keep their marker on the value or have none.
        knob.slider.getProperties().set("modTarget", 0.85);
        knob.slider.setValue(0.3, juce::dontSendNotification);
        place(knob.slider, x, 10);
        x += style.rack ? 75 : 95;
    }
    Linear ribbon(juce::Slider::LinearHorizontal, 460, 44);
    ribbon.slider.setComponentID("morph-ribbon");
    ribbon.slider.setValue(0.35, juce::dontSendNotification);
    place(ribbon.slider, 10, 110);
    testing::SavePng(sheet, "knob-styles");
}

} // namespace
} // namespace kestrune::desktop
