// The file commands in the plug-in's window when the host refuses the load: every way a sound is
// loaded ends silently in the host's own session, with no status of the command.
#include "io/FactoryBank.h"
#include "io/PatchFile.h"
#include "tests/ui/main/SessionTestSupport.h"
#include "tests/ui/main/window/QuietWindow.h"
#include "ui/main/BasicPatch.h"
#include "ui/testing/TempDataFolder.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

juce::String MenuTooltip(MainComponent& main) { return const_cast<juce::ComboBox&>(main.SoundMenu()).getTooltip(); }

TEST(MainWindowHostedFiles, ALoadTheHostRefusesShowsTheHostsSessionAndNothingOfTheCommand)
{
    testing::TempDataFolder data;
    const juce::File patchFile = data.File("Opened.kestrune");
    io::PatchDocument saved;
    saved.patch = MakeBasicPatch();
    saved.name = ""; // an empty stored name: an accepted open names the sound after the file
    io::WritePatchFile(patchFile.getFullPathName().toStdString(), saved);

    test::FakeBridge bridge;
    testing::QuietWindow window(nullptr, &bridge);
    auto& main = window.Main();
    window.Tick();
    const auto sounds = io::CollectFactorySounds();
    ASSERT_GE(sounds.size(), 2u);

    enum class Load { open, drop, factory };
    struct Row {
        const char* what;
        Load load;
    };
    const Row rows[] = {{"OPEN", Load::open}, {"a dropped file", Load::drop}, {"a factory sound", Load::factory}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto run = [&] {
            switch (row.load) {
            case Load::open:
                window.services.fileAnswers.push_back(patchFile);
                main.LoadPatch();
                testing::PumpMessages(20);
                break;
            case Load::drop: main.filesDropped({patchFile.getFullPathName()}, 0, 0); break;
            case Load::factory: main.LoadBankSound(1); break;
            }
        };

        // Accepted: the command's own result.
        run();
        if (row.load == Load::factory) {
            EXPECT_EQ(main.SoundMenu().getSelectedId(), 2);
            EXPECT_EQ(MenuTooltip(main), juce::String::fromUTF8(sounds[1].description.data(), static_cast<int>(sounds[1].description.size())));
        } else {
            EXPECT_EQ(main.SoundName(), "Opened");
            EXPECT_EQ(main.StatusText(), "OPEN / Opened.kestrune");
        }
        const auto tooltip = MenuTooltip(main);

        // Refused: the host restores its own state while the load is handed to it.
        auto hostState = std::make_unique<plugin::HostState>(bridge.host->state);
        hostState->name = "Host sound";
        bridge.restoreDuringEdit = *hostState;
        run();
        EXPECT_EQ(main.SoundName(), "Host sound");
        EXPECT_EQ(main.StatusText(), "HOST SESSION RESTORED / Host sound");
        EXPECT_EQ(main.SoundMenu().getSelectedId(), 0);
        EXPECT_EQ(MenuTooltip(main), tooltip) << "the last tooltip stays";
        window.Tick(100);
    }
}

} // namespace
} // namespace kestrune::desktop
