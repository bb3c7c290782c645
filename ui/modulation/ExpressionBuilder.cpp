#include "ui/modulation/ExpressionBuilder.h"

#include "engine/ExpressionCompiler.h"
#include "model/ExpressionProgram.h"
#include "ui/modulation/ExpressionParts.h"
#include "ui/modulation/ExpressionText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace kestrune::desktop::expression_builder {
namespace {

constexpr std::size_t kTextLimitBytes = dsp::kExpressionTextBytes; // 255 characters and the end

constexpr const char* kSelectionMessage = "Select a complete expression or leave the selection empty.";
constexpr const char* kDraftTooLongMessage =
    "Shorten the draft to Kestrune's 255-character limit before using the builder.";
constexpr const char* kTimeMessage = "Time must be positive. Choose seconds, ms, beats or bars.";
constexpr const char* kDepthMessage = "Depth must be between 0 and 100%.";
constexpr const char* kLoopMessage = "Choose a positive loop period and a depth between 0 and 100%.";
constexpr const char* kEnvelopeMessage = "Envelope values must be between 0 and 100%.";
constexpr const char* kEnvelopeTotalMessage =
    "Attack + Decay + Release must total 100% or less. The remainder is hold time.";
constexpr const char* kBendMessage = "Bend must be between -100% (concave) and 100% (convex).";
constexpr const char* kUnknownMessage = "Unknown builder element.";
constexpr const char* kResultTooLongMessage =
    "This would exceed Kestrune's 255-character expression limit. Shorten the draft or select a smaller part.";
constexpr const char* kNotAddedPrefix = "Not added: ";

BuilderResult Refuse(std::string_view text, std::string message)
{
    BuilderResult result;
    result.text = std::string(text);
    result.message = std::move(message);
    return result;
}

bool IsPositiveTime(const Settings& settings)
{
    return std::isfinite(settings.time) && settings.time > 0.0 && !FormatExpressionTime(settings).empty();
}

// With no selection the element goes inside the LOOP and ENV wrappers that make up the whole
// draft, outermost first; an envelope is not put inside another envelope.
void DescendIntoWrappers(std::string_view text, Element element, std::size_t& start, std::size_t& end)
{
    const std::vector<ExpressionPart> parts = SplitExpressionParts(text);
    for (std::size_t i = parts.size(); i-- > 1;) {
        const ExpressionPart& body = parts[i];
        const bool wrapperBody = body.name == "loop body" || (body.name == "env body" && element != Element::Envelope);
        if (!wrapperBody)
            continue;
        const ExpressionPart& call = parts[i - 1];
        if (call.start >= start && call.end <= end &&
            text.substr(call.start, call.end - call.start) == TrimExpressionText(text.substr(start, end - start))) {
            start = body.start;
            end = body.end;
        }
    }
}

const char* RampOrStepName(Element element)
{
    switch (element) {
    case Element::RampDown: return "rampDown";
    case Element::RampUp: return "rampUp";
    case Element::StepDown: return "stepDown";
    case Element::StepUp: return "stepUp";
    default: return nullptr;
    }
}

} // namespace

bool IsUnitFraction(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

std::string FormatBuilderNumber(double value)
{
    char buffer[40] = {};
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 8);
    return error == std::errc{} ? std::string(buffer, end) : std::string();
}

std::string FormatExpressionTime(const Settings& settings)
{
    const std::string number = FormatBuilderNumber(settings.time);
    switch (settings.unit) {
    case 0: return number + "s";
    case 1: return number + "ms";
    case 2: return "beats(" + number + ")";
    case 3: return "bars(" + number + ")";
    default: return {};
    }
}

