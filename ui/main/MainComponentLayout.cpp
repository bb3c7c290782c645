// The whole window layout: header, keyboard strip, status line, browser column, playing surface,
// side panel with the inspector, patch bay, LEARN zone, layout handles and the floating editors.
#include "ui/main/MainComponent.h"

#include "ui/main/WindowPlaces.h"

namespace kestrune::desktop {
namespace {

// Turns the window's size and mode flags into bounds, visibility and stacking order for its child
// components. resized() takes a snapshot with LayoutInput(), lets PlaceWindow() work out the
// rectangles and then applies them, ending with the floating editors. Because a later toFront()
// lands above an earlier one, the order of its steps decides what covers what.
// FitWorkspaceHeight() runs inside that pass to size the scrolled workspace, with fittingWorkspace
// guarding against re-entry. The drag handles change one stored dimension and start the pass
// again.
void Show(juce::Component& c, bool shown, juce::Rectangle<int> bounds)
{
    c.setVisible(shown);
    if (shown)
        c.setBounds(bounds);
}

} // namespace

WindowPlacesInput MainComponent::LayoutInput() const
{
    WindowPlacesInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.headerHeight = headerHeight;
    in.bottomBandHeight = KeyboardStripHeight();
    in.browserWidth = browserWidth;
    in.keyHeight = keyHeight;
    in.performView = performView;
    in.classicView = classicView;
    in.modellingShown = modellingShown;
    in.detailsShown = detailsShown;
    in.routingShown = routingShown;
    in.learnMode = learnMode;
    in.browserShown = browserShown;
    in.keyboardShown = keyboardShown;
    in.layoutEditing = layoutEditing;
    in.chordDeckWanted = ChordDeckWanted();
    return in;
}

void MainComponent::resized()
{
    auto header = getLocalBounds();
    ConfigureHeader(header);
    const WindowPlacesInput in = LayoutInput();
    const WindowPlaces layout = PlaceWindow(in);
    const bool designView = in.DesignView();

    // A copy, because LayoutKeyboardStrip() takes its area by reference and cuts rows off it.
    auto strip = layout.bands.bottom;
    LayoutKeyboardStrip(strip);
    statusLine.setBounds(layout.bands.statusLine);
    workspace.statusLineBottom = statusLine.getBottom();

    Show(browser, browserShown, layout.browser);

    layoutEditor.designView = designView;
    layoutEditor.resized();
    layoutEditor.resized(); // again once the content area is known

    workspace.SetDesignView(!performView && !classicView);
    const bool playing = !layout.sidePanel && !modellingShown;
    performanceViewport.setVisible(playing);
    workspace.setVisible(playing);
    // Must come before FitWorkspaceHeight(), which measures the viewport.
    performanceViewport.setBounds(layout.content);
    // Sizing the workspace can lead back into resized(); the flag makes that inner pass skip the
    // fitting instead of recursing.
    if (!fittingWorkspace) {
        FitWorkspaceHeight();
        layoutEditor.Apply();
    }
    // viewMode picks between the two modelling views: 2 shows modellingView, 3 and above
    // heritageView. Both give way to the side panel.
    Show(modellingView, modellingShown && viewMode == 2 && !layout.sidePanel, layout.content);
    Show(heritageView, modellingShown && viewMode >= 3 && !layout.sidePanel, layout.content);

    // Each pass starts with these hidden, so a view left over from the previous mode can't linger.
    // Whatever the current mode needs has to be shown again further down, as routingDeck is.
    for (juce::Component* c : {static_cast<juce::Component*>(&graphView), static_cast<juce::Component*>(&soundField),
                               static_cast<juce::Component*>(&routingDeck)})
        c->setVisible(false);
    for (auto& button : architectureButtons)
        button.setVisible(false);

    backButton.setVisible(layout.sidePanel || layout.routingOverlay);
    surfaceSelector.setVisible(detailsShown && !learnMode);
    if (layout.sidePanel) {
        backButton.setBounds(layout.backButton);
        surfaceSelector.setBounds(layout.surfaceSelector);
        // Matches the selector's item ids, which are surface plus one. A notification would call
        // SetInspectorSurface() from the middle of the layout.
        surfaceSelector.setSelectedId(inspectorSurface + 1, juce::dontSendNotification);
    }
    PlaceInspector(layout.panel); // hides the inspector's children, then lays them out when shown

    routingDeck.setVisible(routingShown && !learnMode);
    // The back button is shared with the side panel, so the overlay's text and bounds are applied
    // after the panel's and replace them.
    if (layout.routingOverlay) {
        backButton.setButtonText("CLOSE ROUTING");
        backButton.setBounds(layout.closeRouting);
        routingDeck.setBounds(layout.routingDeck);
        backButton.toFront(false);
        routingDeck.toFront(false);
    } else {
        backButton.setButtonText("BACK");
        if (routingShown)
            routingDeck.setBounds(layout.routingDeck);
    }

    // An empty rectangle from PlaceWindow() means the handle isn't wanted in this mode.
    Show(keyboardHandle, !layout.keyboardHandle.isEmpty(), layout.keyboardHandle);
    Show(browserHandle, !layout.browserHandle.isEmpty(), layout.browserHandle);
    Show(inspectorHandle, layoutEditing && detailsShown && !learnMode,
         {inspectorViewport.getRight() - 22, inspectorViewport.getY(), kLayoutHandleSize, kLayoutHandleSize});
    for (auto* handle : {&keyboardHandle, &browserHandle, &inspectorHandle})
        handle->toFront(false);

    Show(learnDropZone, learnMode, layout.learnZone);
    if (learnMode)
        learnDropZone.toFront(false);

    layoutEditor.setBounds(getLocalBounds());
    layoutEditor.Apply();
    // The editor spans the whole window and goes above everything raised so far. The overlaid
    // browser and the floating windows are raised after it, or they would end up underneath.
    layoutEditor.toFront(false);
    workspace.UpdateSourceOverlay();
    if (layout.browserOverlay) {
        browser.toFront(false);
        // Raising the browser has just covered its own handle, so the handle follows it.
        if (layoutEditing)
            browserHandle.toFront(false);
    }

    const bool expressionShown = expressionEdit.target != dsp::kNoControl;
    Show(expressionWindow, expressionShown,
         ExpressionWindowBounds(designView, performanceViewport.getBounds(), getWidth(), getHeight()));
    if (expressionShown) {
        expressionWindow.toFront(false);
        // While elements are being arranged the editor goes back on top of the expression window,
        // except when it shows the modulation matrix.
        if (layoutEditing && !layoutEditor.IsModMatrixShown())
            layoutEditor.toFront(false);
    }

    Show(chordSketchpad, sketchpadShown, SketchpadBounds(getWidth(), getHeight(), headerHeight));
    if (sketchpadShown)
        chordSketchpad.toFront(false);
}

// Gives the workspace at least the height its content asks for, so that the viewport scrolls when
// it is too low. Take a 1000 by 600 viewport, a needed height of 800 and a scroll bar 8 thick: the
// width becomes 992, and the height is asked for again because it can depend on the width.
void MainComponent::FitWorkspaceHeight()
{
    const int viewportWidth = performanceViewport.getWidth();
    const int h = performanceViewport.getHeight();
    if (fittingWorkspace || viewportWidth <= 12 || h <= 0)
        return;
    fittingWorkspace = true;
    int w = viewportWidth;
    if (h < workspace.WorkspaceMinimumHeight(w, h))
        w -= performanceViewport.getScrollBarThickness(); // the vertical scroll bar will show
    // Set before setSize(), which lays the workspace out at once when its size changes.
    workspace.visibleHeight = h;
    workspace.setSize(w, workspace.WorkspaceMinimumHeight(w, h));
    fittingWorkspace = false;
    layoutEditor.Apply();
}

void MainComponent::WireLayoutHandles()
{
    // Each grip resizes one dimension from where its drag began; the end of a drag keeps the size.
    const auto wire = [this](LayoutHandle& handle, int& dimension, int low, int high, auto offsetOf) {
        handle.onDragStart = [this, &dimension] { handleDragStart = dimension; };
        handle.onDrag = [this, &dimension, low, high, offsetOf](juce::Point<int> offset) {
            // The offset counts from the start of the drag, so it is added to the starting value;
            // adding it to the current one would accumulate. For keyHeight, starting at 200, a
            // drag 30 up gives 230 and a drag 400 up stops at 480.
            dimension = juce::jlimit(low, high, handleDragStart + offsetOf(offset));
            resized();
        };
        handle.onDragEnd = [this] { SaveLayoutSettings(); };
    };
    // Screen y grows downwards, so the sign is turned to make an upward drag enlarge the keys.
    wire(keyboardHandle, keyHeight, 80, 480, [](juce::Point<int> d) { return -d.y; });
    wire(browserHandle, browserWidth, 180, 480, [](juce::Point<int> d) { return d.x; });
    wire(inspectorHandle, inspectorRowHeight, 112, 300, [](juce::Point<int> d) { return d.y; });
}

} // namespace kestrune::desktop
