#pragma once
// The chord pad record sits with the chord functions in the layer below the model (the model's
// chord pad dice build progressions there), so that layer needs nothing from the model.
#include "ui/sequence/harmony/ChordKeyboard.h"
