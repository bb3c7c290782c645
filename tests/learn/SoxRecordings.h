#pragma once
// Recordings made by sox in a folder of the test's own, removed afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kestrune::learn::testing {

inline bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

class SoxRecordings : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed: learning from recordings is not checked";
        // A parameterised test's name holds a '/' ("Name/row"): kept, it would make the folder a
        // subfolder, and removing that would leave its parent behind in the temporary folder.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ = std::filesystem::temp_directory_path() / ("kestrune-learn-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }

    // A 16-bit mono recording at `rateHz` made by sox from `effects` ("synth 0.5 sine 440 ...").
    std::filesystem::path Record(const std::string& name, int rateHz, const std::string& effects) const
    {
        const std::filesystem::path wav = folder_ / (name + ".wav");
        const std::string command = "sox -q -D -R -n -r " + std::to_string(rateHz) +
                                    " -c 1 -e signed-integer -b 16 '" + wav.string() + "' " + effects;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return wav;
    }

    std::filesystem::path folder_;
};

} // namespace kestrune::learn::testing
