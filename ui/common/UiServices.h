#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace kestrune::desktop {

// Mouse buttons as a mask (JUCE knows only these three).
enum MouseButtonMask : int { kLeftMouseButton = 1, kRightMouseButton = 2, kMiddleMouseButton = 4 };

// What a file chooser asks for.
struct FileRequest {
    bool save = false;
    juce::String title;
    juce::String filters; // "*.kestrune;*.txt"
    juce::File initial;
    bool folder = false; // choose a folder to open (title and initial only)
};

// A question answered by one of a few buttons.
struct ChoiceRequest {
    juce::String title;
    juce::String message;
    juce::String componentId;
    std::vector<std::pair<juce::String, int>> buttons; // text and result; result 0 also answers Escape
};

// Everything the editor asks of the desktop that a test must be able to script: the clock,
// mouse and key state, menus, dialogs, file choosers, the clipboard and file replacement.
// Every dialog returns at once and answers later through its callback on the message thread.
class UiServices {
public:
    virtual ~UiServices() = default;

    virtual double NowMs() = 0;
    virtual int MouseButtonsDown() = 0; // MouseButtonMask bits
    virtual bool IsKeyDown(int keyCode) = 0;

    // `done` receives the chosen item id, 0 when the menu was dismissed.
    virtual void ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                               std::function<void(int)> done) = 0;
    // `done` receives whether OK was pressed and the text typed.
    virtual void ShowTextDialog(const juce::String& title, const juce::String& message,
                                const juce::String& initialText,
                                std::function<void(bool, juce::String)> done) = 0;
    virtual void ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title,
                                const juce::String& message) = 0;
    // `done` receives the result of the button pressed (0 for Escape).
    virtual void ShowChoiceDialog(const ChoiceRequest& request, std::function<void(int)> done) = 0;
    // `done` receives the chosen file, or an empty File when the user cancelled.
    virtual void ChooseFile(const FileRequest& request, std::function<void(juce::File)> done) = 0;

    virtual juce::String ClipboardGet() = 0;
    virtual void ClipboardSet(const juce::String& text) = 0;

    // Replaces `file` with `bytes` through a temporary file and a rename; false leaves the old
    // file as it was.
    virtual bool WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes) = 0;
};

// The desktop itself, on JUCE.
class JuceUiServices : public UiServices {
public:
    double NowMs() override;
    int MouseButtonsDown() override;
    bool IsKeyDown(int keyCode) override;
    void ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                       std::function<void(int)> done) override;
    void ShowTextDialog(const juce::String& title, const juce::String& message, const juce::String& initialText,
                        std::function<void(bool, juce::String)> done) override;
    void ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title,
                        const juce::String& message) override;
    void ShowChoiceDialog(const ChoiceRequest& request, std::function<void(int)> done) override;
    void ChooseFile(const FileRequest& request, std::function<void(juce::File)> done) override;
    juce::String ClipboardGet() override;
    void ClipboardSet(const juce::String& text) override;
    bool WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes) override;

private:
    std::unique_ptr<juce::FileChooser> chooser; // one chooser at a time; a new one replaces it
};

// The services in force: JuceUiServices unless a test installed others.
UiServices& CurrentUiServices();

// Installs `services` for its lifetime (message thread; tests).
class ScopedUiServices {
public:
    explicit ScopedUiServices(UiServices& services);
    ~ScopedUiServices();
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices* previous;
};

} // namespace kestrune::desktop
