#pragma once
#include "engine/ExpressionInputs.h"
#include "model/ControlId.h"
#include "model/ExpressionProgram.h"
#include "model/Modulation.h"

#include <array>

namespace kestrune::desktop {

// What a draft expression does to its control over time: the compiled draft combined with its
// route the way the engine combines them, sampled across the expression's duration with every
// input but time frozen at the values of the last computation.
class ExpressionPreview {
public:
    static constexpr int kSampleCount = 129;

    struct Sample {
        float value = 0.0f; // control units
        double seconds = 0.0;
        bool limited = false; // the control's range cut the value
    };

    // Recomputes the curve when invalidated or when x, the tempo or a route send changed.
    void Compute(dsp::ControlId target, const dsp::ModulationRoute& route, const dsp::ExpressionProgram& program,
                 const dsp::ExpressionInputs& inputs, float tempoBpm);
    void Invalidate() { dirty = true; }

    // The route's output for these inputs: control units for transforms and shapes, else a
    // normalised position.
    float Evaluate(const dsp::ExpressionInputs& inputs) const;
    float ToControlValue(float output) const;
    // Where the running expression stands, as a fraction of the duration; -1 when not live.
    float CursorPosition(const dsp::ExpressionInputs& inputs, bool live) const;
    Sample SampleAt(float fraction) const;

    const std::array<float, kSampleCount>& Curve() const { return curve; }
    float DurationSeconds() const { return duration; }
    float Base() const { return base; }
    float Minimum() const { return minimum; }
    float Maximum() const { return maximum; }
    bool IsDirty() const { return dirty; }

private:
    bool SetsValue() const; // transform mode or a shape: the output is in control units
    double Tempo() const;   // the tempo the curve runs at

    std::array<float, kSampleCount> curve = {};
    float duration = 2.0f;
    float base = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
    dsp::ControlId target = dsp::kNoControl;
    dsp::ModulationRoute route = {};
    dsp::ExpressionProgram program = {};
    dsp::ExpressionInputs inputs = {};
    float lastX = 0.0f;
    float tempo = 120.0f;
    float low = 0.0f;
    float high = 1.0f;
    bool dirty = true;
};

} // namespace kestrune::desktop
