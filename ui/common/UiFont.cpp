/*
 * Makes fonts by height and style, and builds the two embedded typefaces from font data linked
 * into the program.
 */
#include "ui/common/UiFont.h"

#include <KestruneFonts.h>

namespace kestrune::desktop {

juce::Font UiFont(float height, int styleFlags) { return juce::Font(height, styleFlags); }
juce::Font MakeUiFont(float height, int styleFlags) { return UiFont(height, styleFlags); }

juce::Typeface::Ptr EmbeddedTypeface(bool bold)
{
    // The first call builds both faces, whichever is asked for; later calls only hand out another
    // counted reference.
    static const juce::Typeface::Ptr regular =
        juce::Typeface::createSystemTypefaceFor(KestruneFonts::DejaVuSans_ttf, KestruneFonts::DejaVuSans_ttfSize);
    static const juce::Typeface::Ptr boldFace =
        juce::Typeface::createSystemTypefaceFor(KestruneFonts::DejaVuSansBold_ttf, KestruneFonts::DejaVuSansBold_ttfSize);
    return bold ? boldFace : regular;
}

} // namespace kestrune::desktop
