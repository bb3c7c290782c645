// Live modulation feedback over a component tree: the four properties, repaints only on change,
// invisible subtrees skipped, and the marker drawn from the properties.
#include "ui/common/ModulationFeedback.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

#include <array>

namespace kestrune::desktop {
namespace {

using testing::CountRepaints;

// Checks both ends of the modulation feedback: ApplyModulationFeedback walks a slider tree and
// leaves its results as slider properties, and DrawModulationMarker paints from such properties.
// Tree supplies the sliders, and kCutoff ties a slider to its entry among the source names and the
// snapshot's live values. Passes within a test build on each other, because a slider keeps the
// properties of the previous pass.
constexpr int kCutoff = 9;

struct Props {
    bool available, assigned, active;
    // A proportion of the slider's range, from 0 to 1, not a value in the slider's own units.
    double target;
};

// A property that was never set reads as false or 0, so this cannot tell "absent" from "written as
// false". Tests that need the difference ask contains() instead.
Props Read(juce::Slider& s)
{
    const auto& p = s.getProperties();
    return {p["modFeedbackAvailable"], p["modAssigned"], p["modActive"], p["modTarget"]};
}

std::unique_ptr<juce::Slider> ControlSlider(int id)
{
    auto s = std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // With this range a live value reads as a percentage: the starting value 25 is target 0.25,
    // and a live 50 is 0.5.
    s->setRange(0.0, 100.0);
    s->setValue(25.0, juce::dontSendNotification);
    // A negative id leaves the property out altogether, which makes the slider unbound.
    if (id >= 0)
        s->getProperties().set("kestruneControl", id);
    s->setBounds(0, 0, 100, 20);
    return s;
}

// Components do not own their children, so the members do. They are destroyed in reverse order,
// which removes each nested slider before the component that holds it.
struct Tree {
    juce::Component root;
    std::unique_ptr<juce::Slider> bound = ControlSlider(kCutoff);
    std::unique_ptr<juce::Slider> unbound = ControlSlider(-1);
    std::unique_ptr<juce::Slider> outOfRange = ControlSlider(226);
    std::unique_ptr<juce::Slider> insideOutOfRange = ControlSlider(kCutoff);
    juce::Component hidden;
    std::unique_ptr<juce::Slider> insideHidden = ControlSlider(kCutoff);

