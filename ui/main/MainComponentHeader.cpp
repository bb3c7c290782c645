// The header band with its children, the height of the bottom band, and the window's background
// painting: header, PERFORM/DESIGN pill, bottom band, morph panel and the inspector's caption panel.
#include "ui/main/MainComponent.h"

#include "ui/common/PanelPainters.h"
#include "ui/common/ThemePalette.h"
#include "ui/common/UiFont.h"
#include "ui/main/HeaderLayout.h"

namespace kestrune::desktop {
namespace {

// Goes by bounds, not by visibility. Components with empty bounds are left out, and if none has an
// area the result is empty, which paint tests before drawing. Bounds of (10, 5, 40, 20) and (54,
// 5, 40, 20) give (10, 5, 84, 20).
juce::Rectangle<int> UnionOfShown(std::initializer_list<const juce::Component*> components)
{
    juce::Rectangle<int> area;
    for (const auto* component : components)
        if (!component->getBounds().isEmpty())
            area = area.isEmpty() ? component->getBounds() : area.getUnion(component->getBounds());
    return area;
}

} // namespace

// Cuts the header off the top of the caller's rectangle, so what is left in area afterwards is the
// space for everything below. The height is also kept in headerHeight, which paint uses to fill
// the band behind these children.
void MainComponent::ConfigureHeader(juce::Rectangle<int>& area)
{
    // Design is the view that remains when none of the three flags is set. The classic and
    // modelling views therefore count as the PERFORM side here, in the geometry as well as in the
    // toggles.
    const bool designView = !performView && !classicView && !modellingShown;
    const HeaderGeometry g = HeaderLayout(getWidth(), !designView);
    headerHeight = g.height;
    // A window shorter than the header gives up its whole area, while headerHeight still holds the
    // full height.
    area.removeFromTop(std::min(g.height, area.getHeight()));

    logo.setBounds(g.logo);
    titleLabel.setText("KESTRUNE", juce::dontSendNotification);
    titleLabel.setFont(MakeUiFont(g.compact ? 15.0f : 18.0f));
    titleLabel.setBounds(g.title);
    toolsButton.setVisible(true);
    toolsButton.setBounds(g.tools);
    classicButton.setVisible(false);
    modelButton.setVisible(false);

    performanceButton.setButtonText("PERFORM");
    performanceButton.setBounds(g.perform);
    designButton.setBounds(g.design);
    // The toggles only mirror the current view. Without dontSendNotification, laying out the
    // header could fire the buttons' listeners.
    performanceButton.setToggleState(!designView, juce::dontSendNotification);
    designButton.setToggleState(designView, juce::dontSendNotification);

    mutateButton.setVisible(!designView);
    mutateButton.setBounds(g.mutate);
    redoButton.setBounds(g.redo);
    undoButton.setBounds(g.undo);
    browseButton.setBounds(g.browse);
    saveButton.setBounds(g.saveButton);
    openButton.setBounds(g.openButton);
    newButton.setBounds(g.newButton);
    // mutateButton is missing from this list because the loop shows each button it visits, which
    // would undo the view-dependent visibility set above. It gets its "quiet" property separately.
    for (auto* button : {&newButton, &openButton, &saveButton, &browseButton, &undoButton, &redoButton, &toolsButton,
                         &designButton, &performanceButton}) {
        button->setVisible(true);
        button->getProperties().set("quiet", true);
    }
    mutateButton.getProperties().set("quiet", true);
    browseButton.setToggleState(browserShown, juce::dontSendNotification);

    soundMenu.setBounds(g.soundMenu);
    // Displays the name of the current sound without notifying, so that refreshing the text is not
    // taken for a choice from the menu.
    soundMenu.setText(soundName, juce::dontSendNotification);
    // The element type is spelled out so that pointers to different component classes can share
    // one list.
    for (auto* hidden : std::initializer_list<juce::Component*>{&soundNameLabel, &subtitleLabel, &addControlButton,
                                                                &learnButton, &editLayoutButton, &audioButton,
                                                                &randomButton})
        hidden->setVisible(false);

    newButton.setTooltip("Start a new patch");
    openButton.setTooltip("Open a Kestrune patch");
    saveButton.setTooltip("Save the current Kestrune patch");
    mutateButton.setTooltip("Refine this patch with 3-5 small edits. No added sources. Locks are respected. Changed "
                            "controls accumulate in Your Controls.");
    randomButton.setButtonText("DICE");
    randomButton.getProperties().set("dice", true);
    randomButton.setTooltip("Randomize sound into a new Design branch. Locked sections and controls are preserved. "
                            "Rhythm patterns keep playing.");
}

// Uses the same view test as ConfigureHeader. The answer feeds KeyboardStripHeight, so switching
// the view or patch.keyboard.enabled can move the top of the bottom band.
bool MainComponent::ChordDeckWanted() const
{
    const bool designView = !performView && !classicView && !modellingShown;
    return patch.keyboard.enabled && !designView;
}

int MainComponent::KeyboardStripHeight() const
{
    // The namespace qualifier selects the free function. The bare name would find this member
    // first, which takes no arguments.
    return desktop::KeyboardStripHeight(getWidth(), keyboardShown, keyHeight, ChordDeckWanted());
}

// The order of drawing matters: the full background comes first and each band or panel covers it.
// Child components are drawn after their parent, so the buttons appear on top of the pill and the
// morph panel.
void MainComponent::paint(juce::Graphics& g)
{
    const ThemePalette palette = CurrentThemePalette();
    const int width = getWidth();
    PaintPanelBackground(g, getLocalBounds().toFloat());

    g.setColour(palette.surface);
    g.fillRect(0, 0, width, headerHeight);
    const auto pill = UnionOfShown({&performanceButton, &designButton});
    // The pill reaches 4 pixels past the buttons at each side and 3 above and below: a union of
    // 100 by 24 gives a pill of 108 by 30.
    if (!pill.isEmpty()) {
        g.setColour(palette.background);
        g.fillRoundedRectangle(pill.expanded(4, 3).toFloat(), 8.0f);
    }
    g.setColour(palette.outline.withAlpha(0.48f));
    // The separator lies on the header's own last pixel row, so it takes nothing from the area
    // below.
    g.fillRect(0, headerHeight - 1, width, 1);

    // The band is measured up from the window's bottom edge with the member function above, so any
    // layout that places the keyboard needs the same height to match it.
    const int bandTop = getHeight() - KeyboardStripHeight();
    g.setColour(palette.surface);
    g.fillRect(0, bandTop, width, getHeight() - bandTop);
    g.setColour(palette.outline.withAlpha(0.52f));
    g.drawHorizontalLine(bandTop, 12.0f, static_cast<float>(width - 12));

    const auto morph = UnionOfShown({&morphAButton, &morphSlider, &morphActionsButton});
    if (!morph.isEmpty()) {
        const auto panel = morph.expanded(6, 3).toFloat();
        g.setGradientFill(juce::ColourGradient(palette.background, panel.getTopLeft(), palette.control.withAlpha(0.55f),
                                               panel.getBottomRight(), false));
        g.fillRoundedRectangle(panel, 14.0f);
        g.setColour(palette.outline.withAlpha(0.32f));
        g.drawRoundedRectangle(panel.translated(0.5f, 0.5f).withSizeKeepingCentre(panel.getWidth() - 1.0f,
                                                                                  panel.getHeight() - 1.0f),
                               14.0f, 1.0f);
    }

    // PlaceInspector empties this rectangle while the inspector is hidden, which is what stops the
    // frame and its caption from being drawn.
    if (captionPanelArea.getWidth() > 0 && captionPanelArea.getHeight() > 0) {
        const auto& a = captionPanelArea;
        PaintPanelFrame(g, a.reduced(1).toFloat());
        g.setFont(MakeUiFont(11.0f, juce::Font::bold));
        g.setColour(palette.mutedText);
        // The caption loses 14 pixels at each side and is at most 18 high. The clamps keep its
        // size from going negative in a very small panel.
        g.drawText(layoutEditing ? "ARRANGE CONTROLS" : "SOUND DESIGN",
                   juce::Rectangle<int>(a.getX() + 14, a.getY() + 8, std::max(a.getWidth() - 28, 0),
                                        std::min(std::max(a.getHeight() - 16, 0), 18)),
                   juce::Justification::centredLeft, true);
    }
}

} // namespace kestrune::desktop
