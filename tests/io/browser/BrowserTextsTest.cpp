/*
 * Pins down the texts a browser shows for a file's size and date, the order it gives names, and
 * how it knows a patch by its extension. Each test passes fixed inputs straight to one or two free
 * functions and expects exact results. The tests share no data, but the time test changes the time
 * zone of the whole process.
 */
#include "io/browser/BrowserEntryTexts.h"
#include "io/browser/BrowserNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace kestrune::desktop {
namespace {

TEST(BrowserTexts, SizesReadAsTheFrameworkDescribesThem)
{
    // The unit is chosen before rounding: 1048575 bytes is 1023.999 KB, so it prints as 1024.0 KB
    // and not as 1.0 MB.
    const struct {
        std::uintmax_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"}, {1, "1 byte"}, {2, "2 bytes"}, {1023, "1023 bytes"}, {1024, "1.0 KB"},
        {1536, "1.5 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}, {4194305, "4.0 MB"},
        {1073741824, "1.0 GB"}, {~std::uintmax_t{0}, "8589934592.0 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizeDescription(c.bytes), c.text) << c.bytes;
}

TEST(BrowserTexts, ModificationTimesAreLocalDayMonthYearAndMinutes)
{
    setenv("TZ", "UTC", 1);
    tzset();
    using namespace std::chrono;
    // The 59 seconds are dropped, not rounded up to 14:06.
    const auto wall = sys_days{2025y / March / 7} + 14h + 5min + 59s;
    EXPECT_EQ(ModificationText(file_clock::from_sys(wall)), "07 Mar '25 14:05");
}

TEST(BrowserTexts, NamesCompareOnUpperCaseCharacters)
{
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"a", "B", -1}, {"Zeta", "alpha", 1}, {"ab", "abc", -1}, {"", "", 0},
        {"a_", "aZ", 1},                               // '_' sorts after 'Z' on upper-case forms
        {"\xFF", "\xFE", 1},                           // stray bytes compare as bytes
    };
    for (const auto& c : cases) {
        const int result = CompareIgnoringCase(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(HasPatchExtension("x/A.KeStRuNe"));
    EXPECT_FALSE(HasPatchExtension("x/A.kestrune.txt"));
    EXPECT_FALSE(HasPatchExtension("x/kestrune"));
}

} // namespace
} // namespace kestrune::desktop
