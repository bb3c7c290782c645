#pragma once
#include "model/Patch.h"
#include "model/RelativeMacro.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrune::desktop {

// Opens the relative macro editor in an asynchronous dialog centred on `owner`; its apply
// button hands the edited macro to `onApply`.
void ShowRelativeMacroEditor(const dsp::Patch& patch, const dsp::RelativeMacro& macro, bool isNew,
                             juce::Component* owner, std::function<void(dsp::RelativeMacro)> onApply);

} // namespace kestrune::desktop
