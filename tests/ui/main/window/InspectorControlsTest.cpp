// The inspector's own controls in the real window: the page selector and tabs, the filter-type
// chooser, the release stages and quick toggles, the keyboard focus after an edit, the expression
// draft and the control menu's "Connections" item.
#include "engine/ExpressionCompiler.h"
#include "io/PatchFile.h"
#include "model/EnvelopeRules.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/HostBlockAudio.h"
#include "tests/ui/main/window/TestWindow.h"
#include "tests/ui/main/window/WindowSearch.h"
#include "ui/main/ControlSlotRules.h"
#include "ui/testing/ComponentSearch.h"
#include "ui/testing/Snapshot.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

using testing::PumpMessages;
using testing::TestWindow;

// Throws instead of returning null, so callers can use the result in one expression. GoogleTest
// reports the exception as a failure of the running test.
PerformanceWorkspace& WorkspaceOf(MainComponent& main)
{
    auto* viewport = dynamic_cast<juce::Viewport*>(testing::FindById(main, "performance-scroll"));
    auto* workspace = viewport != nullptr ? dynamic_cast<PerformanceWorkspace*>(viewport->getViewedComponent()) : nullptr;
    if (workspace == nullptr)
        throw std::runtime_error("no workspace");
    return *workspace;
}

// The window's own combo box whose first item is `firstText`.
juce::ComboBox* ComboStartingWith(MainComponent& main, const juce::String& firstText)
{
    // Looks at direct children only, so a combo box nested in a panel is not found. An empty box
    // gives an empty first text and matches no real item.
    for (auto* child : main.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*>(child); box != nullptr && box->getItemText(0) == firstText)
            return box;
    return nullptr;
}

// The selector is recognised by its first entry, so renaming or reordering the pages in the list
// breaks this lookup.
juce::ComboBox& PageSelector(MainComponent& main)
{
    auto* box = ComboStartingWith(main, "SUB SOURCE");
    if (box == nullptr)
        throw std::runtime_error("no page selector");
    return *box;
}

// Found by its first item in the same way as the page selector, which sits beside it as another
// direct child of the window.
juce::ComboBox& FilterChooser(MainComponent& main)
{
    auto* box = ComboStartingWith(main, "LOW PASS / 12 dB");
    if (box == nullptr)
        throw std::runtime_error("no filter chooser");
    return *box;
}

// The n-th (from 0) of the window's own buttons showing `text`: the "SOURCE" tab comes after the
// "SOURCE" details button.
juce::Button* OwnButton(MainComponent& main, const juce::String& text, int n = 0)
{
    // The counter goes down only on a button whose text matches, so n = 1 skips the first match
    // and returns the second. Too few matches give null.
    for (auto* child : main.getChildren())
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            if (n-- == 0)
                return button;
    return nullptr;
}

// Takes the first slot in use whatever it controls; a test that needs a modulatable one has to
// check that itself.
KestruneSlider* FirstBoundSlot(juce::Component& root)
{
    for (auto* child : root.getChildren()) {
        if (auto* slot = dynamic_cast<KestruneSlider*>(child); slot != nullptr && slot->inUse)
            return slot;
        if (auto* found = FirstBoundSlot(*child))
            return found;
    }
    return nullptr;
}

ExpressionWindow* ExpressionOf(MainComponent& main)
{
    for (auto* child : main.getChildren())
        if (auto* expression = dynamic_cast<ExpressionWindow*>(child))
            return expression;
    return nullptr;
}

// Whether the inspector is open: its page tabs show.
bool InspectorShown(MainComponent& main) { return OwnButton(main, "MIX")->isVisible(); }

// triggerClick only posts the click, so the message loop has to run before anything can be
// checked. A test that called it without pumping would still see the old state.
void Click(juce::Button& button)
{
    button.triggerClick();
    PumpMessages(20);
}

// The window with its inspector open on the subtractive engine page.
struct OpenInspector : TestWindow {
    // The base window is complete when this body runs, so its workspace can be looked up. The page
    // is opened through the workspace's own callback, the one its details button would use, with
    // source 0. An audio object passed in must outlive the window.
    explicit OpenInspector(KestruneAudio* audio = nullptr) : TestWindow(audio)
    {
        WorkspaceOf(Main()).onShowSourceDetails(0);
        PumpMessages(20);
    }
};

