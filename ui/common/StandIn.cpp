/*
 * Collects class names in a set that sorts them and drops duplicates; it is created on first use,
 * so static initialisers may register in any order.
 */
#include "ui/common/StandIn.h"

#include <set>

namespace kestrune::desktop {
namespace {

std::set<std::string>& Registry()
{
    static std::set<std::string> names;
    return names;
}

} // namespace

bool RegisterStandIn(const char* className)
{
    Registry().insert(className);
    return true;
}

std::vector<std::string> RegisteredStandIns() { return {Registry().begin(), Registry().end()}; }

} // namespace kestrune::desktop
