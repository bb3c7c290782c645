#pragma once
#include "ui/layout/LayoutAdjustment.h"
#include "ui/layout/LayoutIdentityRegistry.h"

#include <functional>

namespace kestrune::desktop {

// What a one-time migration of stored layouts is given each time the layout editor applies the
// layout: the registered elements, the adjustments it may rewrite or erase, and two services of
// the editor.
struct LayoutMigrationContext {
    const LayoutIdentityRegistry* registry = nullptr;
    LayoutAdjustments* adjustments = nullptr;
    // Forgets the bounds the editor last applied to the element at this layout path, so its
    // rewritten adjustment is applied from its source bounds.
    std::function<void(const juce::String& layoutPath)> forgetSource;
    // Writes the current geometry text (CR LF lines) beside the layout file under this name, or
    // under the next free name with a number in brackets when that file exists.
    std::function<void(const juce::String& fileName)> writeBackup;
};

// A migration: true when it changed the adjustments (the editor then saves).
using LayoutMigrationHook = bool (*)(LayoutMigrationContext&);

} // namespace kestrune::desktop
