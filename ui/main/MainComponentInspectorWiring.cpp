// The inspector's own controls: the page selector and tabs, the filter-type chooser, the release
// stages and the quick toggles of the shape pages.
#include "ui/main/MainComponent.h"

#include "model/FilterType.h"
#include "ui/editors/FilterModeName.h"
#include "ui/main/ControlSlotRules.h"

namespace kestrune::desktop {
namespace {

// Connects the inspector's buttons and menus to the sound and to the page shown. Callbacks that
// edit the sound write a field of `patch` and hand it on with PushSoundToSession(); those that
// choose a page end in SetInspectorSurface(). The filter chooser and the send toggles serve
// whichever source is inspected, so they look up the slot when the user acts, not when they are
// wired. The Show and Mark methods go the other way, from `patch` to the controls, and do so
// without notification.
constexpr int kArchitectureRadioGroup = 31337;
constexpr int kShownSourceSlots[] = {0, 1, 2, 4}; // slot 3 is retired and never shown
// The pages of the "MIX", "ENV", "VOICE", "SPACE" and "MOTION" tabs.
constexpr dsp::ControlSurface kFixedTabPages[] = {11, 16, 17, 18, 19};

// The two pages that show the shared filter bus instead of a source's filter.
bool ShowsFilterBus(dsp::ControlSurface surface) { return surface == 0 || surface == 9; }

} // namespace

int MainComponent::InspectedSourceSlot() const { return InspectedSourceSlotFor(inspectorSurface); }

// Changes only what is displayed: the name is rebuilt from the architecture, and id 0 leaves the
// sound menu with nothing selected. Sending a notification here would make the menu act as if the
// user had picked a sound.
void MainComponent::MarkSoundCustom()
{
    soundName = "CUSTOM / " + ArchitectureWord(static_cast<std::uint8_t>(patch.architecture));
    soundNameLabel.setText(soundName, juce::dontSendNotification);
    soundMenu.setSelectedId(0, juce::dontSendNotification);
}

void MainComponent::ShowFilterType()
{
    const auto& layer = patch.mix.engine[static_cast<std::size_t>(InspectedSourceSlot())];
    const int item = ShowsFilterBus(inspectorSurface) ? FilterTypeItem(patch.filter.model, patch.filter.mode)
                                                      : FilterTypeItem(layer.filter_model, layer.filter_mode);
    // Without notification, since onChange would otherwise write the type back and mark an
    // untouched sound as custom.
    filterTypeBox.setSelectedId(item, juce::dontSendNotification);
}

void MainComponent::ConfigureFilterTypeBox()
{
    AddOwn(filterTypeBox);
    // Item ids are the type plus one, because a ComboBox uses id 0 for "nothing selected": type 0
    // gets id 1.
    for (int type = 0; type <= dsp::kFilterTypeLadder; ++type)
        filterTypeBox.addItem(FilterModeName(type), type + 1);
    filterTypeBox.onChange = [this] {
        // Undoes the offset of the item ids. With nothing selected, id 0 gives -1, which the limit
        // raises to type 0.
        const int type = juce::jlimit(0, dsp::kFilterTypeLadder, filterTypeBox.getSelectedId() - 1);
        dsp::SetFilterType(patch, InspectedSourceSlot(), type, ShowsFilterBus(inspectorSurface));
        MarkSoundCustom();
        PushSoundToSession(true);
        ReclaimKeyboardFocus();
    };
}

void MainComponent::ConfigureInspectorButtons()
{
    for (const int a : {0, 1, 2, 4}) {
        auto& button = architectureButtons[a];
        AddOwn(button);
        // A shared group id makes the buttons exclusive: turning one on turns the others off.
        button.setRadioGroupId(kArchitectureRadioGroup);
        button.setClickingTogglesState(true);
    }
    for (const int slot : kShownSourceSlots) {
        auto& button = sourceButtons[slot];
        AddOwn(button);
        button.setClickingTogglesState(true);
        button.onClick = [this, slot] {
            // The button has already toggled when onClick runs, so its state is the new value and
            // must not be inverted here.
            patch.mix.engine[static_cast<std::size_t>(slot)].enabled = sourceButtons[slot].getToggleState();
            PushSoundToSession(true);
            ReclaimKeyboardFocus();
        };
    }
    using EffectFlag = bool dsp::EffectsParams::*;
    // The order must match effectButtons: button 3 writes delay_enabled. Being static, the table
    // still exists when the click handlers use it after this method has returned.
    static constexpr EffectFlag kEffects[] = {&dsp::EffectsParams::saturation_enabled, &dsp::EffectsParams::tone_enabled,
                                              &dsp::EffectsParams::chorus_enabled, &dsp::EffectsParams::delay_enabled,
                                              &dsp::EffectsParams::reverb_enabled};
    for (int i = 0; i < 5; ++i) {
        auto& button = effectButtons[i];
        AddOwn(button);
        button.setClickingTogglesState(true);
        button.onClick = [this, i] {
            patch.fx.*kEffects[i] = effectButtons[i].getToggleState();
            PushSoundToSession(true);
            ReclaimKeyboardFocus();
        };
    }
    using LayerFlag = bool dsp::SourceLayer::*;
    const std::pair<juce::TextButton*, LayerFlag> sends[] = {{&filterButton, &dsp::SourceLayer::filter_enabled},
                                                             {&delaySendButton, &dsp::SourceLayer::delay_send_enabled},
                                                             {&reverbSendButton, &dsp::SourceLayer::reverb_send_enabled}};
    for (const auto& [button, flag] : sends) {
        button->setClickingTogglesState(true);
        // Captures the button pointer and the flag by value, as the `sends` array is gone by the
        // time of a click.
        button->onClick = [this, button, flag] {
            patch.mix.engine[static_cast<std::size_t>(InspectedSourceSlot())].*flag = button->getToggleState();
            PushSoundToSession(true);
            ReclaimKeyboardFocus();
        };
    }
    for (int i = 0; i < 5; ++i)
        releaseStageButtons[i].onClick = [this, i] { SetReleaseStage(i); };

    // A page without selector text is left out, but the others keep their id of surface plus one,
    // so gaps in the list don't shift the mapping back to a page.
    for (int surface = 0; surface <= 20; ++surface)
        if (const auto text = SurfaceSelectorText(static_cast<dsp::ControlSurface>(surface)); text.isNotEmpty())
            surfaceSelector.addItem(text, surface + 1);
    surfaceSelector.onChange = [this] {
        if (const int id = surfaceSelector.getSelectedId(); id > 0)
            SetInspectorSurface(static_cast<dsp::ControlSurface>(id - 1));
    };
    inspectorTabs[0].onClick = [this] { SetInspectorSurface(SourceTabSurface(workspace.Navigation().SourceSlot())); };
    inspectorTabs[1].onClick = [this] {
        // Both the architecture and the current page are read at the click, so the tab follows a
        // sound loaded later.
        SetInspectorSurface(ShapeTabSurface(static_cast<std::uint8_t>(patch.architecture), inspectorSurface));
    };
    // The first two tabs depend on the source or the architecture, hence the offset: i = 2 wires
    // inspectorTabs[4] to page 17.
    for (int i = 0; i < 5; ++i)
        inspectorTabs[i + 2].onClick = [this, i] { SetInspectorSurface(kFixedTabPages[i]); };
    graphView.onSurfaceChosen = [this](dsp::ControlSurface surface) { SetInspectorSurface(surface); };
    workspace.onShowSourceDetails = [this](std::uint64_t slot) {
        detailsShown = true;
        routingShown = false;
        SetInspectorSurface(SourceTabSurface(slot));
        resized();
    };
    designButton.onClick = [this] { ShowDesignView(); };
}

void MainComponent::ShowDesignView()
{
    // The design view has no flag of its own; it is what remains when the other views are off. The
    // flags must be cleared before resized(), which reads them.
    modellingShown = classicView = performView = routingShown = detailsShown = false;
    workspace.ShowClassic(false);
    SaveWorkspaceMode();
    resized();
    repaint();
    ReclaimKeyboardFocus();
}

} // namespace kestrune::desktop