// Covers both ways of changing page, the selector and the tabs, and then the two ways out to the
// mixer.
TEST(InspectorControls, SelectorAndTabsChooseTheirPages)
{
    OpenInspector window;
    auto& main = window.Main();
    auto& selector = PageSelector(main);
    ASSERT_EQ(selector.getNumItems(), 19);
    for (int i = 0; i < selector.getNumItems(); ++i) {
        // Item ids are the surface number plus one, because JUCE keeps id 0 for no selection:
        // surface 18 is item 19. The selector calls below add the one in the open for that reason.
        const int surface = selector.getItemId(i) - 1;
        EXPECT_EQ(selector.getItemText(i), SurfaceSelectorText(static_cast<dsp::ControlSurface>(surface))) << surface;
        EXPECT_STRNE(dsp::ControlSurfaceTitle(static_cast<dsp::ControlSurface>(surface)), "") << surface;
    }
    EXPECT_TRUE(testing::HasLabel(main, "SUBTRACTIVE / ENGINE"));

    selector.setSelectedId(18 + 1, juce::sendNotificationSync); // "EFFECTS"
    EXPECT_TRUE(testing::HasLabel(main, "EFFECTS / SPACE"));
    EXPECT_EQ(selector.getSelectedId(), 18 + 1);

    // The order matters: the loop starts on the effects page, and each row expects another title
    // than the row before it, so a tab that did nothing would fail.
    const struct { const char* tab; int n; const char* title; } tabs[] = {
        {"ENV", 0, "ENVELOPE / RELEASE STAGES AT KEY-UP"},
        {"VOICE", 0, "VOICE / UNISON"},
        {"MOTION", 0, "MODULATION / LFO + ROUTES"},
        {"SHAPE", 0, "PERFORMANCE / SUBTRACTIVE SHAPE"},
        {"SPACE", 0, "EFFECTS / SPACE"},
        {"SOURCE", 1, "SUBTRACTIVE / ENGINE"},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        auto* tab = OwnButton(main, t.tab, t.n);
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(tab->isShowing());
        Click(*tab);
        EXPECT_TRUE(testing::HasLabel(main, t.title));
        EXPECT_TRUE(InspectorShown(main));
    }

    // MIXER and the MIX tab close the inspector on the page it showed and open the MIX page.
    selector.setSelectedId(10 + 1, juce::sendNotificationSync);
    PumpMessages(20);
    EXPECT_FALSE(InspectorShown(main));
    EXPECT_TRUE(testing::HasLabel(main, "SUBTRACTIVE / ENGINE"));
    // The inspector was closed by the selector, so it is opened again, this time on source 1. The
    // page differs from the first one, which shows that the MIX tab keeps whatever page was open.
    WorkspaceOf(main).onShowSourceDetails(1);
    PumpMessages(20);
    EXPECT_TRUE(testing::HasLabel(main, "FM / OPERATORS"));
    Click(*OwnButton(main, "MIX"));
    EXPECT_FALSE(InspectorShown(main));
    EXPECT_TRUE(testing::HasLabel(main, "FM / OPERATORS"));
}

// With a single-source sound the tab has one shape page to show; in a hybrid each further click
// has to move on to the next source.
TEST(InspectorControls, TheShapeTabOfAHybridSoundStepsThroughItsSources)
{
    OpenInspector window;
    auto& main = window.Main();
    io::PatchDocument document;
    // The sound becomes a hybrid by way of a loaded document, a changed copy of the working patch
    // with no file behind it, so the window sees a normal load.
    document.patch = main.WorkingPatch();
    document.patch.architecture = dsp::Architecture::Hybrid;
    ASSERT_TRUE(main.LoadDocumentIntoSession(document, juce::File()));
    // Opens the subtractive source page again after the load, so that the first click starts from
    // a known place.
    WorkspaceOf(main).onShowSourceDetails(0);
    PumpMessages(20);
    auto* shape = OwnButton(main, "SHAPE");
    ASSERT_NE(shape, nullptr);
    // Four sources but five clicks: the last one must wrap round to the subtractive shape.
    for (const char* title : {"PERFORMANCE / SUBTRACTIVE SHAPE", "PERFORMANCE / FM SHAPE",
                              "PERFORMANCE / ADDITIVE SHAPE", "PERFORMANCE / WAVETABLE SHAPE",
                              "PERFORMANCE / SUBTRACTIVE SHAPE"}) {
        Click(*shape);
        EXPECT_TRUE(testing::HasLabel(main, title)) << title;
    }
}

