#pragma once
#include "ui/common/SurfaceTheme.h"

namespace kestrune::desktop::test {

// Makes `theme` current for the scope and puts the previous one back (no file is written).
class ThemeScope {
public:
    explicit ThemeScope(SurfaceTheme theme) : previous(CurrentSurfaceTheme()) { CurrentSurfaceTheme() = theme; }
    ~ThemeScope() { CurrentSurfaceTheme() = previous; }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    SurfaceTheme previous;
};

} // namespace kestrune::desktop::test
