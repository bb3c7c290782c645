/*
 * Carries the program from launch to exit: initialise builds and shows the window, the close
 * button and system quit requests both end in quit(), and JUCE then calls shutdown, which destroys
 * the window.
 */
#include "app/KestruneApplication.h"

#include "app/NativeSizeLimits.h"

#include "ui/main/MainComponent.h"

namespace kestrune::desktop {
namespace {

constexpr juce::uint32 kWindowBackground = 0xff1c2228;
constexpr int kMinWidth = 1280, kMinHeight = 800, kMaxWidth = 2400, kMaxHeight = 1600;

} // namespace

KestruneApplication::MainWindow::MainWindow(const juce::String& title)
    : juce::DocumentWindow(title, juce::Colour(kWindowBackground), juce::DocumentWindow::allButtons, true)
{
    // The content takes the keyboard: computer-keyboard notes and shortcuts go to it.
    setWantsKeyboardFocus(false);
    setUsingNativeTitleBar(true);
    setResizable(true, true);
    setResizeLimits(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
    // The window owns and deletes the content; the size taken from it here is replaced by
    // centreWithSize.
    setContentOwned(new MainComponent(nullptr, nullptr), true);
    centreWithSize(kMinWidth, kMinHeight);
    setVisible(true);
    // Comes after sizing and showing, so the limits are written over what those steps left.
    KeepSizeLimitsPublished(*this, kMinWidth, kMinHeight, kMaxWidth, kMaxHeight);
}

void KestruneApplication::MainWindow::closeButtonPressed()
{
    // The window must outlive its own callback, so this only asks to quit.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

KestruneApplication::~KestruneApplication() { mainWindow_.reset(); }

const juce::String KestruneApplication::getApplicationName() { return "Kestrune"; }

const juce::String KestruneApplication::getApplicationVersion() { return KESTRUNE_VERSION; }

bool KestruneApplication::moreThanOneInstanceAllowed() { return false; }

void KestruneApplication::initialise(const juce::String&) // file names and options are ignored
{
    auto window = std::make_unique<MainWindow>(getApplicationName() + " " + getApplicationVersion());
    // Focus can be grabbed only while showing, which the constructor has ensured.
    if (auto* content = window->getContentComponent())
        content->grabKeyboardFocus();
    std::swap(mainWindow_, window); // a window held from before goes after the new one took its place
}

void KestruneApplication::shutdown() { mainWindow_.reset(); }

void KestruneApplication::anotherInstanceStarted(const juce::String&) {}

// Returns at once; the message loop ends later.
void KestruneApplication::systemRequestedQuit() { quit(); }

} // namespace kestrune::desktop