    Tree()
    {
        // A juce component starts out invisible, and no window shows this one.
        root.setVisible(true);
        root.addAndMakeVisible(*bound);
        root.addAndMakeVisible(*unbound);
        root.addAndMakeVisible(*outOfRange);
        outOfRange->addAndMakeVisible(*insideOutOfRange);
        root.addChildComponent(hidden); // not visible
        hidden.addAndMakeVisible(*insideHidden);
    }
};

std::array<juce::String, dsp::kControlCount> Sources()
{
    std::array<juce::String, dsp::kControlCount> sources;
    // The other entries stay empty strings, which count as no source assigned.
    sources[kCutoff] = "LFO 1";
    return sources;
}

TEST(ModulationFeedback, WritesTheFourPropertiesOnVisibleBoundSlidersOnly)
{
    Tree tree;
    const auto sources = Sources();
    ApplyModulationFeedback(tree.root, sources.data(), nullptr);

    const auto p = Read(*tree.bound);
    EXPECT_FALSE(p.available);
    EXPECT_TRUE(p.assigned);
    EXPECT_FALSE(p.active);
    EXPECT_DOUBLE_EQ(p.target, 0.25) << "without a snapshot the marker sits on the slider's own value";
    EXPECT_TRUE(Read(*tree.insideOutOfRange).assigned) << "children of an unbound slider are still visited";
    // Checks for the key itself, since Read would also give false for a slider that had been
    // visited and found unassigned.
    for (auto* untouched : {tree.unbound.get(), tree.outOfRange.get(), tree.insideHidden.get()})
        EXPECT_FALSE(untouched->getProperties().contains("modAssigned"));

    dsp::VisualSnapshot snapshot;
    snapshot.live_values[kCutoff] = 250.0f; // beyond the range: the marker stays at the end
    snapshot.has_voice = true;
    ApplyModulationFeedback(tree.root, sources.data(), &snapshot);
    const auto live = Read(*tree.bound);
    EXPECT_TRUE(live.available);
    EXPECT_TRUE(live.active);
    EXPECT_DOUBLE_EQ(live.target, 1.0);
    // The lower end clamps as well: -40 lies below the range and gives 0, not -0.4.
    snapshot.live_values[kCutoff] = -40.0f;
    ApplyModulationFeedback(tree.root, sources.data(), &snapshot);
    EXPECT_DOUBLE_EQ(Read(*tree.bound).target, 0.0);

    // With all names empty the same slider must lose its assigned flag, so a pass also has to
    // clear what an earlier one set.
    std::array<juce::String, dsp::kControlCount> nothing;
    snapshot.has_voice = false; // all notes stopped
    ApplyModulationFeedback(tree.root, nothing.data(), &snapshot);
    EXPECT_FALSE(Read(*tree.bound).assigned);
    EXPECT_FALSE(Read(*tree.bound).active);
}

TEST(ModulationFeedback, RepaintsASliderOnlyWhenItsFeedbackChanged)
{
    Tree tree;
    const auto sources = Sources();
    auto& repaints = CountRepaints(*tree.bound);
    auto& hiddenRepaints = CountRepaints(*tree.insideHidden);
    dsp::VisualSnapshot snapshot;
    snapshot.live_values[kCutoff] = 50.0f;

    // The steps run in order on one snapshot, so each count is relative to the state the step
    // before left behind.
    struct Step {
        const char* what;
        std::function<void()> change;
        int repaints;
    };
    const Step steps[] = {
        {"first feedback", [] {}, 1},
        {"the same again", [] {}, 0},
        {"target moves 0.0004", [&] { snapshot.live_values[kCutoff] = 50.04f; }, 0},
        {"target moves 0.001", [&] { snapshot.live_values[kCutoff] = 50.14f; }, 1},
        {"a voice sounds", [&] { snapshot.has_voice = true; }, 1},
        {"unchanged", [] {}, 0},
    };
    ApplyModulationFeedback(tree.root, sources.data(), &snapshot);
    // Drops the repaints of the pass that set the tree up, so that the next count covers one pass
    // only.
    repaints.Reset();
    ApplyModulationFeedback(tree.root, sources.data(), nullptr); // feedback becomes unavailable
    EXPECT_EQ(repaints.Count(), 1);
    for (const auto& step : steps) {
        repaints.Reset();
        step.change();
        ApplyModulationFeedback(tree.root, sources.data(), &snapshot);
        EXPECT_EQ(repaints.Count(), step.repaints) << step.what;
    }
    EXPECT_EQ(hiddenRepaints.Count(), 0);
}

TEST(DrawModulationMarker, DrawsFromThePropertiesAndNothingWhenUnassigned)
{
    // The marker runs from x = 10 to x = 110, so proportion 0.2 lies at x = 30 and target 0.8 at x
    // = 90. The probes below use these positions.
    const juce::Colour violet(0xFFB394FF);
    juce::Slider slider;
    const auto draw = [&](float proportion, bool compact) {
        return testing::PaintInto(120, 20, [&](juce::Graphics& g) {
            DrawModulationMarker(g, slider, {10, 10}, {110, 10}, proportion, compact);
        });
    };
    EXPECT_TRUE(testing::PaintedBounds(draw(0.5f, false)).isEmpty());

    auto& p = slider.getProperties();
    p.set("modAssigned", true);
    p.set("modFeedbackAvailable", true);
    p.set("modTarget", 0.8);
    const auto live = draw(0.2f, false);
    testing::SavePng(live, "modulation-marker");
    EXPECT_TRUE(testing::PixelNear(live, 60, 10, violet, 8)) << "the line from value to live target";
    EXPECT_TRUE(testing::PixelNear(live, 90, 10, juce::Colours::white.withAlpha(0.9f).overlaidWith(violet), 80));
    EXPECT_GT(live.getPixelAt(60, 7).getAlpha(), 0) << "the wide translucent line";
    EXPECT_EQ(draw(0.2f, true).getPixelAt(60, 7).getAlpha(), 0) << "a compact marker has no wide line";

    p.set("modFeedbackAvailable", false); // a ring on the value itself
    const auto ring = draw(0.2f, false);
    // The target is still set to 0.8, yet nothing may appear at x = 90 while feedback is
    // unavailable.
    EXPECT_EQ(ring.getPixelAt(90, 10).getAlpha(), 0);
    EXPECT_GT(ring.getPixelAt(30, 7).getAlpha(), 0);
    EXPECT_EQ(ring.getPixelAt(30, 10).getAlpha(), 0) << "hollow";
}

} // namespace
} // namespace kestrune::desktop