// The chooser is one control for two kinds of filter: on some pages it edits the patch's own
// filter, on others that of a single engine layer. The first loop checks what is written, the
// second what is shown on return.
TEST(InspectorControls, TheFilterChooserWritesAndShowsTheFilterOfItsPage)
{
    OpenInspector window;
    auto& main = window.Main();
    auto& chooser = FilterChooser(main);
    ASSERT_EQ(chooser.getNumItems(), 5);
    EXPECT_EQ(chooser.getItemText(4), "LADDER / 24 dB");

    // The item is the combo box's id, counted from 1, so item 5 is the ladder at index 4. The bus
    // flag says which filter the page must write, and the slot is the index of the engine layer to
    // look at.
    struct Row {
        int page;
        int item;
        bool bus;
        int slot;
        dsp::FilterModel model;
        dsp::FilterMode mode;
    };
    const Row rows[] = {
        {0, 5, true, 0, dsp::FilterModel::Ladder, dsp::FilterMode::LowPass},
        {13, 3, false, 1, dsp::FilterModel::Multimode, dsp::FilterMode::HighPass},
        {23, 2, false, 4, dsp::FilterModel::Multimode, dsp::FilterMode::BandPass},
        {9, 4, true, 0, dsp::FilterModel::Multimode, dsp::FilterMode::Notch},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.page);
        main.SetInspectorSurface(static_cast<dsp::ControlSurface>(r.page));
        ASSERT_TRUE(chooser.isShowing());
        // A copy, so it keeps the state from before the choice while the working patch is changed
        // underneath.
        const auto before = main.WorkingPatch();
        chooser.setSelectedId(r.item, juce::sendNotificationSync);
        const auto& after = main.WorkingPatch();
        const auto& layer = after.mix.engine[static_cast<std::size_t>(r.slot)];
        EXPECT_EQ(r.bus ? after.filter.model : layer.filter_model, r.model);
        EXPECT_EQ(r.bus ? after.filter.mode : layer.filter_mode, r.mode);
        // A bus page must leave the first layer's filter model alone. A layer page must also
        // switch that layer's filter on, since a chosen type would otherwise not be heard.
        if (r.bus)
            EXPECT_EQ(layer.filter_model, before.mix.engine[0].filter_model);
        else
            EXPECT_TRUE(layer.filter_enabled);
        EXPECT_TRUE(main.SoundName().startsWith("CUSTOM / "));
    }
    // Each page shows its own filter again when it is chosen.
    for (const auto& r : rows) {
        if (r.page == 0)
            continue; // page 9 wrote the same bus filter afterwards
        main.SetInspectorSurface(static_cast<dsp::ControlSurface>(r.page));
        EXPECT_EQ(chooser.getSelectedId(), r.item) << r.page;
    }
    // Surface 12 reads the first engine layer. The rows wrote the bus filter twice and two other
    // layers, so item 1, the 12 dB low pass, must still stand here.
    main.SetInspectorSurface(12); // the subtractive source keeps its low pass
    EXPECT_EQ(chooser.getSelectedId(), 1);
    testing::SavePng(testing::Snapshot(main), "inspector-filter-chooser");
}

