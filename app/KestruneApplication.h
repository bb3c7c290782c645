#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kestrune::desktop {

// The standalone program: it names itself, opens one main window holding the main window
// content (which creates its own audio host) and quits when that window is closed.
class KestruneApplication : public juce::JUCEApplication {
public:
    class MainWindow : public juce::DocumentWindow {
    public:
        explicit MainWindow(const juce::String& title);
        void closeButtonPressed() override;
    };

    ~KestruneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<MainWindow> mainWindow_;
};

} // namespace kestrune::desktop
