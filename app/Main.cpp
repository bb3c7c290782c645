// The standalone program's entry point.
#include "app/KestruneApplication.h"

START_JUCE_APPLICATION(kestrune::desktop::KestruneApplication)
