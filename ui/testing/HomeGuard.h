#pragma once
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace kestrune::desktop::testing {

// Remembers what the user's own Kestrune folders hold (names, sizes, modification times) so a
// test that wrote there, or cleared the settings-folder override, can be failed.
class HomeGuard {
public:
    explicit HomeGuard(std::vector<juce::File> folders);
    // The folders a UI test must never touch: HOME's settings and documents folders of Kestrune.
    static std::vector<juce::File> UserFolders();

    // Empty when nothing changed, else what changed.
    juce::String Changes() const;

private:
    static juce::String Fingerprint(const juce::File& folder);
    std::vector<juce::File> folders;
    std::vector<juce::String> before;
};

// Fails the running test when the guard sees a change or when the settings folder no longer
// points into the temp data root.
class HomeGuardListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override;

private:
    HomeGuard guard{HomeGuard::UserFolders()};
};

} // namespace kestrune::desktop::testing
