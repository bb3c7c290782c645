#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrune::desktop {

// The look-and-feel of every editor component: themed colours from the current palette, and the
// embedded DejaVu Sans for every font, so text measures the same on every machine.
class KestruneLookAndFeel : public juce::LookAndFeel_V4 {
public:
    KestruneLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
};

} // namespace kestrune::desktop
