// The wiring of the main window's own components and of the panels it owns, in one fixed order
// (component IDs, layout properties, tooltips, fonts and the callbacks built so far).
#include "ui/main/MainComponent.h"

#include "KestruneProgramIcon.h"
#include "ui/common/ThemeColours.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"

namespace kestrune::desktop {
namespace {

const juce::Colour kHeaderText{0xffeeede8};
const juce::Colour kQuietText{0xffaaaeb7};
const juce::Colour kViewAccent{0xff2f9bff};

void SetLabelStyle(juce::Label& label, juce::Font font, juce::Colour colour)
{
    label.setFont(font);
    label.setColour(juce::Label::textColourId, colour);
}

} // namespace

// Adds a child that leaves the keyboard to the window, so clicking a button does not take the
// playing keys away. The focus flags are overwritten on each call: a control that does want focus
// must ask for it after AddOwn, as morphSlider and the release buttons do. With visible false the
// child is attached but stays hidden until other code shows it.
void MainComponent::AddOwn(juce::Component& child, bool visible)
{
    child.setWantsKeyboardFocus(false);
    child.setMouseClickGrabsKeyboardFocus(false);
    if (visible)
        addAndMakeVisible(child);
    else
        addChildComponent(child);
}

// Builds the window once, in an order that matters in two ways. JUCE puts a later child in front
// of an earlier one, so moving an add call changes what covers what. Several helpers also refine
// components added further up: ConfigureMorphControls, for one, turns focus back on for the A and
// B buttons, which has to follow their AddOwn.
void MainComponent::ConfigureUi()
{
    // The true also delivers mouse events from nested children, so the window's mouse handlers
    // must expect events whose component is not the window itself.
    addMouseListener(this, true);

    // One handler serves both save paths: the session is marked edited before the layout is
    // written, whichever of the two starts the save.
    workspace.onBeforeLayoutSave = layoutEditor.onBeforeSave = [this] { session.MarkEdited("Layout edit"); };

    for (auto* handle : {&keyboardHandle, &browserHandle, &inspectorHandle})
        AddOwn(*handle, false);
    WireLayoutHandles();

    ConfigureFilterTypeBox();
    AddOwn(performanceViewport);
    performanceViewport.setComponentID("performance-scroll");
    performanceViewport.getProperties().set("layoutBackgroundOwner", true);
    // The false keeps ownership here: the viewport must not delete the workspace when it is
    // destroyed or given other content.
    performanceViewport.setViewedComponent(&workspace, false);
    performanceViewport.setScrollBarsShown(true, false);
    performanceViewport.setScrollBarThickness(12);
    // Drag scrolling is off so that dragging a knob or slider inside the viewport is not also
    // taken as a scroll gesture.
    performanceViewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);
    workspace.layoutParent = this;
    workspace.onContentResized = [this] { FitWorkspaceHeight(); };
    // The layout editor lies outside the scrolled content, so it is applied again and then
    // repainted whenever the visible part changes.
    performanceViewport.onVisibleAreaChanged = [this] {
        layoutEditor.Apply();
        layoutEditor.repaint();
    };

    // Added without AddOwn, so the focus flags the deck has set for itself stay as they are.
    addAndMakeVisible(chordDeck);
    ConfigureChordDeck();
    addChildComponent(browser); // its focus settings are its own; shown by BROWSE
    AddOwn(chordsButton);
    AddOwn(browseButton);
    chordsButton.setTooltip("Switch the laptop keyboard and visible deck to eight editable chord pads (A S D F G H J K). "
                            "Saved with the patch.");
    ConfigureBrowser();

    for (auto* button : {&keysButton, &detailsButton, &backButton}) {
        AddOwn(*button);
        button->getProperties().set("quiet", true);
    }
    detailsButton.setButtonText("SOURCE");
    // The computer keys are released before the flag flips and the layout changes, so the release
    // still runs against the old state. Focus comes back last, after resized().
    keysButton.onClick = [this] {
        ReleaseComputerKeys();
        keyboardShown = !keyboardShown;
        resized();
        ReclaimKeyboardFocus();
    };

