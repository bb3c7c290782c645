// A real WAV file for the learning tests, made by sox.
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace kestrune::desktop::testing {

// A 16-bit mono WAV at 44.1 kHz: a saw at `hz` for `seconds`, at half scale.
inline juce::File MakeWav(const juce::File& folder, const juce::String& name, double hz, double seconds)
{
    const juce::File file = folder.getChildFile(name);
    juce::ChildProcess sox;
    const juce::StringArray args{"sox", "-n", "-r", "44100", "-b", "16", "-c", "1", file.getFullPathName(),
                                 "synth", juce::String(seconds), "sawtooth", juce::String(hz), "vol", "0.5"};
    EXPECT_TRUE(sox.start(args));
    EXPECT_TRUE(sox.waitForProcessToFinish(20000));
    EXPECT_EQ(sox.getExitCode(), 0u);
    EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
    return file;
}

} // namespace kestrune::desktop::testing
