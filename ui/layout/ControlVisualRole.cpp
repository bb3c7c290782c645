/*
 * Sorts control ids into drawing roles through a chain of tests in which the first match wins. The
 * numbers are ids from the control model, so renumbering controls there means updating these
 * lists.
 */
#include "ui/layout/ControlVisualRole.h"

#include <initializer_list>

namespace kestrune::desktop {
namespace {

// Both ends count: In(id, 73, 75) accepts 73, 74 and 75.
bool In(dsp::ControlId id, int first, int last) { return id >= first && id <= last; }

bool OneOf(dsp::ControlId id, std::initializer_list<int> ids)
{
    for (const int candidate : ids)
        if (id == candidate)
            return true;
    return false;
}

} // namespace

int ControlVisualRole(dsp::ControlId id)
{
    // Tested in this order: width (139) lies inside the send range but is a width.
    if (id == 0 || In(id, 73, 75) || In(id, 158, 161) || id == 194)
        return 0;
    if (In(id, 129, 135) || OneOf(id, {143, 146, 149}))
        return 1;
    if (OneOf(id, {9, 185, 89, 100, 111}))
        return 2;
    if (OneOf(id, {10, 195, 90, 101, 112}))
        return 3;
    if (OneOf(id, {139, 197}))
        return 8;
    if (id == 176)
        return 5;
    if (In(id, 81, 83) || OneOf(id, {142, 196}))
        return 4;
    // Reached by ids no test above names, such as 84.
    return 7;
}

} // namespace kestrune::desktop