    AddOwn(surfaceSelector);

    for (auto* button : {&performanceButton, &designButton, &classicButton, &addControlButton, &toolsButton})
        AddOwn(*button);
    toolsButton.setComponentID("tools");
    toolsButton.getProperties().set("layoutNavigation", true);
    toolsButton.getProperties().set("layoutProtected", true);
    ConfigureTools();
    ConfigureLayoutEditing();

    AddOwn(inspectorViewport);
    // As with the workspace, the viewport shows the canvas without owning it.
    inspectorViewport.setViewedComponent(&controlCanvas, false);
    WireInspector();
    inspectorViewport.setScrollBarsShown(true, false);
    inspectorViewport.setScrollBarThickness(12);
    inspectorViewport.setScrollOnDragMode(juce::Viewport::ScrollOnDragMode::never);

    ConfigureHeaderLabels();

    AddOwn(soundMenu);
    soundMenu.setComponentID("sound-presets");
    ConfigureFileCommands();

    // The morph buttons have a type of their own, and a braced list in a range-for needs one
    // element type, hence the casts to TextButton. A new button of another class needs the same
    // cast.
    for (auto* button : {&newButton, &randomButton, &mutateButton, &learnButton, &audioButton, &saveButton, &openButton,
                         &editLayoutButton, static_cast<juce::TextButton*>(&morphAButton),
                         static_cast<juce::TextButton*>(&morphBButton), &octaveDownButton, &octaveUpButton, &latchButton,
                         &polyButton, &arpButton, &seqButton, &barsButton, &pagePrevButton, &pageNextButton,
                         &inspectorTabs[0], &inspectorTabs[1], &filterButton, &delaySendButton, &reverbSendButton,
                         &inspectorTabs[2], &inspectorTabs[3], &inspectorTabs[4], &inspectorTabs[5], &inspectorTabs[6]})
        AddOwn(*button);
    polyButton.setTooltip("Poly / solo playing. Set total polyphony in Tools > Voice budget; release tails count "
                          "toward the limit.");
    statusLine.setTooltip("VOICES counts held notes plus release tails. Tools > Voice budget sets their shared limit. "
                          "Delay and reverb continue separately.");
    arpButton.setButtonText("ARPS");

    ConfigureReleaseStageButtons();
    ConfigureInspectorButtons();

    // The three views share no pointer type that could be deduced, so the list names
    // juce::Component itself.
    for (auto* child : std::initializer_list<juce::Component*>{&graphView, &routingDeck, &soundField})
        AddOwn(*child);
    AddOwn(learnDropZone);
    // AddOwn has just made the zone visible, so it is hidden again until learning calls for it.
    learnDropZone.setVisible(false);
    ConfigureLearn();
    AddOwn(inspectorActions);
    inspectorActions.SetPanelId("inspector");

    SetLabelStyle(inspectorTitle, MakeUiFont(11.0f, juce::Font::bold), kHeaderText);

    ConfigureMorphControls();

    addAndMakeVisible(layoutEditor);
    // Attached after the layout editor, so it appears in front of it when it is opened.
    addChildComponent(expressionWindow);

    SetLabelStyle(octaveLabel, MakeUiFont(10.0f, juce::Font::bold), kQuietText);
    octaveLabel.setJustificationType(juce::Justification::centred);
    ConfigureKeyboard();
    ConfigureStrips();
    ConfigureSequencePlay();

    ConfigureUndoButtons();
    addChildComponent(chordSketchpad);
    // Once the window is on screen, so the playing keys work from the start.
    juce::Timer::callAfterDelay(120, [window = juce::Component::SafePointer<MainComponent>(this)] {
        // The window may be closed within the 120 ms, in which case the safe pointer is null and
        // nothing happens.
        if (window != nullptr)
            window->ReclaimKeyboardFocus();
    });
    ConfigureModelling();

