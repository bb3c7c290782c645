#include "ui/common/KestruneLookAndFeel.h"

#include "ui/common/ThemeColours.h"
#include "ui/common/UiFont.h"

namespace kestrune::desktop {

KestruneLookAndFeel::KestruneLookAndFeel() { ApplyThemeColours(*this); }

juce::Typeface::Ptr KestruneLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    return EmbeddedTypeface(font.isBold());
}

} // namespace kestrune::desktop
