// The main of every UI test executable: JUCE's GUI initialised once on this (the message)
// thread, settings in a temp folder that the whole run shares, the shared look-and-feel as the
// default (so every font is the embedded one), and a guard that fails any test touching HOME.
#include "host/SettingsFolder.h"
#include "ui/common/SharedLookAndFeel.h"
#include "ui/testing/HomeGuard.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {

// JUCE installs its X error handlers only inside a JUCEApplication; without them an X error
// (BadAtom on a property change of a fresh window) ends the process. Errors are ignored here,
// as JUCE's own handler does.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void PrepareDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return;
    XInitThreads();
    XSetErrorHandler(IgnoreXError);
}

// Times and texts do not depend on the machine's zone or language.
void FixZoneAndLocale()
{
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
}

} // namespace

int main(int argc, char** argv)
{
    FixZoneAndLocale();
    ::testing::InitGoogleTest(&argc, argv);
    PrepareDisplay();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        kestrune::desktop::testing::TempDataFolder data; // the run's settings folder
        kestrune::desktop::UseSharedLookAndFeelByDefault();
        ::testing::UnitTest::GetInstance()->listeners().Append(new kestrune::desktop::testing::HomeGuardListener);
        result = RUN_ALL_TESTS();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    kestrune::desktop::testing::TempDataRoot().deleteRecursively();
    return result;
}
