/*
 * Fixes the numbers under which a sound's choices are stored. The dice also cast drawn integers
 * straight to some of these enums, so renumbering a value would change both saved sounds and the
 * result of a seed.
 */
#pragma once
#include <cstdint>

// Enumerations stored in the patch, one byte each. Values are the stored
// numbers; a damaged patch may hold any byte until it is sanitised.
namespace kestrune::dsp {

// Retired keeps 3 occupied, so Hybrid stays at 4.
enum class Architecture : std::uint8_t { Subtractive = 0, Fm = 1, Additive = 2, Retired = 3, Hybrid = 4 };
enum class Quality : std::uint8_t { Factor1 = 0, Factor2 = 1, Factor4 = 2 };
enum class ClassicWave : std::uint8_t { Saw = 0, Pulse = 1, Triangle = 2, Sine = 3 };
enum class FilterModel : std::uint8_t { Multimode = 0, Ladder = 1 };
enum class FilterMode : std::uint8_t { LowPass = 0, BandPass = 1, HighPass = 2, Notch = 3 };
enum class VoiceMode : std::uint8_t { Polyphonic = 0, Monophonic = 1 };
enum class PerformanceMode : std::uint8_t { Keys = 0, Arpeggio = 1, Sequence = 2 };

enum class LfoShape : std::uint8_t { Sine = 0, Triangle = 1, Saw = 2, Square = 3 };
// A random patch route draws 0..7, so it does not reach MidiCc or Expression.
enum class ModSourceKind : std::uint8_t {
    Envelope = 0, Lfo1 = 1, Lfo2 = 2, Velocity = 3, Key = 4, Pressure = 5,
    Timbre = 6, Random = 7, MidiCc = 8, Expression = 9
};
enum class ModMode : std::uint8_t { Add = 0, Absolute = 1, Transform = 2 };
enum class ModCurve : std::uint8_t { Linear = 0, SquareRoot = 1, Squared = 2, Sign = 3 };
enum class RelativeMode : std::uint8_t { Exponential = 0, Additive = 1 };

// Two rolls depend on unbroken runs here: 0..2 for audio sources and 4..8 for performance sources.
enum class EngineSignalSource : std::uint8_t {
    SubtractiveAudio = 0, FmAudio = 1, AdditiveAudio = 2, Retired = 3, AmpEnvelope = 4,
    NotePitch = 5, Velocity = 6, Pressure = 7, Timbre = 8, WavetableAudio = 9
};
enum class EngineRouteTarget : std::uint8_t { Control = 0, FilterBus = 1, MasterAudio = 2 };
enum class EngineRouteAdapter : std::uint8_t {
    Auto = 0, Direct = 1, EnvelopeFollower = 2, Rectify = 3, SampleHold = 4
};

enum class PatternDirection : std::uint8_t { Forward = 0, Backward = 1, PingPong = 2, Random = 3 };
// The rhythm dice draw one of six values, which covers this list exactly.
enum class NoteDirection : std::uint8_t { Up = 0, Down = 1, UpDown = 2, AsPlayed = 3, Random = 4, ChordRepeat = 5 };
enum class RhythmRouteMode : std::uint8_t { Add = 0, Multiply = 1 };

} // namespace kestrune::dsp
