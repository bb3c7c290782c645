/*
 * Finds calls and their arguments by scanning names, commas and parentheses, without parsing the
 * expression. SplitExpressionParts and IsInsideEnvelopeBody keep a stack of the open calls, while
 * StripWrappedTiming calls itself for the arguments of a call and builds a new text. Names are
 * compared in lower case, but offsets and copied text refer to the text as written. Unbalanced
 * parentheses are tolerated, since a draft may be half typed.
 */
#include "ui/modulation/ExpressionParts.h"

#include <algorithm>
#include <cctype>

namespace kestrune::desktop::expression_builder {
namespace {

// The cast matters for bytes above 127, as in UTF-8 text: where char is signed they are negative,
// which the ctype functions do not accept.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
// The compiler reads line breaks as spaces, so a name and its "(" may be apart by any of these.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Where the name of the call whose "(" is at `paren` starts, blanks between them skipped;
// `paren` itself when the parenthesis has no name.
std::size_t CallNameStart(std::string_view text, std::size_t paren, std::size_t& nameEnd)
{
    // Walks backwards: for "env (x" with the parenthesis at 4, `end` stops at 3 and `start` at 0.
    std::size_t end = paren;
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    std::size_t start = end;
    while (start > 0 && IsNameChar(text[start - 1]))
        --start;
    if (start == end) {
        nameEnd = paren;
        return paren;
    }
    nameEnd = end;
    return start;
}

// The ")" that closes the "(" at `open`, or npos.
std::size_t MatchingParenthesis(std::string_view text, std::size_t open)
{
    // The first character read is the "(" at `open`, which makes the depth 1; the result is where
    // it returns to 0. In "(a(b)c" it does not, which gives npos.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// Offsets of the commas at the top level of an argument list.
std::vector<std::size_t> TopLevelCommas(std::string_view arguments)
{
    // In "f(a,b),2s" only the comma at 6 counts; the one at 3 is inside the inner call.
    std::vector<std::size_t> commas;
    int depth = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == ',' && depth == 0)
            commas.push_back(i);
    }
    return commas;
}

// Expects a lower-case name. Curves are not in the list, so StripWrappedTiming keeps their time.
bool IsTimedRampOrStep(const std::string& lowerName)
{
    return lowerName == "rampdown" || lowerName == "rampup" || lowerName == "stepdown" || lowerName == "stepup";
}

} // namespace

// Parts are added when a call closes, so inner ones come before outer ones. "loop(rampdown(0.5,
// 2s))" gives rampdown [5, 22), loop [0, 23) and loop body [5, 22). A call that is still open
// gives no part.
std::vector<ExpressionPart> SplitExpressionParts(std::string_view text)
{
    struct OpenCall {
        std::string name;
        std::size_t start;
        std::size_t argument; // start of the current argument
    };
    std::vector<OpenCall> open;
    std::vector<ExpressionPart> parts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') {
            std::size_t nameEnd = i;
            const std::size_t start = CallNameStart(text, i, nameEnd);
            open.push_back({Lower(text.substr(start, nameEnd - start)), start, i + 1});
        } else if (c == ',' && !open.empty()) {
            // Each comma moves the start forward, so at the closing parenthesis it marks the last
            // argument, which is taken as the body. Blanks after the comma belong to that range.
            open.back().argument = i + 1;
        } else if (c == ')' && !open.empty()) {
            // Moved out first because pop_back destroys the entry.
            OpenCall call = std::move(open.back());
            open.pop_back();
            const bool wrapper = call.name == "loop" || call.name == "env";
            parts.push_back({call.name.empty() ? std::string("group") : call.name, call.start, i + 1});
            if (wrapper)
                parts.push_back({call.name + " body", call.argument, i});
        }
    }
    return parts;
}

// Drops the time from ramps and steps: "loop(rampup(1, 4s))" becomes "loop(rampup(1))".
// `timingMoved` is set to true but not reset, so the caller has to start it as false.
std::string StripWrappedTiming(std::string_view text, bool& timingMoved, int depth)
{
    // Limits the recursion; calls nested deeper are copied unchanged.
    if (depth > 64)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.') {
            // A number with its unit ("2s", "500ms") is copied whole.
            const std::size_t start = i;
            while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.'))
                ++i;
            out.append(text.substr(start, i - start));
            continue;
        }
        // Operators, blanks and unnamed parentheses pass one at a time, so the content of a plain
        // group is scanned by this same loop.
        if (!IsNameStart(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t nameEnd = i;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        std::size_t open = nameEnd;
        while (open < text.size() && IsBlank(text[open]))
            ++open;
        // A name without a call, such as x. The blanks looked over are not consumed and get copied
        // in the next rounds.
        if (open >= text.size() || text[open] != '(') {
            out.append(text.substr(i, nameEnd - i));
            i = nameEnd;
            continue;
        }
        const std::size_t close = MatchingParenthesis(text, open);
        // No end to this call, so the rest is kept as it stands.
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const std::string name = Lower(text.substr(i, nameEnd - i));
        // A nested env is copied whole, so ramps inside it keep their own times.
        if (name == "env") {
            out.append(text.substr(i, close + 1 - i));
        } else {
            out.append(text.substr(i, open + 1 - i));
            const std::string_view arguments = text.substr(open + 1, close - open - 1);
            const std::vector<std::size_t> commas = TopLevelCommas(arguments);
            // Exactly two arguments mean a value and a time. The first is still searched for
            // nested calls; the second is left out with its comma.
            if (IsTimedRampOrStep(name) && commas.size() == 1) {
                out += StripWrappedTiming(arguments.substr(0, commas[0]), timingMoved, depth + 1);
                timingMoved = true;
            } else {
                out += StripWrappedTiming(arguments, timingMoved, depth + 1);
            }
            out.push_back(')');
        }
        i = close + 1;
    }
    return out;
}

// In "env(a,b,c,d,e,x)" position 14, the x, has five commas before it and is inside the body;
// position 13 has four and is not.
bool IsInsideEnvelopeBody(std::string_view text, std::size_t position)
{
    struct OpenCall {
        bool envelope;
        int commas;
    };
    std::vector<OpenCall> open;
    const std::size_t end = std::min(position, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '(') {
            std::size_t nameEnd = i;
            const std::size_t start = CallNameStart(text, i, nameEnd);
            open.push_back({Lower(text.substr(start, nameEnd - start)) == "env", 0});
        } else if (c == ',' && !open.empty()) {
            ++open.back().commas;
        } else if (c == ')' && !open.empty()) {
            open.pop_back();
        }
    }
    // Any enclosing env counts, not just the innermost call, so a position in a ramp within the
    // body is found too.
    return std::any_of(open.begin(), open.end(), [](const OpenCall& call) { return call.envelope && call.commas > 4; });
}

} // namespace kestrune::desktop::expression_builder
