/*
 * Describes the instrument's controls as constant tables and converts between a control's value
 * and its normalised position. The row list is turned into an index by id, and the inspector pages
 * are copied out of that index, so a range or default is edited in one row and reaches every page
 * showing the control. The index and the pages are computed by the compiler, which lets other
 * start-up code use them before main and lets threads read them without locks. Lookups go through
 * FindControlDescriptor, whose null result marks an id without a row. ValueToNormalized also
 * relies on the mapping table of ControlMapping.h, which is itself built at run time on first use.
 */
#include "model/ControlTable.h"
#include "model/ControlMapping.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrune::dsp {
namespace {

// Every live control, in id order. Retired ids have no row.
constexpr ControlDescriptor kDescriptors[] = {
    {0, "GAIN", "OUTPUT", 0.0f, 1.0f, 0.24f, ControlScale::Linear, "", 1.0f, true},
    {1, "VELOCITY", "EXPRESSION", 0.0f, 1.0f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {2, "SINE", "OSC", 0.0f, 1.0f, 0.08f, ControlScale::Linear, "", 1.0f, true},
    {3, "SAW", "OSC", 0.0f, 1.0f, 0.86f, ControlScale::Linear, "", 1.0f, true},
    {4, "SQUARE", "OSC", 0.0f, 1.0f, 0.06f, ControlScale::Linear, "", 1.0f, true},
    {5, "TRIANGLE", "OSC", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {6, "NOISE", "OSC", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {7, "PULSE", "OSC", 0.02f, 0.98f, 0.5f, ControlScale::Linear, "", 1.0f, true},
    {8, "DRIFT", "OSC", 0.0f, 20.0f, 0.8f, ControlScale::Linear, " ct", 1.0f, true},
    {9, "CUTOFF", "FILTER", 20.0f, 24000.0f, 5200.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {10, "RESONANCE", "FILTER", 0.0f, 0.995f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {11, "DRIVE", "FILTER", 0.0f, 1.0f, 0.04f, ControlScale::Linear, "", 1.0f, true},
    {12, "KEYTRACK", "FILTER", -1.0f, 2.0f, 0.2f, ControlScale::Linear, "", 1.0f, true},
    {13, "ENV→FILTER", "FILTER", -1.0f, 1.0f, 0.28f, ControlScale::Linear, "", 1.0f, true},
    {14, "ATTACK", "ENVELOPE", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {15, "DECAY", "ENVELOPE", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {16, "SUSTAIN", "ENVELOPE", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {17, "RELEASE", "ENVELOPE", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {18, "OP1 RATIO", "OPERATORS", 0.0625f, 32.0f, 1.0f, ControlScale::Ratio, "x", 0.58f, true},
    {19, "OP1 LEVEL", "OPERATORS", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {20, "OP1 FB", "OPERATORS", 0.0f, 6.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {21, "ATTACK", "OP1 ENV", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {22, "DECAY", "OP1 ENV", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {23, "SUSTAIN", "OP1 ENV", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {24, "RELEASE", "OP1 ENV", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {25, "OP2 RATIO", "OPERATORS", 0.0625f, 32.0f, 2.0f, ControlScale::Ratio, "x", 0.58f, true},
    {26, "OP2 LEVEL", "OPERATORS", 0.0f, 2.0f, 0.55f, ControlScale::Linear, "", 1.0f, true},
    {27, "OP2 FB", "OPERATORS", 0.0f, 6.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {28, "ATTACK", "OP2 ENV", 0.0001f, 10.0f, 0.003f, ControlScale::Exponential, " s", 1.0f, true},
    {29, "DECAY", "OP2 ENV", 0.0001f, 20.0f, 0.2f, ControlScale::Exponential, " s", 1.0f, true},
    {30, "SUSTAIN", "OP2 ENV", 0.0f, 1.0f, 0.4f, ControlScale::Linear, "", 1.0f, true},
    {31, "RELEASE", "OP2 ENV", 0.0001f, 30.0f, 0.22f, ControlScale::Exponential, " s", 1.0f, true},
    {32, "OP3 RATIO", "OPERATORS", 0.0625f, 32.0f, 3.0f, ControlScale::Ratio, "x", 0.58f, true},
    {33, "OP3 LEVEL", "OPERATORS", 0.0f, 2.0f, 0.2f, ControlScale::Linear, "", 1.0f, true},
    {34, "OP3 FB", "OPERATORS", 0.0f, 6.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {35, "ATTACK", "OP3 ENV", 0.0001f, 10.0f, 0.002f, ControlScale::Exponential, " s", 1.0f, true},
    {36, "DECAY", "OP3 ENV", 0.0001f, 20.0f, 0.12f, ControlScale::Exponential, " s", 1.0f, true},
    {37, "SUSTAIN", "OP3 ENV", 0.0f, 1.0f, 0.2f, ControlScale::Linear, "", 1.0f, true},
    {38, "RELEASE", "OP3 ENV", 0.0001f, 30.0f, 0.16f, ControlScale::Exponential, " s", 1.0f, true},
    {39, "OP4 RATIO", "OPERATORS", 0.0625f, 32.0f, 1.0f, ControlScale::Ratio, "x", 0.58f, true},
    {40, "OP4 LEVEL", "OPERATORS", 0.0f, 2.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {41, "OP4 FB", "OPERATORS", 0.0f, 6.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {42, "ATTACK", "OP4 ENV", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {43, "DECAY", "OP4 ENV", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {44, "SUSTAIN", "OP4 ENV", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {45, "RELEASE", "OP4 ENV", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {46, "2 → 1", "FM MATRIX", 0.0f, 20.0f, 1.5f, ControlScale::Linear, "", 1.0f, true},
    {47, "3 → 1", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {48, "4 → 1", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {49, "1 → 2", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {50, "3 → 2", "FM MATRIX", 0.0f, 20.0f, 0.5f, ControlScale::Linear, "", 1.0f, true},
    {51, "4 → 2", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {52, "1 → 3", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {53, "2 → 3", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {54, "4 → 3", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {55, "1 → 4", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {56, "2 → 4", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {57, "3 → 4", "FM MATRIX", 0.0f, 20.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {58, "PARTIALS", "HARMONICS", 1.0f, 48.0f, 18.0f, ControlScale::Stepped, "", 1.0f, true},
    {59, "SLOPE", "HARMONICS", 0.05f, 6.0f, 1.15f, ControlScale::Exponential, "", 1.0f, true},
    {60, "ODD / EVEN", "HARMONICS", -1.0f, 1.0f, 0.05f, ControlScale::Linear, "", 1.0f, true},
    {61, "STRETCH", "HARMONICS", -0.95f, 4.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {62, "SHIMMER", "MOTION", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {69, "SUBTRACTIVE", "SOURCES", 0.0f, 2.0f, 0.48f, ControlScale::Linear, "", 1.0f, true},
    {70, "FM", "SOURCES", 0.0f, 2.0f, 0.22f, ControlScale::Linear, "", 1.0f, true},
    {71, "ADDITIVE", "SOURCES", 0.0f, 2.0f, 0.3f, ControlScale::Linear, "", 1.0f, true},
    {73, "SUB LEVEL", "ENGINE MIX", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {74, "FM LEVEL", "ENGINE MIX", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {75, "ADD LEVEL", "ENGINE MIX", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {77, "SUB DRIVE", "ENGINE COLOR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {78, "FM DRIVE", "ENGINE COLOR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {79, "ADD DRIVE", "ENGINE COLOR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {81, "SUB TONE", "ENGINE COLOR", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {82, "FM TONE", "ENGINE COLOR", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {83, "ADD TONE", "ENGINE COLOR", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {85, "ATTACK", "AMP ADSR", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {86, "DECAY", "AMP ADSR", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {87, "SUSTAIN", "AMP ADSR", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {88, "RELEASE", "AMP ADSR", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {89, "FILTER", "FILTER ADSR", 20.0f, 24000.0f, 18000.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {90, "RESONANCE", "FILTER ADSR", 0.0f, 0.995f, 0.08f, ControlScale::Linear, "", 1.0f, true},
    {91, "F ATTACK", "FILTER ADSR", 0.0001f, 10.0f, 0.002f, ControlScale::Exponential, " s", 1.0f, true},
    {92, "F DECAY", "FILTER ADSR", 0.0001f, 20.0f, 0.24f, ControlScale::Exponential, " s", 1.0f, true},
    {93, "F SUSTAIN", "FILTER ADSR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {94, "F RELEASE", "FILTER ADSR", 0.0001f, 30.0f, 0.2f, ControlScale::Exponential, " s", 1.0f, true},
    {95, "FILTER AMT", "FILTER ADSR", -1.0f, 1.0f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {96, "ATTACK", "AMP ADSR", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {97, "DECAY", "AMP ADSR", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {98, "SUSTAIN", "AMP ADSR", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {99, "RELEASE", "AMP ADSR", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {100, "FILTER", "FILTER ADSR", 20.0f, 24000.0f, 18000.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {101, "RESONANCE", "FILTER ADSR", 0.0f, 0.995f, 0.08f, ControlScale::Linear, "", 1.0f, true},
    {102, "F ATTACK", "FILTER ADSR", 0.0001f, 10.0f, 0.002f, ControlScale::Exponential, " s", 1.0f, true},
    {103, "F DECAY", "FILTER ADSR", 0.0001f, 20.0f, 0.24f, ControlScale::Exponential, " s", 1.0f, true},
    {104, "F SUSTAIN", "FILTER ADSR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {105, "F RELEASE", "FILTER ADSR", 0.0001f, 30.0f, 0.2f, ControlScale::Exponential, " s", 1.0f, true},
    {106, "FILTER AMT", "FILTER ADSR", -1.0f, 1.0f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {107, "ATTACK", "AMP ADSR", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {108, "DECAY", "AMP ADSR", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {109, "SUSTAIN", "AMP ADSR", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {110, "RELEASE", "AMP ADSR", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {111, "FILTER", "FILTER ADSR", 20.0f, 24000.0f, 18000.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {112, "RESONANCE", "FILTER ADSR", 0.0f, 0.995f, 0.08f, ControlScale::Linear, "", 1.0f, true},
    {113, "F ATTACK", "FILTER ADSR", 0.0001f, 10.0f, 0.002f, ControlScale::Exponential, " s", 1.0f, true},
    {114, "F DECAY", "FILTER ADSR", 0.0001f, 20.0f, 0.24f, ControlScale::Exponential, " s", 1.0f, true},
    {115, "F SUSTAIN", "FILTER ADSR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {116, "F RELEASE", "FILTER ADSR", 0.0001f, 30.0f, 0.2f, ControlScale::Exponential, " s", 1.0f, true},
    {117, "FILTER AMT", "FILTER ADSR", -1.0f, 1.0f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {129, "SUB → DELAY", "DELAY SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {130, "FM → DELAY", "DELAY SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {131, "ADD → DELAY", "DELAY SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {133, "SUB → VERB", "REVERB SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {134, "FM → VERB", "REVERB SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {135, "ADD → VERB", "REVERB SEND", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {137, "UNISON", "VOICE", 1.0f, 8.0f, 1.0f, ControlScale::Stepped, "", 1.0f, true},
    {138, "DETUNE", "VOICE", 0.0f, 80.0f, 8.0f, ControlScale::Linear, " ct", 1.0f, true},
    {139, "WIDTH", "VOICE", 0.0f, 1.0f, 0.78f, ControlScale::Linear, "", 1.0f, true},
    {140, "PHASE", "UNISON", 0.0f, 1.0f, 0.35f, ControlScale::Linear, "", 1.0f, true},
    {141, "SATURATION", "OUTPUT", 0.0f, 1.0f, 0.03f, ControlScale::Linear, "", 1.0f, true},
    {142, "TONE", "COLOR", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {143, "CHORUS", "CHORUS", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {144, "RATE", "CHORUS", 0.01f, 20.0f, 0.27f, ControlScale::Exponential, " Hz", 1.0f, true},
    {145, "CHORUS DEPTH", "CHORUS", 0.0f, 30.0f, 3.5f, ControlScale::Linear, " ms", 1.0f, true},
    {146, "DELAY", "DELAY", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {147, "TIME", "DELAY", 0.001f, 4.0f, 0.31f, ControlScale::Exponential, " s", 1.0f, true},
    {148, "FEEDBACK", "DELAY", 0.0f, 0.98f, 0.28f, ControlScale::Linear, "", 1.0f, true},
    {149, "SPACE", "OUTPUT", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {150, "SIZE", "REVERB", 0.0f, 1.0f, 0.62f, ControlScale::Linear, "", 1.0f, true},
    {151, "DECAY", "REVERB", 0.1f, 30.0f, 2.8f, ControlScale::Exponential, " s", 1.0f, true},
    {152, "DAMPING", "REVERB", 0.0f, 1.0f, 0.48f, ControlScale::Linear, "", 1.0f, true},
    {153, "WIDTH", "REVERB", 0.0f, 1.0f, 0.92f, ControlScale::Linear, "", 1.0f, true},
    {154, "LFO 1 RATE", "MODULATION", 0.01f, 40.0f, 1.0f, ControlScale::Exponential, " Hz", 0.62f, true},
    {155, "LFO 1 DEPTH", "MODULATION", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 0.9f, true},
    {156, "LFO 2 RATE", "MODULATION", 0.01f, 40.0f, 0.17f, ControlScale::Exponential, " Hz", 0.62f, true},
    {157, "LFO 2 DEPTH", "MODULATION", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 0.9f, true},
    {158, "OSC 1 LEVEL", "CLASSIC", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {159, "OSC 1 TUNE", "CLASSIC", -24.0f, 24.0f, 0.0f, ControlScale::Stepped, " st", 1.0f, true},
    {160, "OSC 1 FINE", "CLASSIC", -100.0f, 100.0f, 0.0f, ControlScale::Fine, " ct", 1.0f, true},
    {161, "OSC 2 LEVEL", "CLASSIC", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {162, "OSC 2 TUNE", "CLASSIC", -24.0f, 24.0f, 0.0f, ControlScale::Stepped, " st", 1.0f, true},
    {163, "OSC 2 FINE", "CLASSIC", -100.0f, 100.0f, 0.0f, ControlScale::Fine, " ct", 1.0f, true},
    {164, "OSC 2 PULSE", "CLASSIC", 0.02f, 0.98f, 0.5f, ControlScale::Linear, "", 1.0f, true},
    {176, "WARMTH", "OUTPUT COLOR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {177, "MACRO 1", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {178, "MACRO 2", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {179, "MACRO 3", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {180, "MACRO 4", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {181, "MACRO 5", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {182, "MACRO 6", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {183, "MACRO 7", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {184, "MACRO 8", "RELATIVE MACROS", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, false},
    {185, "BRIGHT", "WHOLE SOUND / FILTER", 20.0f, 24000.0f, 24000.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {186, "RATE", "SUB / VIBRATO", 0.01f, 40.0f, 5.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {187, "DEPTH", "SUB / VIBRATO", 0.0f, 200.0f, 0.0f, ControlScale::Linear, " ct", 1.0f, true},
    {188, "RATE", "FM / VIBRATO", 0.01f, 40.0f, 5.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {189, "DEPTH", "FM / VIBRATO", 0.0f, 200.0f, 0.0f, ControlScale::Linear, " ct", 1.0f, true},
    {190, "RATE", "ADD / VIBRATO", 0.01f, 40.0f, 5.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {191, "DEPTH", "ADD / VIBRATO", 0.0f, 200.0f, 0.0f, ControlScale::Linear, " ct", 1.0f, true},
    {194, "GAIN", "MASTER OUTPUT", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {195, "RESONANCE", "MASTER OUTPUT", 0.0f, 0.995f, 0.1f, ControlScale::Linear, "", 1.0f, true},
    {196, "TONE", "MASTER OUTPUT", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {197, "WIDTH", "MASTER OUTPUT", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {198, "OP1 OUTPUT", "FM OUTPUT", 0.0f, 1.0f, 1.0f, ControlScale::Stepped, "", 1.0f, true},
    {199, "OP2 OUTPUT", "FM OUTPUT", 0.0f, 1.0f, 0.0f, ControlScale::Stepped, "", 1.0f, true},
    {200, "OP3 OUTPUT", "FM OUTPUT", 0.0f, 1.0f, 0.0f, ControlScale::Stepped, "", 1.0f, true},
    {201, "OP4 OUTPUT", "FM OUTPUT", 0.0f, 1.0f, 0.0f, ControlScale::Stepped, "", 1.0f, true},
    {202, "TABLE", "WAVETABLE", 0.0f, 11.0f, 0.0f, ControlScale::Stepped, "", 1.0f, true},
    {203, "POSITION", "WAVETABLE", 0.0f, 1.0f, 0.35f, ControlScale::Linear, "", 1.0f, true},
    {204, "WEIGHT", "WAVETABLE", 0.0f, 2.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {205, "LEVEL", "WAVETABLE", 0.0f, 2.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {206, "DRIVE", "WAVETABLE", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {207, "TONE", "WAVETABLE", -1.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {208, "ATTACK", "AMP ADSR", 0.0001f, 10.0f, 0.008f, ControlScale::Exponential, " s", 1.0f, true},
    {209, "DECAY", "AMP ADSR", 0.0001f, 20.0f, 0.18f, ControlScale::Exponential, " s", 1.0f, true},
    {210, "SUSTAIN", "AMP ADSR", 0.0f, 1.0f, 0.72f, ControlScale::Linear, "", 1.0f, true},
    {211, "RELEASE", "AMP ADSR", 0.0001f, 30.0f, 0.28f, ControlScale::Exponential, " s", 1.0f, true},
    {212, "FILTER", "FILTER ADSR", 20.0f, 24000.0f, 18000.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {213, "RESONANCE", "FILTER ADSR", 0.0f, 0.995f, 0.08f, ControlScale::Linear, "", 1.0f, true},
    {214, "F ATTACK", "FILTER ADSR", 0.0001f, 10.0f, 0.002f, ControlScale::Exponential, " s", 1.0f, true},
    {215, "F DECAY", "FILTER ADSR", 0.0001f, 20.0f, 0.24f, ControlScale::Exponential, " s", 1.0f, true},
    {216, "F SUSTAIN", "FILTER ADSR", 0.0f, 1.0f, 0.0f, ControlScale::Linear, "", 1.0f, true},
    {217, "F RELEASE", "FILTER ADSR", 0.0001f, 30.0f, 0.2f, ControlScale::Exponential, " s", 1.0f, true},
    {218, "FILTER AMT", "FILTER ADSR", -1.0f, 1.0f, 0.18f, ControlScale::Linear, "", 1.0f, true},
    {219, "DELAY SEND", "WAVETABLE", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {220, "REVERB SEND", "WAVETABLE", 0.0f, 1.0f, 1.0f, ControlScale::Linear, "", 1.0f, true},
    {221, "VIBRATO RATE", "WAVETABLE", 0.01f, 40.0f, 5.0f, ControlScale::Exponential, " Hz", 1.0f, true},
    {222, "VIBRATO DEPTH", "WAVETABLE", 0.0f, 200.0f, 0.0f, ControlScale::Linear, " ct", 1.0f, true},
    {223, "ENABLED", "WAVETABLE", 0.0f, 1.0f, 1.0f, ControlScale::Stepped, "", 1.0f, true},
    {224, "FILTER TYPE", "WAVETABLE", 0.0f, 5.0f, 1.0f, ControlScale::Stepped, "", 1.0f, true},
    {225, "PITCH", "WAVETABLE", -24.0f, 24.0f, 0.0f, ControlScale::Linear, " st", 1.0f, true},
};

// Turns the row list into an array addressed by control id, so a lookup is one load and not a
// search. Because it runs during compilation, a row whose id is 226 or more is an out-of-range
// write that stops the build. A duplicate id does not: the later row silently replaces the earlier
// one, so ids must be kept unique by hand.
constexpr std::array<const ControlDescriptor*, kControlCount> BuildIndex()
{
    // The braces set every slot to null. Ids without a row, such as 63 to 68 or 72, keep that
    // null, and it is the sole mark of a retired control.
    std::array<const ControlDescriptor*, kControlCount> index{};
    // The loop variable has to be a reference: the index stores its address, which must be that of
    // the row in kDescriptors and not of a copy that ends with the iteration.
    for (const ControlDescriptor& d : kDescriptors)
        index[d.id] = &d;
    return index;
}

// Being constexpr, the index exists before any dynamic initialisation runs, so static objects
// elsewhere may look up descriptors in their constructors whatever the order of initialisation.
constexpr auto kIndex = BuildIndex();

// Inspector pages. One page entry: a control and, where the page relabels it, its name and section.
struct PageEntry {
    ControlId id;
    const char* name = nullptr;
    // Takes effect only together with a name. An entry that gives a name must give a section too,
    // or the page's record ends up with a null section.
    const char* section = nullptr;
};

// A page's descriptor records, copied from the table so range, default, scale, unit and drag
// factor are always the table's.
template <std::size_t N>
constexpr std::array<ControlDescriptor, N> Page(const PageEntry (&entries)[N])
{
    // N is deduced from the entry list, so adding an entry to a page needs no count to be updated.
    std::array<ControlDescriptor, N> page{};
    for (std::size_t i = 0; i < N; ++i) {
        // Copies the whole row, so relabelling a page's record leaves the table untouched. A
        // retired id would dereference null here, and since the pages are constexpr that is a
        // compile error: retiring a control means removing it from the pages first.
        page[i] = *kIndex[entries[i].id];
        // The name alone decides whether a page relabels a control. To change just the section,
        // the entry must repeat the name, as {8, "DRIFT", "MOTION"} does; without a name the
        // table's own name and section stay.
        if (entries[i].name != nullptr) {
            page[i].name = entries[i].name;
            page[i].section = entries[i].section;
        }
    }
    return page;
}

// A title with a view of the page's records. It owns nothing, so the array behind the span must
// have static storage, as the kSurface arrays below do.
struct SurfacePage {
    const char* title;
    std::span<const ControlDescriptor> controls;
};

// The order of the entries is the order of the records in the span that callers get, and it is
// independent of the ids: this page starts with 3, 4, 2. A control may appear on several pages;
// 141 is also on pages 7, 9, 16, 17 and 18.
constexpr auto kSurface0 = Page({
    {3}, {4}, {2}, {7}, {8}, {6}, {9}, {10}, {11}, {13}, {12}, {141}
});
// Shows ratio, level and feedback of the four operators. Each operator owns a block of seven ids,
// so the same control of the next operator is 7 higher: 18, 25, 32, 39 are the ratios.
constexpr auto kSurface1 = Page({
    {18}, {19}, {20}, {25}, {26}, {27}, {32}, {33}, {34}, {39}, {40}, {41}
});
// Pages 2 to 5 each show one operator's full block of seven ids. The first three are relabelled
// because the page already belongs to one operator; the envelope entries keep their table names
// and sections, here "OP1 ENV".
constexpr auto kSurface2 = Page({
    {18, "RATIO", "OP1"}, {19, "LEVEL", "OP1"}, {20, "FEEDBACK", "OP1"}, {21}, {22}, {23}, {24}
});
constexpr auto kSurface3 = Page({
    {25, "RATIO", "OP2"}, {26, "LEVEL", "OP2"}, {27, "FEEDBACK", "OP2"}, {28}, {29}, {30}, {31}
});
constexpr auto kSurface4 = Page({
    {32, "RATIO", "OP3"}, {33, "LEVEL", "OP3"}, {34, "FEEDBACK", "OP3"}, {35}, {36}, {37}, {38}
});
constexpr auto kSurface5 = Page({
    {39, "RATIO", "OP4"}, {40, "LEVEL", "OP4"}, {41, "FEEDBACK", "OP4"}, {42}, {43}, {44}, {45}
});
// The twelve routes between different operators, grouped by the operator they lead to: 46 to 48
// lead to operator 1, 49 to 51 to operator 2, and so on. An operator's feedback on itself is not
// among them; it is on the operator pages as 20, 27, 34 and 41.
constexpr auto kSurface6 = Page({
    {46}, {47}, {48}, {49}, {50}, {51}, {52}, {53}, {54}, {55}, {56}, {57}
});
// DRIFT is the same control 8 as on page 0, merely listed under another section, so an edit on
// either page changes one value.
constexpr auto kSurface7 = Page({
    {58}, {59}, {60}, {61}, {62}, {8, "DRIFT", "MOTION"}, {14}, {15}, {16}, {17}, {139}, {141}
});
constexpr auto kSurface9 = Page({
    {69}, {70}, {71}, {9, "CUTOFF", "SHAPE"}, {10, "RESONANCE", "SHAPE"}, {11, "DRIVE", "SHAPE"}, {137},
    {138}, {139}, {141}, {149}
});
constexpr auto kSurface10 = Page({
    {73}, {74}, {75}, {77}, {78}, {79}, {81}, {82}, {83}
});
// Shares controls 73 to 75 with page 10. Their names are repeated unchanged just so that the
// section can become "DRY".
constexpr auto kSurface11 = Page({
    {73, "SUB LEVEL", "DRY"}, {74, "FM LEVEL", "DRY"}, {75, "ADD LEVEL", "DRY"}, {129}, {130}, {131}, {133},
    {134}, {135}
});
// Pages 12, 13, 14 and 23 have one layout: the engine's level, then eleven consecutive ids with
// four amp envelope controls, filter and resonance, four filter envelope controls and the filter
// amount. The blocks start at 85, 96, 107 and 208, so a control's counterpart in another engine
// lies at the same distance from its block's start: the filter amounts are 95, 106, 117 and 218.
constexpr auto kSurface12 = Page({
    {73, "LEVEL", "ENGINE"}, {85}, {86}, {87}, {88}, {89}, {90}, {91}, {92}, {93}, {94}, {95}
});
constexpr auto kSurface13 = Page({
    {74, "LEVEL", "ENGINE"}, {96}, {97}, {98}, {99}, {100}, {101}, {102}, {103}, {104}, {105}, {106}
});
constexpr auto kSurface14 = Page({
    {75, "LEVEL", "ENGINE"}, {107}, {108}, {109}, {110}, {111}, {112}, {113}, {114}, {115}, {116}, {117}
});
// Uses controls 14 to 17, the envelope that page 7 lists under its table names, together with the
// filter amount, velocity and gain.
constexpr auto kSurface16 = Page({
    {14, "ATTACK", "AMP ENV"}, {15, "DECAY", "AMP ENV"}, {16, "SUSTAIN", "AMP ENV"},
    {17, "RELEASE", "AMP ENV"}, {13, "FILTER AMT", "ROUTING"}, {1}, {0}, {141}
});
constexpr auto kSurface17 = Page({
    {137, "VOICES", "UNISON"}, {138, "DETUNE", "UNISON"}, {139, "WIDTH", "UNISON"}, {140},
    {8, "DRIFT", "VOICE"}, {1, "VELOCITY", "VOICE"}, {0}, {141}
});
// Begins with the eight macro controls, 177 to 184, which are the ones the table marks as not
// modulatable, and then follows with the master output, colour and effect controls.
constexpr auto kSurface18 = Page({
    {177}, {178}, {179}, {180}, {181}, {182}, {183}, {184}, {194}, {195}, {196}, {197}, {185}, {176},
    {141, "OVERDRIVE", "COLOR"}, {142}, {143}, {144}, {146}, {147}, {148}, {149, "REVERB", "REVERB"}, {150},
    {151}, {152}, {153}
});
constexpr auto kSurface19 = Page({
    {154}, {155}, {156}, {157}
});
constexpr auto kSurface20 = Page({
    {158}, {159}, {160}, {161}, {162}, {163}, {164}
});
// Rate and depth alternate, one pair per layer. The names are just "RATE" and "DEPTH", so the
// section, such as "FM / VIBRATO", is what tells the pairs apart.
constexpr auto kSurface21 = Page({
    {186}, {187}, {188}, {189}, {190}, {191}
});
// PITCH is listed first although its id, 225, is the highest, another case where page order does
// not follow id order.
constexpr auto kSurface22 = Page({
    {225}, {202}, {203}, {204}, {205}, {206}, {207}, {219}, {220}, {221}, {222}, {223}, {224}
});
constexpr auto kSurface23 = Page({
    {205, "LEVEL", "ENGINE"}, {208}, {209}, {210}, {211}, {212}, {213}, {214}, {215}, {216}, {217}, {218}
});


// The position in this array is the surface number, and ShapeSurfaceFor and EngineSurfaceFor
// return those numbers as literals, so rows must not be moved or removed. Numbers 8 and 15 stay as
// empty rows to keep the later ones in place. A new page goes at the end together with a higher
// kControlSurfaceCount; if the count grows without a row, the extra slot has a null title instead
// of an empty one.
constexpr SurfacePage kSurfaces[kControlSurfaceCount] = {
    {"SUBTRACTIVE / ENGINE", kSurface0},
    {"FM / OPERATORS", kSurface1},
    {"FM / OPERATOR 1", kSurface2},
    {"FM / OPERATOR 2", kSurface3},
    {"FM / OPERATOR 3", kSurface4},
    {"FM / OPERATOR 4", kSurface5},
    {"FM / ROUTING MATRIX", kSurface6},
    {"ADDITIVE / HARMONIC BODY", kSurface7},
    {"", {}},
    {"HYBRID / SOURCE MIX", kSurface9},
    {"MIX / ENGINE LEVEL + COLOR", kSurface10},
    {"BUS / LEVEL + DELAY + REVERB SENDS", kSurface11},
    {"PERFORMANCE / SUBTRACTIVE SHAPE", kSurface12},
    {"PERFORMANCE / FM SHAPE", kSurface13},
    {"PERFORMANCE / ADDITIVE SHAPE", kSurface14},
    {"", {}},
    {"ENVELOPE / RELEASE STAGES AT KEY-UP", kSurface16},
    {"VOICE / UNISON", kSurface17},
    {"EFFECTS / SPACE", kSurface18},
    {"MODULATION / LFO + ROUTES", kSurface19},
    {"CLASSIC / OSCILLATORS", kSurface20},
    {"LAYER VIBRATO", kSurface21},
    {"WAVETABLE", kSurface22},
    {"PERFORMANCE / WAVETABLE SHAPE", kSurface23},
};

} // namespace

// The one test both conversion directions share, so they cannot disagree about a control's curve.
// Stepped and Fine controls count as linear here.
bool UsesExponentialMapping(const ControlDescriptor& d)
{
    // A minimum above 0 is required because the exponential formulas divide by it and take a
    // logarithm. A row with a minimum of 0 or less falls back to the linear mapping whatever its
    // scale says.
    return (d.scale == ControlScale::Exponential || d.scale == ControlScale::Ratio) && d.min > 0.0f;
}

// Returns a pointer into constant data that stays valid for the whole run, or null for a retired
// id and for anything from 226 up, which covers kNoControl and the 65535 used in files. Callers
// have to test for null before reading the record.
const ControlDescriptor* FindControlDescriptor(ControlId id)
{
    return id < kControlCount ? kIndex[id] : nullptr;
}

// Separates the two reasons for a null descriptor: true for a gap inside 0..225, such as 72, and
// false for an id beyond the table, such as kNoControl. False therefore does not mean that the
// control exists.
bool IsRetiredControl(ControlId id)
{
    return id < kControlCount && kIndex[id] == nullptr;
}

// Maps a position in 0..1 to the control's value. For CUTOFF, 20 to 24000 Hz, position 0.5 gives
// 20 * sqrt(1200), about 693 Hz, where a linear mapping would give 12010. NormalizedToMapped in
// ControlMapping.h repeats these expressions and promises equal results to the bit, so a change to
// the arithmetic has to be made in both places.
float NormalizedToValue(ControlId id, float position)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    // An id without a row gives 0, which is also a legal value of many controls, so the result
    // alone does not show that the id was unknown.
    if (d == nullptr)
        return 0.0f;
    // Positions outside 0..1 are pulled to the nearest end, so a caller that overshoots gets the
    // minimum or maximum.
    const float t = std::clamp(position, 0.0f, 1.0f);
    float v = d->min + (d->max - d->min) * t;
    // Equal steps of position multiply the value by equal factors. An operator ratio runs from
    // 0.0625 to 32, a factor of 512, so the middle is 0.0625 * sqrt(512), about 1.41.
    if (UsesExponentialMapping(*d))
        v = d->min * std::pow(d->max / d->min, t);
    // Rounds to a whole number, with halves going away from zero: UNISON, 1 to 8, at position 0.5
    // is 4.5 and becomes 5.
    if (d->scale == ControlScale::Stepped)
        v = std::round(v);
    // Floating-point error in the power or the sum can land just past an end, so the result is
    // limited once more and stays within the descriptor's range.
    return std::clamp(v, d->min, d->max);
}

// The inverse of NormalizedToValue, except that a stepped control does not get its exact position
// back: UNISON at 0.5 becomes 5 voices, and 5 maps to 4/7, about 0.571. Values outside the range
// are limited first, so the result lies between 0 and 1 apart from rounding.
float ValueToNormalized(ControlId id, float value)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    // An empty range would make the divisions below divide by zero, so such a control reports
    // position 0, as an unknown id does.
    if (d == nullptr || !(d->min < d->max))
        return 0.0f;
    // Limiting comes before the logarithm: a value of 0 or below on an exponential control would
    // otherwise give minus infinity or NaN.
    const float c = std::clamp(value, d->min, d->max);
    // The divisor log(max / min) comes from the mapping table, which saves a second logarithm per
    // call. MappingOf does not check its index; the descriptor test above guarantees an id below
    // 226. The first call may build that table, so nothing running inside BuildControlMappings may
    // reach this line: entering the initialisation of a static again from within itself is
    // undefined behaviour.
    if (UsesExponentialMapping(*d))
        return std::log(c / d->min) / MappingOf(id).logRange;
    return (c - d->min) / (d->max - d->min);
}

// The span views static data, so callers may keep it. It is empty for surfaces 8 and 15 and for
// numbers from 24 up. Its records are the page's own copies, so match them to other descriptors by
// id, not by address, and expect the names to differ: 141 is "SATURATION" in the table and
// "OVERDRIVE" on page 18.
std::span<const ControlDescriptor> ControlsOfSurface(ControlSurface surface)
{
    return surface < kControlSurfaceCount ? kSurfaces[surface].controls : std::span<const ControlDescriptor>{};
}

// Numbers from 24 up give an empty string and not null, so the result can be used as text without
// a test.
const char* ControlSurfaceTitle(ControlSurface surface)
{
    return surface < kControlSurfaceCount ? kSurfaces[surface].title : "";
}

// A fixed list of ids, not derived from names or units: the operator levels 19, 26, 33 and 40 and
// the master gain 194 are not in it. The block 69 to 76 includes the retired ids 72 and 76, so
// true does not imply that the control has a descriptor.
bool IsLevelControl(ControlId id)
{
    return id == 0 || (id >= 69 && id <= 76) || id == 158 || id == 161 || id == 204 || id == 205;
}

// Gives the page with the envelope and filter controls of an engine slot. Slots 1 and 2 lead to
// the FM and additive pages and slot 3 to the empty page 15; any other number, 0 included, gets
// the subtractive page 12. The literals are positions in kSurfaces.
ControlSurface ShapeSurfaceFor(std::uint8_t slot)
{
    switch (slot) {
    case 1: return 13;
    case 2: return 14;
    case 3: return 15;
    default: return 12;
    }
}

// Gives the main page of an architecture. The retired one maps to page 8, which has no controls
// and an empty title, so callers must cope with an empty page. Values not named in the switch get
// the subtractive page 0.
ControlSurface EngineSurfaceFor(Architecture architecture)
{
    switch (architecture) {
    case Architecture::Fm: return 1;
    case Architecture::Additive: return 7;
    case Architecture::Retired: return 8;
    case Architecture::Hybrid: return 9;
    default: return 0;
    }
}

// Ruling out the macro controls means that one macro cannot move another, so no chains or loops of
// macros can arise. Retired ids and kNoControl fail the descriptor test. With the present rows the
// result equals the modulatable flag, but this function does not read that flag, so changing it in
// a row has no effect here.
bool IsMacroTargetable(ControlId id)
{
    return FindControlDescriptor(id) != nullptr && !IsMacroControl(id);
}

} // namespace kestrune::dsp