BuilderResult ApplyBuilderElement(std::string_view text, std::size_t selectionStart, std::size_t selectionEnd,
                                  Element element, const Settings& settings)
{
    if (selectionEnd < selectionStart || selectionEnd > text.size())
        return Refuse(text, kSelectionMessage);
    if (text.size() >= kTextLimitBytes)
        return Refuse(text, kDraftTooLongMessage);

    const bool selection = selectionStart != selectionEnd;
    std::size_t start = selection ? selectionStart : 0;
    std::size_t end = selection ? selectionEnd : text.size();
    if (!selection && element != Element::Loop)
        DescendIntoWrappers(text, element, start, end);
    const std::string operand = TrimExpressionText(text.substr(start, end - start));
    const bool identity = IsIdentityExpression(operand);

    if (element != Element::Loop) {
        if (!IsPositiveTime(settings))
            return Refuse(text, kTimeMessage);
        if (!IsUnitFraction(settings.depth))
            return Refuse(text, kDepthMessage);
    }

    const std::string d = FormatBuilderNumber(settings.depth);
    const std::string t = FormatExpressionTime(settings);
    std::string fragment;
    bool timingMoved = false;
    switch (element) {
    case Element::Loop:
        if (identity) {
            if (!IsUnitFraction(settings.depth) || !IsPositiveTime(settings))
                return Refuse(text, kLoopMessage);
            fragment = "LOOP(rampDown(" + d + "," + t + "))";
        } else {
            fragment = "LOOP(" + operand + ")";
        }
        break;
    case Element::Envelope: {
        const double fractions[] = {settings.attack, settings.decay, settings.sustain, settings.release};
        for (double f : fractions)
            if (!IsUnitFraction(f))
                return Refuse(text, kEnvelopeMessage);
        if (settings.attack + settings.decay + settings.release > 1.000001)
            return Refuse(text, kEnvelopeTotalMessage);
        const std::string body = identity ? "rampDown(" + d + ")" : StripWrappedTiming(operand, timingMoved);
        fragment = "ENV(" + FormatBuilderNumber(settings.attack) + "," + FormatBuilderNumber(settings.decay) + "," +
                   FormatBuilderNumber(settings.sustain) + "," + FormatBuilderNumber(settings.release) + "," + t +
                   "," + body + ")";
        break;
    }
    case Element::Oscillate: fragment = "oscillate(" + d + "," + t + ")"; break;
    case Element::RampDown:
    case Element::RampUp:
    case Element::StepDown:
    case Element::StepUp:
        fragment = std::string(RampOrStepName(element)) + "(" + d;
        if (!IsInsideEnvelopeBody(text, start))
            fragment += "," + t;
        fragment += ")";
        break;
    case Element::CurveUp:
    case Element::CurveDown:
        if (!std::isfinite(settings.bend) || settings.bend < -1.0 || settings.bend > 1.0)
            return Refuse(text, kBendMessage);
        fragment = std::string(element == Element::CurveUp ? "CurveUp(" : "CurveDown(") + d + "," + t + "," +
                   FormatBuilderNumber(settings.bend) + ")";
        break;
    }
    if (fragment.empty())
        return Refuse(text, kUnknownMessage);

    // A movement added with no selection joins the shape already there.
    if (!selection && static_cast<int>(element) >= static_cast<int>(Element::Oscillate) && !identity)
        fragment = "(" + operand + ")+" + fragment;

    std::string next;
    next.reserve(start + fragment.size() + (text.size() - end));
    next.append(text.substr(0, start)).append(fragment).append(text.substr(end));
    if (next.size() >= kTextLimitBytes)
        return Refuse(text, kResultTooLongMessage);
    const dsp::ExpressionCompileResult compiled = dsp::CompileExpression(next);
    if (!compiled.program.valid)
        return Refuse(text, std::string(kNotAddedPrefix) + compiled.error);

    BuilderResult result;
    result.text = std::move(next);
    result.fragment = std::move(fragment);
    result.rangeStart = start;
    result.rangeEnd = end;
    result.timingMoved = timingMoved;
    return result;
}

} // namespace kestrune::desktop::expression_builder