// Both kinds of button are checked against the patch itself and not only against their own look;
// the release stage must also add a named undo step.
TEST(InspectorControls, ReleaseStagesAndQuickTogglesEditTheSound)
{
    OpenInspector window;
    auto& main = window.Main();
    PageSelector(main).setSelectedId(16 + 1, juce::sendNotificationSync);
    PumpMessages(10);
    auto* stage = dynamic_cast<juce::Button*>(testing::FindById(main, "release-stage-2"));
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->isShowing());
    // The button's id counts from 1 and the array from 0, so release-stage-2 is source[1]. The
    // starting value comes from the default stages of the patch, the result from the stages stored
    // in it: the click must invert what the default gave.
    const bool wasOn = dsp::DefaultReleaseStages(main.WorkingPatch()).source[1];
    const auto steps = main.Session().History().Entries().size();
    Click(*stage);
    EXPECT_EQ(main.WorkingPatch().release_stages.source[1], !wasOn);
    // An assertion, so that back() is read only when the click has really added an entry.
    ASSERT_EQ(main.Session().History().Entries().size(), steps + 1);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Change release stage");

    PageSelector(main).setSelectedId(14 + 1, juce::sendNotificationSync); // the additive shape page
    PumpMessages(10);
    // The flags are functions so that each one reads the working patch afresh before and after the
    // click. On this page the send and filter buttons act on layer 2, while the wave button
    // switches layer 4 and the last two the patch's effects.
    const struct { const char* text; std::function<bool(const dsp::Patch&)> flag; } toggles[] = {
        {"DLY SEND", [](const dsp::Patch& p) { return p.mix.engine[2].delay_send_enabled; }},
        {"FILTER", [](const dsp::Patch& p) { return p.mix.engine[2].filter_enabled; }},
        {"WAVE", [](const dsp::Patch& p) { return p.mix.engine[4].enabled; }},
        {"DELAY", [](const dsp::Patch& p) { return p.fx.delay_enabled; }},
        {"REVERB", [](const dsp::Patch& p) { return p.fx.reverb_enabled; }},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.text);
        auto* button = OwnButton(main, t.text);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isShowing());
        const bool before = t.flag(main.WorkingPatch());
        Click(*button);
        EXPECT_EQ(t.flag(main.WorkingPatch()), !before);
        // The button must follow the patch: a click that changes the sound but leaves the light as
        // it was fails here.
        EXPECT_EQ(button->getToggleState(), !before);
    }
}

// Locking a control from the inspector is an edit like any other, so one click must add exactly
// one history entry.
TEST(InspectorControls, TheInspectorsLockIsOneUndoStep)
{
    OpenInspector window;
    auto& main = window.Main();
    main.SetInspectorSurface(17); // VOICE / UNISON
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);
    main.UpdateSourceToggles(); // binds the strip to the page's controls
    auto* lock = dynamic_cast<juce::Button*>(testing::FindById(main, "inspector-lock"));
    ASSERT_NE(lock, nullptr);
    const auto steps = main.Session().History().Entries().size();
    // The lock must start off; otherwise the click would release it and the check below would mean
    // the opposite.
    ASSERT_FALSE(main.WorkingPatch().lock.control[slot->controlId]);
    Click(*lock);
    EXPECT_TRUE(main.WorkingPatch().lock.control[slot->controlId]);
    ASSERT_EQ(main.Session().History().Entries().size(), steps + 1);
    EXPECT_EQ(main.Session().History().Entries().back().label, "Panel variation / lock");
}

// Gives `component` the keyboard focus and waits until it has it. The X server's own focus
// events for a new window arrive late and move JUCE's focus too, so they are let in first.
bool Focus(juce::Component& component)
{
    PumpMessages(150);
    component.grabKeyboardFocus();
    // Waits at most 40 rounds of 5 ms, about 200 ms, and stops as soon as the focus arrives.
    // Passing false asks for the component itself, so focus in one of its children does not count.
    for (int i = 0; i < 40 && !component.hasKeyboardFocus(false); ++i)
        PumpMessages(5);
    return component.hasKeyboardFocus(false);
}

// Whether `component` has the keyboard focus within a few hundred milliseconds.
bool GetsFocus(juce::Component& component)
{
    // Unlike Focus, this asks for nothing and only waits, up to 60 rounds of 5 ms or about 300 ms,
    // so a true result means that the code under test moved the focus.
    for (int i = 0; i < 60 && !component.hasKeyboardFocus(false); ++i)
        PumpMessages(5);
    return component.hasKeyboardFocus(false);
}

