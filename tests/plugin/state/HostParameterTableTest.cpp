// The host parameter table against the checked-in list that hosts depend on.
#include "plugin/state/HostParameterInfo.h"

#include "model/ControlTable.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kestrune::plugin {
namespace {

// One line of host-parameters.txt: index, id, version hint, minimum, maximum, default,
// flags ("d" discrete, "a" automatable), quoted label, name.
struct FrozenRow {
    // The defaults matter little, since ReadFrozenList fills every field before it keeps a row.
    std::size_t index = 0;
    std::string id;
    int versionHint = 0;
    float minimum = 0, maximum = 0, defaultValue = 0;
    bool discrete = false, automatable = false;
    std::string label;
    std::string name;
};

// Keeps empty fields, so the column positions hold: "a", two tabs and "b" give three fields. A
// line without a tab gives one field, and a trailing tab gives an empty last one.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The step uses the tab just found, so `start` is always one past the last tab. When the
    // search fails, the rest of the line is still to be added.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Reads the whole text as one number, independent of the locale. from_chars stops at the first
// character it cannot use, so the end is checked too: "12x" is reported as bad, though 12 is
// returned. A failure does not stop the caller, and text with no number in it gives 0.
template <typename Number>
Number ParseNumber(const std::string& text)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << "bad number '" << text << "'";
    return value;
}

std::vector<FrozenRow> ReadFrozenList()
{
    // If the file cannot be opened, the loop reads nothing and the list comes back empty, so the
    // row count check in the calling test fails as well.
    std::ifstream file(KESTRUNE_TEST_DATA_DIR "/host-parameters.txt", std::ios::binary);
    EXPECT_TRUE(file.is_open()) << "host-parameters.txt is missing";
    std::vector<FrozenRow> rows;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = SplitTabs(line);
        // The checks guard the indexing below. A label needs at least two characters, as a single
        // quote mark would otherwise pass as both the first and the last and make size() - 2 wrap
        // around.
        if (f.size() != 9 || f[6].size() != 2 || f[7].size() < 2 || f[7].front() != '"' || f[7].back() != '"') {
            ADD_FAILURE() << "malformed line: " << line;
            // The bad line is reported and left out. The rows after it then move up by one, and
            // the count no longer matches.
            continue;
        }
        FrozenRow row;
        row.index = ParseNumber<std::size_t>(f[0]);
        row.id = f[1];
        row.versionHint = ParseNumber<int>(f[2]);
        row.minimum = ParseNumber<float>(f[3]);
        row.maximum = ParseNumber<float>(f[4]);
        row.defaultValue = ParseNumber<float>(f[5]);
        // The flags go by position, the first for discrete and the second for automatable. Any
        // other letter in either place means false.
        row.discrete = f[6][0] == 'd';
        row.automatable = f[6][1] == 'a';
        // Takes off the quotes, which let the list show an empty label as a visible pair of marks.
        row.label = f[7].substr(1, f[7].size() - 2);
        row.name = f[8];
        rows.push_back(row);
    }
    return rows;
}

// Saved projects address parameters by these IDs and store values against these ranges:
// any difference between the code and the list breaks them.
TEST(HostParameterTable, MatchesTheFrozenListRowForRow)
{
    const std::vector<FrozenRow> rows = ReadFrozenList();
    // An assertion that ends the test, because a wrong count would make the comparisons below
    // meaningless.
    ASSERT_EQ(rows.size(), kHostParameterCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FrozenRow& row = rows[i];
        const HostParameterInfo info = DescribeHostParameter(i);
        SCOPED_TRACE("index " + std::to_string(i));
        // The index written in the list must equal the row's position, so a line that was moved or
        // repeated shows up even if its other fields look right.
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(info.id, row.id);
        EXPECT_EQ(info.name, row.name);
        EXPECT_EQ(info.label, row.label);
        EXPECT_EQ(info.versionHint, row.versionHint);
        // Numbers are compared exactly, with no tolerance, because a small shift in a range
        // already changes what a stored value means.
        EXPECT_EQ(info.minimum, row.minimum);
        EXPECT_EQ(info.maximum, row.maximum);
        EXPECT_EQ(info.defaultValue, row.defaultValue);
        EXPECT_EQ(info.discrete, row.discrete);
        EXPECT_EQ(info.automatable, row.automatable);
    }
}

TEST(HostParameterTable, IdsAreUniqueAndNonEmpty)
{
    std::set<std::string> ids;
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const std::string id = DescribeHostParameter(i).id;
        EXPECT_FALSE(id.empty()) << i;
        // insert reports false in `second` when the ID is already in the set.
        EXPECT_TRUE(ids.insert(id).second) << "duplicate " << id;
    }
}

