#pragma once
#include "io/FactoryPatchBuilding.h"
#include "io/ModellingInstruments.h"
#include "model/ControlId.h"
#include "model/Envelope.h"
#include "model/Patch.h"

#include <span>
#include <string>
#include <string_view>

// The steps every modelling instrument's builder takes, in this order:
// MakeInstrumentRecipe, SetInstrumentSources, its own sound values, four
// AddInstrumentGesture calls, SetInstrumentExpression.
namespace kestrune::io {

// One control a gesture moves, exponentially, by `depth`.
struct GestureTarget {
    dsp::ControlId control;
    float depth;
};

// Every envelope of an instrument bends its stages the same way: the factory curves
// with a straighter attack.
constexpr dsp::EnvelopeParams InstrumentEnvelope(float attackSeconds, float decaySeconds, float sustain,
                                                 float releaseSeconds)
{
    return FactoryEnvelope(attackSeconds, decaySeconds, sustain, releaseSeconds, -0.25f);
}

// Resets `entry` to the instrument's identity, its tagged document on the shared
// base sound, and a recipe with an empty "PLAYING" section and the "SPACE" section.
// A sustained instrument holds its notes; the others ring out.
void MakeInstrumentRecipe(ModellingInstrument& entry, std::string id, std::string name, std::string family,
                          std::string description, bool sustained);

// Sets the subtractive, FM and additive weights (the wavetable's to 0), switches on
// exactly the layers weighted above 0, and makes a single weighted layer the architecture.
void SetInstrumentSources(dsp::Patch& patch, float subtractive, float fm, float additive);

// Adds the next gesture: the next of macros 1 to 4, named "<instrument> / <gesture>",
// and its control in "PLAYING". Throws std::logic_error "Invalid factory instrument
// gesture" (a fifth gesture or over 32 targets) or "Factory gesture name is too long".
void AddInstrumentGesture(ModellingInstrument& entry, std::string_view gesture, std::string_view description,
                          std::span<const GestureTarget> targets);

// Gives each sounding layer's cutoff a route that follows the key and the velocity,
// then sanitises the sound. Throws std::logic_error "Invalid instrument expression".
void SetInstrumentExpression(ModellingInstrument& entry);

} // namespace kestrune::io