// After a knob edit the window must have the keyboard again for the playing keys, but an edit must
// not take it from someone typing.
TEST(InspectorControls, AnEditHandsTheKeyboardBackUnlessATextFieldHasIt)
{
    OpenInspector window;
    auto& main = window.Main();
    auto* ribbon = testing::FindById(main, "morph-ribbon");
    ASSERT_NE(ribbon, nullptr);
    // A plain editor stands in for any text field; it has to be a visible child of the window to
    // be able to take the focus.
    juce::TextEditor field;
    main.addAndMakeVisible(field);
    field.setBounds(10, 10, 120, 24);
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);

    const struct { const char* name; juce::Component* focused; bool windowGetsIt; } rows[] = {
        {"morph ribbon", ribbon, true},
        {"text field", &field, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The display is shared with other test windows: when one of them takes the display's
        // focus meanwhile (before or after the edit), nothing here holds the keyboard, so the row
        // is tried again. An edit that drops the keyboard everywhere fails on the last attempt.
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            ASSERT_TRUE(Focus(*r.focused));
            // Jumps to whichever end the slot is not at, so each attempt is a real change. Setting
            // the same value again would send no notification, and no edit would happen.
            slot->setValue(slot->getValue() == slot->getMaximum() ? slot->getMinimum() : slot->getMaximum(),
                           juce::sendNotificationSync);
            const bool windowGotIt = GetsFocus(main);
            // The keyboard counts as lost to another window when the native window is not focused,
            // or when neither the main component nor any of its children has the focus.
            const bool displayTaken = (main.getPeer() != nullptr && !main.getPeer()->isFocused()) ||
                                      !main.hasKeyboardFocus(true);
            // The last attempt, index 4, never skips: it goes on to the checks whatever the
            // display did, so the loop cannot end without a verdict.
            if (displayTaken && attempt < kAttempts - 1)
                continue;
            EXPECT_EQ(windowGotIt, r.windowGetsIt);
            // The two checks together show that the keyboard is in exactly one place: either the
            // window took it or the earlier owner still has it.
            EXPECT_EQ(r.focused->hasKeyboardFocus(false), !r.windowGetsIt);
            break;
        }
    }
    // The field is a local that ends before the window does, so it is taken out of its parent
    // first.
    main.removeChildComponent(&field);
}

// The ribbon gets the focus after the expression window has opened, so the window does not hold it
// already and only the close can bring it back.
TEST(InspectorControls, TheWindowTakesTheKeyboardBackWhenTheExpressionWindowCloses)
{
    OpenInspector window;
    auto& main = window.Main();

    auto* ribbon = testing::FindById(main, "morph-ribbon");
    ASSERT_NE(ribbon, nullptr);
    auto* expression = ExpressionOf(main);
    ASSERT_NE(expression, nullptr);
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);
    main.OpenExpressionDraft(slot->controlId, -1, {});
    ASSERT_TRUE(Focus(*ribbon));
    expression->onClose();
    EXPECT_TRUE(GetsFocus(main));
}

// Runs the same call twice. The program has neither host audio nor a bridge and may take the focus
// from its frame; in a plug-in the frame belongs to the host and must keep it.
TEST(InspectorControls, TheWindowTakesTheFocusFromItsFrameOnlyInTheProgram)
{
    for (const bool plugin : {false, true}) {
        SCOPED_TRACE(plugin ? "plug-in" : "program");
        testing::HostBlockAudio host;
        test::FakeBridge bridge;
        // The host and the bridge are declared first so that both outlive the window that points
        // to them. They are made in both rounds but handed over only for the plug-in.
        TestWindow window(plugin ? host.audio.get() : nullptr, plugin ? &bridge : nullptr);
        auto& main = window.Main();
        // A JUCE component does not want the keyboard by default, and without this call the frame
        // could not be given the focus.
        window.setWantsKeyboardFocus(true);
        ASSERT_TRUE(Focus(window)); // the frame around the editor: the host's, in a plug-in
        main.ReclaimKeyboardFocus();
        // In the plug-in round this waits out its full time, since it has to show that the focus
        // does not arrive.
        EXPECT_EQ(GetsFocus(main), !plugin);
        EXPECT_EQ(window.hasKeyboardFocus(false), plugin);
    }
}

// A draft is opened several times on one control: with a text, with none, with a fresh snapshot
// and with an old one. The live values must be dropped when the audio has stopped answering.
TEST(InspectorControls, AnExpressionDraftTakesItsTextAndOnlyALiveSnapshot)
{
    testing::HostBlockAudio host;
    OpenInspector window(host.audio.get());
    auto& main = window.Main();
    auto* expression = ExpressionOf(main);
    ASSERT_NE(expression, nullptr);
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);

    main.OpenExpressionDraft(slot->controlId, -1, "lfo1 * 0.5");
    EXPECT_EQ(expression->DraftText(), "lfo1 * 0.5");
    EXPECT_EQ(main.StatusText(), "EXPRESSION / DRAFT PREVIEW / APPLY TO HEAR CHANGES");
    main.OpenExpressionDraft(slot->controlId, -1, {});
    EXPECT_EQ(expression->DraftText(), ""); // no route yet: the default draft

    window.Tick(); // asks for a snapshot, which the next block answers
    host.Block();
    window.Tick();
    // The draft is opened again before each look at the snapshot, so what is checked is the state
    // handed over at that opening.
    main.OpenExpressionDraft(slot->controlId, -1, {});
    EXPECT_NE(expression->LiveSnapshot(), nullptr);
    window.Tick(6); // no blocks: the snapshot grows old
    main.OpenExpressionDraft(slot->controlId, -1, {});
    EXPECT_EQ(expression->LiveSnapshot(), nullptr);
}