// Control parameters follow the control table, so the host sees the ranges the editors use.
TEST(HostParameterTable, ControlParametersFollowTheControlTable)
{
    int retired = 0;
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const auto id = HostParameterControlId(i);
        if (!id)
            continue;
        const HostParameterInfo info = DescribeHostParameter(i);
        SCOPED_TRACE("index " + std::to_string(i));
        EXPECT_EQ(info.id, "control_" + std::to_string(*id));
        // Retired controls keep their place and ID but are checked against fixed values, and the
        // comparison with a descriptor is skipped for them.
        if (dsp::IsRetiredControl(*id)) {
            ++retired;
            EXPECT_EQ(info.name, "Retired parameter");
            EXPECT_FALSE(info.automatable);
            EXPECT_FALSE(info.discrete);
            EXPECT_EQ(info.versionHint, 1);
            continue;
        }
        const dsp::ControlDescriptor* d = dsp::FindControlDescriptor(*id);
        // Ends the test on a missing descriptor, since the next lines dereference it.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(info.minimum, d->min);
        EXPECT_EQ(info.maximum, d->max);
        EXPECT_EQ(info.defaultValue, d->defaultValue);
        EXPECT_EQ(info.label, d->unit);
        EXPECT_EQ(info.discrete, d->scale == dsp::ControlScale::Stepped);
        EXPECT_TRUE(info.automatable);
    }
    // Pins the number of retired controls, so that retiring or reviving one by accident fails here
    // even though both branches above would accept it.
    EXPECT_EQ(retired, 36);
}

TEST(HostParameterTable, IndexMappingAndItsBoundaries)
{
    struct Case {
        std::size_t index;
        const char* id;
        const char* name;
    };
    // Control 175 sits at index 175, but control 176 comes only at 201, after parameters that are
    // not controls. From there the control number is the index less 25, so index 236 is control
    // 211. The cases sit on the edges of these runs, where a mapping that is off by one would
    // show.
    const Case cases[] = {
        {0, "control_0", "OUTPUT / GAIN"},
        {85, "control_85", "Sub / AMP ADSR / ATTACK"},
        {95, "control_95", "Sub / FILTER ADSR / FILTER AMT"},
        {96, "control_96", "FM / AMP ADSR / ATTACK"},
        {107, "control_107", "Add / AMP ADSR / ATTACK"},
        {117, "control_117", "Add / FILTER ADSR / FILTER AMT"},
        {143, "control_143", "SPACE / CHORUS"},
        {175, "control_175", "Retired parameter"},
        {176, "architecture", "Architecture"},
        {200, "grain_cloud", "Retired parameter"},
        {201, "control_176", "OUTPUT COLOR / WARMTH"},
        {236, "control_211", "AMP ADSR / RELEASE"},
        {250, "control_225", "WAVETABLE / PITCH"},
    };
    for (const Case& c : cases) {
        const HostParameterInfo info = DescribeHostParameter(c.index);
        EXPECT_EQ(info.id, c.id) << c.index;
        EXPECT_EQ(info.name, c.name) << c.index;
    }
    EXPECT_EQ(HostParameterControlId(175), dsp::ControlId{175});
    EXPECT_FALSE(HostParameterControlId(176));
    EXPECT_FALSE(HostParameterControlId(200));
    EXPECT_EQ(HostParameterControlId(201), dsp::ControlId{176});
    EXPECT_EQ(HostParameterControlId(250), dsp::ControlId{225});
    // 250 is the last index, so 251 is the first that must give no control.
    EXPECT_FALSE(HostParameterControlId(251));
}

TEST(HostParameterTable, IndicesBeyondTheTableHaveTheEmptyDescriptor)
{
    // The first index past the end, one far beyond it, and the largest possible value, which would
    // wrap around if the lookup added to it before its bounds check.
    for (const std::size_t index : {std::size_t{251}, std::size_t{1000}, ~std::size_t{0}}) {
        const HostParameterInfo info = DescribeHostParameter(index);
        EXPECT_TRUE(info.id.empty() && info.name.empty() && info.label.empty()) << index;
        EXPECT_EQ(info.minimum, 0.0f);
        EXPECT_EQ(info.maximum, 1.0f);
        EXPECT_EQ(info.defaultValue, 0.0f);
        EXPECT_FALSE(info.discrete);
        EXPECT_EQ(info.versionHint, 1);
        EXPECT_TRUE(info.automatable);
        EXPECT_EQ(FindPerformanceParameter(index), nullptr);
    }
}

} // namespace
} // namespace kestrune::plugin
