#pragma once
#include <cstdint>

namespace kestrune::dsp {

inline constexpr int kMaxExpressionInstructions = 64;
inline constexpr int kExpressionTextBytes = 256; // at most 255 characters

// The operation that reads another route's output (value: route 0..23). The sound model
// looks for it without the engine's operation table, which checks that the codes agree.
inline constexpr std::uint8_t kExpressionOpSent = 39;

// One step of a compiled modulation expression. The operation codes are the
// engine's ExpressionOp table.
struct ExpressionInstruction {
    std::uint8_t op = 0;
    float value = 0.0f;        // constant, unit factor, direction, exponent, row, loop seconds
    std::uint8_t argument = 0; // input index of the push-input operation
    bool beats = false;        // the time operand of a timed operation counts beats
    float value2 = 0.0f;       // loop period in beats for loop-begin
};

// A compiled modulation expression held inside a modulation route. It is the
// only place a route keeps its expression text. All zero by default.
struct ExpressionProgram {
    ExpressionInstruction instructions[kMaxExpressionInstructions] = {};
    std::uint8_t count = 0;
    char text[kExpressionTextBytes] = {};
    bool valid = false;
    bool returns_shape = false;
    bool has_oscillator = false;
    bool has_loop = false;
    std::uint64_t text_hash = 0;
    float preview_seconds = 0.0f;
    float preview_beats = 0.0f;

    // Span in seconds that a preview curve of the program should cover at a tempo.
    float DurationSeconds(float bpm) const;
};

// FNV-1a over the bytes of a normalised expression text, with the basis the
// engine uses to recognise a changed expression.
inline constexpr std::uint64_t kExpressionHashBasis = 0x14650fb0739d0383ULL;
inline constexpr std::uint64_t kExpressionHashPrime = 0x100000001b3ULL;
std::uint64_t ExpressionTextHash(const char* bytes, std::uint64_t length);

} // namespace kestrune::dsp
