/*
 * Checks the display name of each filter type from 0 to 4, and that numbers outside that range,
 * such as 5 and -1, read as type 0.
 */
#include "ui/editors/FilterModeName.h"

#include <gtest/gtest.h>

namespace kestrune::desktop {
namespace {

TEST(FilterModeName, NamesEachResponseAndFallsBackToTheLowPass)
{
    struct Row {
        int type;
        const char* name;
    };
    for (const Row row : {Row{0, "LOW PASS / 12 dB"}, Row{1, "BAND PASS"}, Row{2, "HIGH PASS / 12 dB"}, Row{3, "NOTCH"},
                          Row{4, "LADDER / 24 dB"}, Row{5, "LOW PASS / 12 dB"}, Row{-1, "LOW PASS / 12 dB"}}) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(FilterModeName(row.type), row.name);
    }
}

} // namespace
} // namespace kestrune::desktop