    for (auto* button : {&designButton, &performanceButton, static_cast<juce::TextButton*>(&morphAButton),
                         static_cast<juce::TextButton*>(&morphBButton)})
        ApplyAccentColours(*button, kViewAccent);
    ApplyAccentColours(morphSlider, kViewAccent);
    morphSlider.getProperties().set("kestruneMorph", true);
    morphSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    // The value box is read-only, 210 pixels wide and 18 high: the position changes by the slider,
    // not by typing.
    morphSlider.setTextBoxStyle(juce::Slider::TextBoxBelow, true, 210, 18);
    // Position 0 is the left end, which the caption marks as A, and 1 is B. The step of 0.0001
    // gives 10001 positions, fine enough for a smooth sweep.
    morphSlider.setRange(0.0, 1.0, 0.0001);
    for (auto* button : {&arpButton, &seqButton, &chordsButton})
        ApplyAccentColours(*button, kViewAccent);

    ConfigureLogo();
    ConfigureSoundEdits();
    ConfigureVariationCommands();
}

// Attaches all six header and status labels but styles only four of them. inspectorTitle and
// octaveLabel get their fonts later in ConfigureUi, so those calls must stay after this one. Texts
// are set without notification, as no listener should take them for an edit.
void MainComponent::ConfigureHeaderLabels()
{
    for (auto* label : {&titleLabel, &subtitleLabel, &soundNameLabel, &statusLine, &inspectorTitle, &octaveLabel})
        AddOwn(*label);
    titleLabel.setText("K E S T R U N E", juce::dontSendNotification);
    SetLabelStyle(titleLabel, MakeUiFont(21.0f), kHeaderText);
    subtitleLabel.setText("SOUND LAB  /  PATCH / MODULATE / RESHAPE / PLAY", juce::dontSendNotification);
    SetLabelStyle(subtitleLabel, MakeUiFont(9.5f, juce::Font::bold), CurrentThemePalette().mutedText);
    SetLabelStyle(soundNameLabel, MakeUiFont(15.0f, juce::Font::bold), kHeaderText);
    SetLabelStyle(statusLine, MakeUiFont(10.0f), kQuietText);
    statusLine.setJustificationType(juce::Justification::centredRight);
}

// Sets up one toggle for each release stage, where index 0 is the shared stage and 1 to 4 are the
// sound sources. The index ties the name, the component ID and the button together: i = 2 gives
// "FM release" with the ID "release-stage-2". Reordering kNames would therefore attach the wrong
// wording to a stage. All start hidden.
void MainComponent::ConfigureReleaseStageButtons()
{
    static constexpr const char* kNames[] = {"Shared", "Subtractive", "FM", "Additive", "Wavetable"};
    for (int i = 0; i < 5; ++i) {
        auto& button = releaseStageButtons[i];
        const juce::String name(kNames[i]);
        AddOwn(button, false);
        button.setButtonText(name + " release");
        button.setName("Use " + name + " release at key-up");
        button.setComponentID("release-stage-" + juce::String(i));
        button.setClickingTogglesState(true);
        button.setTooltip(i == 0 ? "Apply the shared release to all sources and the shared filter at key-up. Source "
                                   "releases can run alongside it."
                                 : "Apply this source's release at key-up. Turn it off to follow the shared release or "
                                   "the short fallback fade.");
        // AddOwn has switched focus off, so it is turned on again here to let these toggles be
        // reached from the keyboard.
        button.setWantsKeyboardFocus(true);
    }
}

