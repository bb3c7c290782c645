// Randomize and mutate (each result is endpoint B, the sound before it endpoint A and a new
// variation), the A/B morph slider and its buttons, the sound-field gesture and storing endpoints.
#include "ui/main/MainComponent.h"

#include "model/VariationSummary.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/main/VariationCommands.h"

#include <memory>

namespace kestrune::desktop {
namespace {

const char* const kMorphTooltip =
    "A/B morph. A and B are complete snapshots; the rail ends and buttons recall the same sounds. Graph browsing "
    "keeps this pair. Edits at A or B update that endpoint. To keep edits to a blend, right-click and store it in A "
    "or B. Right-click also saves the pair or spawns this exact blend as a new sound. Different sources and "
    "assignments switch at the midpoint.";

juce::String Word(const dsp::Patch& sound) { return ArchitectureWord(static_cast<std::uint8_t>(sound.architecture)); }

} // namespace

// Wires each button, menu and workspace callback to a method of this window. The handlers capture
// this, so they are valid only while the window exists.
void MainComponent::ConfigureVariationCommands()
{
    randomButton.onClick = [this] {
        RandomizeCurrentSound();
        ReclaimKeyboardFocus();
    };
    mutateButton.onClick = [this] {
        MutateCurrentSound();
        ReclaimKeyboardFocus();
    };
    // The workspace receives copies of the two handlers, so these lines must follow the
    // assignments above. Replacing randomButton.onClick later would not change what the workspace
    // calls.
    workspace.onRandomize = randomButton.onClick;
    workspace.onMutate = mutateButton.onClick;
    workspace.onRecallVariation = [this](std::uint64_t node) { RecallVariation(node); };
    workspace.onVariationMenu = [this](std::uint64_t node, juce::Component* target) { ShowDesignVariationMenu(node, target); };
    workspace.onMorphMenu = [this](dsp::ControlId id, juce::Component* target) { ShowMorphMenu(target, id); };
    workspace.onLabelVariation = [this](std::uint64_t node, const std::string& text, bool asLabel) {
        LabelVariation(node, text, asLabel);
    };
    soundField.onGesture = [this](dsp::PerceptualForce force, float amount) { HandleFieldGesture(force, amount); };
    audioButton.onClick = [this] { ShowAudioOptions(); };

    morphActionsButton.onClick = [this] { ShowMorphMenu(nullptr, dsp::kNoControl); };
    for (auto* button : {&morphAButton, &morphBButton}) {
        const double end = button == &morphAButton ? 0.0 : 1.0;
        button->onClick = [this, end] {
            BeginEdit("Morph A/B");
            // The slider is moved silently and MorphFromSlider is called directly. A slider that
            // already stands at this end would report no change, and the click has to recall the
            // endpoint in that case too, for example at 1.0 during a preview.
            morphSlider.setValue(end, juce::dontSendNotification);
            MorphFromSlider();
            ReclaimKeyboardFocus();
        };
        button->onRightClick = [this, button] { ShowMorphMenu(button, dsp::kNoControl); };
    }
    morphSlider.onRightClick = [this](const juce::MouseEvent&) { ShowMorphMenu(&morphSlider, dsp::kNoControl); };
    // The text depends on the preview state as well as on the value, so it can go stale while the
    // slider stands still. UpdateMorphTooltip calls updateText for that reason.
    morphSlider.textFromValueFunction = [this](double x) { return MorphPositionText(x, session.IsMorphPreview()); };
    morphSlider.onValueChange = [this] {
        if (!updatingControls)
            MorphFromSlider();
    };
    // The edit is opened before the first value of the drag arrives. During a preview the current
    // position is applied at once, because pressing the thumb without moving it gives no value
    // change.
    morphSlider.onDragStart = [this] {
        BeginEdit("Morph A/B");
        if (session.IsMorphPreview())
            MorphFromSlider();
    };
    UpdateMorphTooltip();
}

// Opens the edit before anything changes, computes the result from a copy of the sound, hands both
// to TakeVariationResult, and commits only after the result has been pushed and shown.
void MainComponent::RandomizeCurrentSound()
{
    BeginEdit("Randomize");
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    const auto before = std::make_unique<dsp::Patch>(patch);
    // Advancing the seed gives each run a different one, even when the button is pressed again on
    // the same sound.
    ++randomSeed;
    const auto result = std::make_unique<dsp::Patch>(RandomizedSound(*before, randomSeed, classicView));
    TakeVariationResult(*before, *result, "RANDOM / " + Word(*result));
    ShowVariationResult(false);
    CommitEdit();
}

// Takes the same path as RandomizeCurrentSound with the same seed counter, but derives the result
// with MutatedSound and passes true on to the board's change marks.
void MainComponent::MutateCurrentSound()
{
    BeginEdit("Mutate");
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    const auto before = std::make_unique<dsp::Patch>(patch);
    ++randomSeed;
    const auto result = std::make_unique<dsp::Patch>(MutatedSound(*before, randomSeed));
    TakeVariationResult(*before, *result, "MUTATION");
    ShowVariationResult(true);
    CommitEdit();
}

// Makes before endpoint A and result endpoint B, then brings the window in line: patch equals B,
// so the slider must stand at 1.0. Callers pass copies, because patch is overwritten here while
// both references are still in use.
void MainComponent::TakeVariationResult(const dsp::Patch& before, const dsp::Patch& result, const juce::String& name)
{
    session.SetEndpoints(before, result);
    session.StoreEndpoint(result, true);
    patch = result;
    soundName = name;
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    {
        // While the flag is set, onValueChange does not run MorphFromSlider, which would rename
        // the new sound to "MORPH". The inner block ends the flag before the sound is pushed.
        const EditSession::FlagScope moving(updatingControls);
        morphSlider.setValue(1.0, juce::dontSendNotification);
    }
    PushSoundToSession(true);
}

// Compares the session's endpoint A with patch, so it must run after TakeVariationResult has set
// both. Before that, A would still be the older pair's sound.
void MainComponent::ShowVariationResult(bool keep)
{
    const dsp::Patch& before = session.Current().patchA;
    const auto summary = std::make_unique<dsp::VariationSummary>(dsp::SummarizeVariation(before, patch));
    detailsShown = false;
    routingShown = false;
    if (learnMode)
        SetLearnMode(false);
    layoutEditor.ShowModMatrix(false);
    PerformanceBoard& board = workspace.Board();
    board.ShowVariationChanges(before, patch, keep);
    if (!workspace.designView) {
        workspace.Navigation().OpenControls(true);
        workspace.resized();
    }
    resized();

    std::vector<juce::Component*> changed;
    // A changed control may have no component on the board. Those are skipped here but still count
    // in the status text, which uses the size of changedControls.
    for (const dsp::ControlId id : summary->changedControls)
        if (juce::Component* component = board.FindControl(id))
            changed.push_back(component);
    layoutEditor.RestoreElements(changed);
    layoutEditor.SelectInArea({}, false);
    ShowStatus(VariationResultText(summary->changedControls.size(), !(performView || classicView)), 120);
}

// The session computes the blend for the slider's position and returns it as the new patch.
// BeginEdit is left to the button and drag handlers that lead here.
void MainComponent::MorphFromSlider()
{
    MarkEdited("Morph A/B");
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    patch = session.SetMorphPosition(static_cast<float>(morphSlider.getValue()));
    soundName = "MORPH";
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    PushSoundToSession(false);
    UpdateMorphTooltip();
}

// Changes patch in place, outside the session, and then pushes it. The name is built after the
// gesture, so it shows the architecture the gesture left.
void MainComponent::HandleFieldGesture(dsp::PerceptualForce force, float amount)
{
    dsp::ApplyFieldGesture(patch, force, amount);
    soundName = "FIELD / " + Word(patch);
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    soundMenu.setSelectedId(0, juce::dontSendNotification);
    PushSoundToSession(true);
    ReclaimKeyboardFocus();
}

void MainComponent::UpdateMorphTooltip()
{
    const bool preview = session.IsMorphPreview();
    const double x = morphSlider.getValue();
    // The exact comparison is intended: the buttons set precisely 0.0 and 1.0. At 0.999 neither
    // button is lit, and during a preview neither is lit at either end.
    morphAButton.setToggleState(!preview && x == 0.0, juce::dontSendNotification);
    morphBButton.setToggleState(!preview && x == 1.0, juce::dontSendNotification);
    morphSlider.getProperties().set("kestruneMorphPreview", preview);
    morphSlider.setTooltip(kMorphTooltip);
    morphSlider.updateText(); // the text reads "VARIATION / A-B READY" while previewing
    // Setting a component property does not repaint by itself, so a change of the preview flag
    // alone needs this call.
    morphSlider.repaint();
}

// Works in the opposite direction to MorphFromSlider: the position is found from patch. The slider
// moves silently so that the sound is not blended again.
void MainComponent::SyncMorphSlider()
{
    morphSlider.setValue(session.LocateOnMorphAxis(patch), juce::dontSendNotification);
    UpdateMorphTooltip();
}

void MainComponent::StoreMorphEndpoint(const dsp::Patch& sound, bool toB, const juce::String& name)
{
    BeginEdit(name + (toB ? " as B" : " as A"));
    session.StoreEndpoint(sound, toB);
    // The sound and the position are read back from the session, which decides after storing what
    // is current. The sound passed in need not become the one heard.
    patch = session.Current().patch;
    morphSlider.setValue(session.Current().morphPosition, juce::dontSendNotification);
    UpdateMorphTooltip();
    if (!PushSoundToSession(false)) {
        // The plug-in's host kept its own session: no step is left waiting under this name.
        session.ClearPendingLabel();
        return;
    }
    CommitEdit();
    ShowStatus(name + (toB ? " / STORED IN B" : " / STORED IN A"), 90);
    ReclaimKeyboardFocus();
}

void MainComponent::StoreCurrentEndpoint(bool toB)
{
    BeginEdit(toB ? "Store B" : "Store A");
    session.StoreEndpoint(patch, toB);
    // The current sound now equals the stored endpoint, so the slider moves to that end, 1.0 for B
    // and 0.0 for A, without a new blend being computed.
    morphSlider.setValue(toB ? 1.0 : 0.0, juce::dontSendNotification);
    UpdateMorphTooltip();
    SyncToHost(); // the sound is unchanged; only the new endpoint goes to the plug-in's host
    MarkEdited("Sound edit");
    CommitEdit();
    ShowStatus(toB ? "CURRENT SOUND STORED IN B" : "CURRENT SOUND STORED IN A", 90);
}

} // namespace kestrune::desktop
