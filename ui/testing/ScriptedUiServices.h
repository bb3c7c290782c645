#pragma once
#include "ui/common/UiServices.h"
#include "ui/testing/MenuItems.h"

#include <deque>
#include <optional>
#include <vector>

namespace kestrune::desktop::testing {

// A desktop a test scripts: a clock it advances, mouse buttons and keys it holds, and answers
// queued for menus, text dialogs and file choosers. Every answer arrives asynchronously, as on a
// real desktop: pump the message loop (PumpMessages) to deliver it. What was asked is recorded.
// Installed for its lifetime.
class ScriptedUiServices : public UiServices {
public:
    ScriptedUiServices();

    // ---- script
    double nowMs = 0.0;
    int mouseButtons = 0;
    std::vector<int> keysDown;
    std::deque<int> menuAnswers;                            // item ids; an empty queue dismisses (0)
    std::deque<std::optional<juce::String>> textAnswers;    // text for OK; nullopt cancels
    std::deque<int> choiceAnswers;                          // button results; an empty queue answers 0
    std::deque<juce::File> fileAnswers;                     // an empty File cancels; empty queue too
    juce::String clipboard;
    int failWrites = 0; // the next this many WriteFileAtomically calls fail and write nothing

    void AdvanceMs(double ms) { nowMs += ms; }

    // ---- record
    struct MessageBoxShown {
        juce::MessageBoxIconType icon;
        juce::String title;
        juce::String message;
    };
    std::vector<std::vector<MenuEntry>> menusShown;
    std::vector<juce::String> textDialogsShown; // titles
    std::vector<MessageBoxShown> messageBoxes;
    std::vector<ChoiceRequest> choicesShown;
    std::vector<FileRequest> fileRequests;
    std::vector<juce::File> filesWritten; // successful writes, in order

    // ---- UiServices
    double NowMs() override { return nowMs; }
    int MouseButtonsDown() override { return mouseButtons; }
    bool IsKeyDown(int keyCode) override;
    void ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void(int)> done) override;
    void ShowTextDialog(const juce::String& title, const juce::String& message, const juce::String& initialText,
                        std::function<void(bool, juce::String)> done) override;
    void ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title,
                        const juce::String& message) override;
    void ShowChoiceDialog(const ChoiceRequest& request, std::function<void(int)> done) override;
    void ChooseFile(const FileRequest& request, std::function<void(juce::File)> done) override;
    juce::String ClipboardGet() override { return clipboard; }
    void ClipboardSet(const juce::String& text) override { clipboard = text; }
    bool WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes) override;

private:
    JuceUiServices files; // real writes
    ScopedUiServices installed;
};

} // namespace kestrune::desktop::testing