void MainComponent::ConfigureMorphControls()
{
    AddOwn(morphSlider);
    // Has to follow AddOwn, which clears this flag; with focus the slider can be moved by keys.
    morphSlider.setWantsKeyboardFocus(true);
    AddOwn(morphCaption);
    morphCaption.setText("A  <  MORPH  >  B", juce::dontSendNotification);
    SetLabelStyle(morphCaption, MakeUiFont(9.5f, juce::Font::bold), kQuietText);
    morphCaption.setJustificationType(juce::Justification::centred);

    AddOwn(morphActionsButton);
    morphActionsButton.setComponentID("morph-actions");
    morphActionsButton.setTooltip("Store A/B, swap, save this pair, or spawn the current blend as a new sound.");
    morphAButton.setComponentID("morph-a");
    morphBButton.setComponentID("morph-b");
    morphAButton.getProperties().set("kestruneMorphEndpoint", "A");
    morphBButton.getProperties().set("kestruneMorphEndpoint", "B");
    morphSlider.setComponentID("morph-ribbon");
    morphAButton.setTooltip("Recall A. Right-click to store or save the A/B pair.");
    morphBButton.setTooltip("Recall B. Right-click to store or save the A/B pair.");
    // Both buttons were added earlier in ConfigureUi. If this ran before that AddOwn loop, the
    // flags would be cleared again.
    morphAButton.setWantsKeyboardFocus(true);
    morphBButton.setWantsKeyboardFocus(true);
}

void MainComponent::ConfigureKeyboard()
{
    AddOwn(keyboard);
    // JUCE's keyboard maps letter keys to notes by default. Those mappings are removed so that it
    // does not play notes from typing on its own.
    keyboard.clearKeyMappings();
    keyboard.setOctaveForMiddleC(4);
    // With true, the velocity also depends on how far down the key the mouse clicks, and 0.82 is
    // the upper end rather than a fixed value.
    keyboard.setVelocity(0.82f, true);
    keyboard.setColour(juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour(0xffd9dde1));
    keyboard.setColour(juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour(0xff191a1d));
    keyboard.setColour(juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour(0xff35c9ff));
    // The hover tint is the key-down blue at 35 percent, so pointing at a key looks weaker than
    // holding it.
    keyboard.setColour(juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colour(0xff35c9ff).withAlpha(0.35f));
    keyboard.setTooltip("Blue = held/latched. Violet marker = sounding, including arps, sequence and releases. In Latch "
                        "mode, click a key to add/remove it; the next chord pad replaces live chord edits.");
    workspace.SetEditorHost(*this);
}

void MainComponent::ConfigureUndoButtons()
{
    for (auto* button : {&undoButton, &redoButton}) {
        AddOwn(*button);
        button->getProperties().set("layoutProtected", true);
        button->getProperties().set("layoutNavigation", true);
    }
    undoButton.getProperties().set("icon", "undo");
    redoButton.getProperties().set("icon", "redo");
    // The A/B options button belongs to the morph controls and was added there; it only gets its
    // icon and title here.
    morphActionsButton.getProperties().set("icon", "more");
    morphActionsButton.setTitle("A/B options");
    undoButton.setComponentID("undo");
    redoButton.setComponentID("redo");
    // One method serves both directions: false steps back, true steps forward again.
    undoButton.onClick = [this] { StepUndo(false); };
    redoButton.onClick = [this] { StepUndo(true); };
}

void MainComponent::ConfigureModelling()
{
    // Both full views are attached hidden, so opening one later only needs its visibility and
    // bounds changed.
    addChildComponent(modellingView);
    AddOwn(modelButton);
    modelButton.setComponentID("open-modelling");
    modelButton.setTooltip("Build an instrument from a starting point, then shape its playing character. Opening this "
                           "view keeps the current sound.");
    modelButton.getProperties().set("layoutNavigation", true);
    modelButton.getProperties().set("layoutProtected", true);
    addChildComponent(heritageView);
    heritageView.setComponentID("heritage-view");
}

void MainComponent::ConfigureLogo()
{
    AddOwn(logo);
    logo.setComponentID("kestrune-logo");
    // Neither the logo nor its children take clicks, so the mouse reaches whatever lies behind it.
    logo.setInterceptsMouseClicks(false, false);
    // The image is decoded from data built into the program, and the cache hands out the same
    // decoded image if it is asked for again.
    logo.setImage(juce::ImageCache::getFromMemory(KestruneProgramIcon::kestrunelogo_png, KestruneProgramIcon::kestrunelogo_pngSize),
                  juce::RectanglePlacement::centred);
    logo.getProperties().set("layoutProtected", true);
}

} // namespace kestrune::desktop
