// The visual role of every control id, and the expression-route query on modulation routes.
#include "ui/layout/ControlVisualRole.h"
#include "ui/layout/HasExpressionRoute.h"

#include <gtest/gtest.h>

#include <map>

namespace kestrune::desktop {
namespace {

TEST(ControlVisualRole, EveryIdFollowsTheRoleTable)
{
    // The ids of every role but 7; every other id, 226 and above included, is 7.
    std::map<int, int> roles;
    // Files each id under its role, so the calls below read as one line per role.
    const auto set = [&](int role, std::initializer_list<int> ids) {
        for (const int id : ids)
            roles[id] = role;
    };
    set(0, {0, 73, 74, 75, 158, 159, 160, 161, 194});
    set(1, {129, 130, 131, 132, 133, 134, 135, 143, 146, 149});
    set(2, {9, 185, 89, 100, 111});
    set(3, {10, 195, 90, 101, 112});
    set(8, {139, 197}); // 139 lies inside the send range 129..149 but is a width
    set(5, {176});
    set(4, {81, 82, 83, 142, 196});
    // Runs well past the last listed id. For example, 176 is in the table and expects 5, while 136
    // falls in a gap of role 1 and expects 7.
    for (int id = 0; id <= 300; ++id) {
        const auto found = roles.find(id);
        EXPECT_EQ(ControlVisualRole(static_cast<dsp::ControlId>(id)), found != roles.end() ? found->second : 7)
            << "id " << id;
    }
    EXPECT_EQ(ControlVisualRole(65535), 7);
}

TEST(HasExpressionRoute, OnlyAnExpressionRouteInUseToThatControl)
{
    struct Row {
        const char* name;
        dsp::ModSourceKind source;
        dsp::ControlId destination;
        bool enabled;
        dsp::ControlId asked;
        bool expected;
    };
    // Source and destination both have to match, but the enabled flag does not count, as the
    // fourth row shows. In the last row the destination equals the id asked for, yet the answer is
    // false because 226 means no control.
    const Row rows[] = {
        {"expression to the control", dsp::ModSourceKind::Expression, 12, true, 12, true},
        {"expression to another control", dsp::ModSourceKind::Expression, 12, true, 13, false},
        {"LFO to the control", dsp::ModSourceKind::Lfo2, 12, true, 12, false},
        {"a disabled expression still set up", dsp::ModSourceKind::Expression, 12, false, 12, true},
        {"an expression to no control", dsp::ModSourceKind::Expression, 226, true, 226, false},
    };
    for (const auto& row : rows) {
        dsp::Patch patch;
        // A slot far from the first, so the query has to search through the routes. The patch is
        // new for each row, so this is the only route that differs from the defaults.
        auto& route = patch.mod.route[17];
        route.source = row.source;
        route.destination = row.destination;
        route.enabled = row.enabled;
        EXPECT_EQ(HasExpressionRoute(patch, row.asked), row.expected) << row.name;
    }
    EXPECT_FALSE(HasExpressionRoute(dsp::Patch{}, 9)) << "the default routes are free";
}

} // namespace
} // namespace kestrune::desktop
