/*
 * Routes the editor's desktop requests through one replaceable object. CurrentUiServices returns
 * the installed object, or a shared JuceUiServices when there is none, and ScopedUiServices swaps
 * the installed pointer for a scope. The dialogs open modally without blocking, delete themselves
 * when dismissed and report through a callback that may be empty. The installed pointer has no
 * lock, so installing and reading belong on one thread.
 */
#include "ui/common/UiServices.h"

#include "ui/common/SharedLookAndFeel.h"

#include "io/core/FileReplace.h"

#include <filesystem>
#include <string_view>

namespace kestrune::desktop {
namespace {

// Returns a reference to the pointer itself so that ScopedUiServices can assign through it; null
// means nothing is installed.
UiServices*& Installed()
{
    static UiServices* services = nullptr;
    return services;
}

} // namespace

UiServices& CurrentUiServices()
{
    if (auto* installed = Installed())
        return *installed;
    // Built on the first call that finds nothing installed, then kept for the process.
    static JuceUiServices desktop;
    return desktop;
}

// Borrows `services`, which must outlive this object. The old pointer is saved before it is
// overwritten, so scopes can nest, provided they end in reverse order.
ScopedUiServices::ScopedUiServices(UiServices& services) : previous(Installed()) { Installed() = &services; }
ScopedUiServices::~ScopedUiServices() { Installed() = previous; }

// Counts from an arbitrary start, so only differences between two readings mean anything.
double JuceUiServices::NowMs() { return juce::Time::getMillisecondCounterHiRes(); }

int JuceUiServices::MouseButtonsDown()
{
    // Asks for the buttons' state now, not as of the last mouse event. Left and middle held
    // together give 1 | 4 = 5.
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    return (mods.isLeftButtonDown() ? kLeftMouseButton : 0) | (mods.isRightButtonDown() ? kRightMouseButton : 0)
         | (mods.isMiddleButtonDown() ? kMiddleMouseButton : 0);
}

bool JuceUiServices::IsKeyDown(int keyCode) { return juce::KeyPress::isKeyCurrentlyDown(keyCode); }

void JuceUiServices::ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                   std::function<void(int)> done)
{
    // Works on a copy because showMenuAsync is not const and the caller's menu is.
    juce::PopupMenu(menu).showMenuAsync(options, [done = std::move(done)](int result) {
        if (done)
            done(result);
    });
}

void JuceUiServices::ShowTextDialog(const juce::String& title, const juce::String& message,
                                    const juce::String& initialText, std::function<void(bool, juce::String)> done)
{
    // A plain new without a delete: the last argument of enterModalState, true, makes JUCE delete
    // the window once it is dismissed.
    auto* window = new juce::AlertWindow(title, message, juce::MessageBoxIconType::NoIcon);
    window->setLookAndFeel(&SharedLookAndFeel());
    window->addTextEditor("text", initialText);
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    // The callback must not keep a raw pointer to a window that deletes itself; if it is already
    // gone, the text comes back empty.
    juce::Component::SafePointer<juce::AlertWindow> safe(window);
    window->enterModalState(true, juce::ModalCallbackFunction::create([safe, done = std::move(done)](int result) {
        const auto text = safe != nullptr ? safe->getTextEditorContents("text") : juce::String();
        // Cancel and Escape still pass on the typed text, so the caller must check the flag first.
        if (done)
            done(result == 1, text);
    }), true);
    // Typing starts at once, replacing the proposed text.
    if (auto* editor = window->getTextEditor("text")) {
        // Has to follow enterModalState, which makes the window visible: a hidden component cannot
        // take the keyboard focus.
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void JuceUiServices::ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title,
                                    const juce::String& message)
{
    auto* window = new juce::AlertWindow(title, message, icon);
    window->setLookAndFeel(&SharedLookAndFeel());
    // Return and Escape both press OK, and the caller is not told when the box closes.
    window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey), juce::KeyPress(juce::KeyPress::escapeKey));
    window->enterModalState(true, nullptr, true);
}

void JuceUiServices::ShowChoiceDialog(const ChoiceRequest& request, std::function<void(int)> done)
{
    auto* window = new juce::AlertWindow(request.title, request.message, juce::MessageBoxIconType::NoIcon);
    window->setComponentID(request.componentId);
    window->setLookAndFeel(&SharedLookAndFeel());
    // Only a button with result 0 gets a shortcut key; the others receive an empty KeyPress.
    for (const auto& [text, result] : request.buttons)
        window->addButton(text, result, result == 0 ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
    window->enterModalState(true, juce::ModalCallbackFunction::create([done = std::move(done)](int result) {
        if (done)
            done(result);
    }), true);
}

void JuceUiServices::ChooseFile(const FileRequest& request, std::function<void(juce::File)> done)
{
    // Held in a member because the chooser must stay alive until its asynchronous callback has
    // run; a local would be destroyed on return and take the dialog with it.
    chooser = std::make_unique<juce::FileChooser>(request.title, request.initial, request.filters, true);
    // `folder` wins over `save`: with both set, the chooser opens a directory and gives no
    // overwrite warning.
    const int flags = request.folder ? juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories
                    : juce::FileBrowserComponent::canSelectFiles
                    | (request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                    : juce::FileBrowserComponent::openMode);
    chooser->launchAsync(flags, [done = std::move(done)](const juce::FileChooser& finished) {
        if (done)
            done(finished.getResult());
    });
}

juce::String JuceUiServices::ClipboardGet() { return juce::SystemClipboard::getTextFromClipboard(); }
void JuceUiServices::ClipboardSet(const juce::String& text) { juce::SystemClipboard::copyTextToClipboard(text); }

bool JuceUiServices::WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The one file-replacing helper: it follows links, keeps the file's mode and owner, and leaves
    // the old file whole on any failure.
    const std::string_view data(static_cast<const char*>(bytes.getData()), bytes.getSize());
    // `data` only borrows the block's memory, which is enough for this call. Any result other than
    // kReplaced is reported as false.
    return core::ReplaceFileContents(std::filesystem::path(file.getFullPathName().toStdString()), data)
           == core::FileReplaceResult::kReplaced;
}

} // namespace kestrune::desktop