// The matrix's edit command has three outcomes: a route that already is an expression opens its
// own text, another route gets a new draft that reads it, and a full table gives a message
// instead.
TEST(InspectorControls, TheMatrixEditsARouteExpressionOrDraftsOneReadingTheRoute)
{
    OpenInspector window;
    auto& main = window.Main();
    auto* expression = ExpressionOf(main);
    ASSERT_NE(expression, nullptr);
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);
    const auto id = slot->controlId;

    io::PatchDocument document;
    document.patch = main.WorkingPatch();
    // A reference into the document, so the loop further down changes the same document for the
    // second load.
    auto& routes = document.patch.mod.route;
    routes[0] = {};
    routes[0].enabled = true;
    routes[0].source = dsp::ModSourceKind::Expression;
    routes[0].destination = id;
    routes[0].expression = dsp::CompileExpression("x * 0.5").program;
    // Without a valid program there would be no text for the matrix to open, so the test stops
    // here instead of failing later for another reason.
    ASSERT_TRUE(routes[0].expression.valid);
    routes[2] = {};
    routes[2].enabled = true;
    routes[2].source = dsp::ModSourceKind::Lfo1;
    routes[2].destination = id;
    ASSERT_TRUE(main.LoadDocumentIntoSession(document, juce::File()));
    auto& matrix = WorkspaceOf(main).Launchpad().Matrix();
    ASSERT_TRUE(matrix.onEditExpression != nullptr);

    matrix.onEditExpression(0);
    EXPECT_EQ(expression->DraftText(), "x * 0.5");
    matrix.onEditExpression(2);
    // The expression language counts routes from 1, the matrix from 0: the route at index 2 is
    // read as sent(3).
    EXPECT_EQ(expression->DraftText(), "x * sent(3)");
    EXPECT_EQ(main.StatusText(), "EXPRESSION / DRAFT PREVIEW / APPLY TO HEAR CHANGES");

    // Enables every route, so the draft for the one at index 2, which needs a route of its own,
    // finds none free.
    for (auto& route : routes) {
        route.enabled = true;
        route.destination = id;
    }
    ASSERT_TRUE(main.LoadDocumentIntoSession(document, juce::File()));
    matrix.onEditExpression(2);
    // The refusal has to survive a tick of the window, which refreshes the status line.
    window.Tick();
    EXPECT_EQ(main.StatusText(), "ALL 24 ROUTES ARE IN USE / REMOVE AN ASSIGNMENT FIRST");
}

// The menu item is sent straight to the handler as answer 13, with no popup. The first call must
// change nothing, the second must switch the view.
TEST(InspectorControls, ConnectionsOpensTheDesignViewForAModulatableControl)
{
    OpenInspector window;
    auto& main = window.Main();
    auto* slot = FirstBoundSlot(main);
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(dsp::FindControlDescriptor(slot->controlId)->modulatable);
    // The starting view is pinned down so that the change to 1 below can only come from the menu
    // item.
    ASSERT_EQ(main.CaptureSessionState().view, 0);

    main.HandleModulationMenu(dsp::ControlId{180}, -1, {}, 13); // a macro control: not modulatable
    PumpMessages(10);
    EXPECT_EQ(main.CaptureSessionState().view, 0);
    EXPECT_TRUE(InspectorShown(main));

    main.HandleModulationMenu(slot->controlId, -1, {}, 13);
    PumpMessages(10);
    EXPECT_EQ(main.CaptureSessionState().view, 1);
    // The inspector must close along with the change of view, or it would stay open over the
    // design view.
    EXPECT_FALSE(InspectorShown(main));
}

} // namespace
} // namespace kestrune::desktop
