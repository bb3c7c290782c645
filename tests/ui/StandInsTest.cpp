// The stand-ins every UI library registers match the checked-in list ui/STAND_INS.txt; once the
// list is gone, no stand-in may be left. This executable links every UI library whole, so a
// stand-in registers even when nothing here refers to it.
#include "ui/common/StandIn.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>

namespace kestrune::desktop {
namespace {

TEST(StandIns, RegisteredStandInsMatchTheCheckedInList)
{
    const auto registered = RegisteredStandIns();
    const auto list = juce::File(KESTRUNE_SOURCE_DIR).getChildFile("ui/STAND_INS.txt");
    if (!list.existsAsFile()) {
        EXPECT_TRUE(registered.empty()) << "no stand-in may be left, yet " << registered.front() << " is";
        return;
    }
    juce::StringArray lines;
    list.readLines(lines);
    std::vector<std::string> expected;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            expected.push_back(line.trim().toStdString());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(registered, expected) << "a real class removes its line from ui/STAND_INS.txt; a new stand-in adds one";
}

} // namespace
} // namespace kestrune::desktop
