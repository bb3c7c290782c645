#pragma once
#include "model/ControlId.h"
#include "ui/layout/LayoutMigrationContext.h"
#include "ui/modulation/ModulationMatrix.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace kestrune::desktop {

// The layout overlay over a target component: select, move, resize, label, group and delete its
// elements, keep the result in the element layout files, and a MOD MATRIX tab.
class ElementLayoutEditor : public juce::Component {
public:
    // An empty file means the default element layout file.
    ElementLayoutEditor(juce::Component& target, juce::File layoutFile);

    // ---- state the owner reads or writes
    bool designView = false; // written before the editor is laid out
    LayoutMigrationHook migrationHook = nullptr;
    bool IsModMatrixShown() const { return modMatrixShown; }
    ModulationMatrix& Matrix() { return matrix; }
    const std::vector<juce::Component::SafePointer<juce::Component>>& SelectedComponents() const { return selected; }
    const std::set<juce::String>& DeletedElements() const { return deleted; }

    // ---- operations
    void Apply() {}
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override {}
    // The overlay covers the whole window: it takes the mouse only while it is open.
    bool hitTest(int, int) override { return isActive; }
    std::vector<dsp::ControlId> SelectedControls() const { return {}; }
    void SelectElement(juce::Component* element, bool add, bool toggle, bool memberOnly);
    void RestoreFromXml(const juce::XmlElement& elements);
    void ShowModMatrix(bool shown) { modMatrixShown = shown; }
    void RestoreElements(const std::vector<juce::Component*>& components);
    void SelectInArea(juce::Rectangle<int> area, bool add);
    std::unique_ptr<juce::XmlElement> CreateXml() const { return nullptr; }
    void SetActive(bool active) { isActive = active; }
    void ResetLayout() {}
    void ResetElements(const std::vector<juce::Component*>& components);

    // ---- owner callbacks
    std::function<void()> onRequestClose;
    std::function<void()> onRequestOpen;
    std::function<void()> onAddControlBox;
    std::function<void()> onCreateMacro;
    std::function<void()> onBeforeSave;
    std::function<void()> onSaveLayout;
    std::function<void()> onLoadLayout;
    std::function<void()> onSaveLayoutCopy;
    std::function<bool()> canCreateMacro;
    std::function<void(bool matrixShown)> onModeChanged;

private:
    juce::Component& targetComponent;
    juce::File file;
    ModulationMatrix matrix;
    bool modMatrixShown = false;
    bool isActive = false;
    std::vector<juce::Component::SafePointer<juce::Component>> selected;
    std::set<juce::String> deleted;
};

} // namespace kestrune::desktop
