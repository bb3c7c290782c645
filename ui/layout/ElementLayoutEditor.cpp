/*
 * Ties the layout overlay to the component it edits, which is held by reference and so must
 * outlive the overlay; the file is taken by value and moved into place.
 */
#include "ui/layout/ElementLayoutEditor.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(ElementLayoutEditor);

ElementLayoutEditor::ElementLayoutEditor(juce::Component& target, juce::File layoutFile)
    : targetComponent(target), file(std::move(layoutFile))
{
}

// False tells JUCE the key was not used, so it goes on to the parent component.
bool ElementLayoutEditor::keyPressed(const juce::KeyPress&) { return false; }

void ElementLayoutEditor::SelectElement(juce::Component*, bool, bool, bool) {}

void ElementLayoutEditor::RestoreFromXml(const juce::XmlElement&) {}

void ElementLayoutEditor::RestoreElements(const std::vector<juce::Component*>&) {}

void ElementLayoutEditor::SelectInArea(juce::Rectangle<int>, bool) {}

void ElementLayoutEditor::ResetElements(const std::vector<juce::Component*>&) {}

} // namespace kestrune::desktop
