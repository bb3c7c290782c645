/*
 * Writes a HostState as text and reads it back. The text is a header line, a line of eight
 * settings and three length-prefixed patch blocks: the current sound, then morph ends A and B. The
 * settings and blocks carry no labels at this level, so writer and reader must keep the same
 * order. Reading moves one shared position in HostStateInput forward through these parts, and Fail
 * throws at the first one that does not fit. A state is returned only if the text has been used up
 * exactly.
 */
#include "plugin/state/HostStateText.h"

#include "io/PatchTextReader.h"
#include "io/PatchTextWriter.h"
#include "model/PatchDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace kestrune::plugin {
namespace {

constexpr char kLineFeed = '\n';
constexpr int kMorphDigits = 9; // enough significant digits to carry every float exactly

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// White space as the "C" locale classifies it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Number fields of the text, read the way a classic-locale stream extracts them: leading
// white space skipped, an optional sign, then the number.
class NumberReader {
public:
    // The reader holds a reference, so its steps move the caller's position, and the input must
    // outlive it.
    explicit NumberReader(HostStateInput& input) : input_(input) {}

    // The end reads as '\0', so a comparison with a line feed needs no separate end test. A zero
    // byte in the text looks the same, which is why the skipping loop asks AtEnd.
    char Peek() const { return AtEnd() ? '\0' : input_.text[input_.position]; }
    bool AtEnd() const { return input_.position >= input_.text.size(); }
    void Skip() { ++input_.position; }

    // False means no number, or one that does not fit the type. White space may have been passed
    // by then, which does not matter as both callers throw. For unsigned types from_chars takes no
    // minus, so a block length of -1 is refused.
    template <typename Integer>
    bool ReadInteger(Integer& value)
    {
        const char* first = SkipSpaceAndPlus();
        if (first == nullptr)
            return false;
        const auto [end, error] = std::from_chars(first, Last(), value);
        return Advance(end, error == std::errc{});
    }

    // A float; a value out of float range, an infinity or a NaN are read as not finite
    // (`finite` false) so that the caller can tell a bad value from a missing one.
    bool ReadFloat(float& value, bool& finite)
    {
        const char* first = SkipSpaceAndPlus();
        if (first == nullptr)
            return false;
        const auto [end, error] = std::from_chars(first, Last(), value, std::chars_format::general);
        // A number such as 1e50 is well formed but fits no float. Stepping past it lets the rest
        // of the line be checked, so that ReadSettingsLine can report a bad morph position instead
        // of a malformed line.
        if (error == std::errc::result_out_of_range) {
            finite = false;
            return Advance(end, true);
        }
        finite = std::isfinite(value);
        return Advance(end, error == std::errc{});
    }

private:
    const char* Last() const { return input_.text.data() + input_.text.size(); }

    // The first character of the number, or null when the field cannot start a number.
    const char* SkipSpaceAndPlus()
    {
        // Line feeds count as white space here, so the fields may be spread over several lines.
        while (!AtEnd() && IsSpace(Peek()))
            Skip();
        if (Peek() == '+') { // from_chars takes no plus; a sign is followed by the number itself
            Skip();
            // Without this test "+-5" would be read as -5. The point admits "+.5" for floats; for
            // an integer, from_chars then refuses it.
            if (!IsDigit(Peek()) && Peek() != '.')
                return nullptr;
        }
        return AtEnd() ? nullptr : input_.text.data() + input_.position;
    }

    bool Advance(const char* end, bool ok)
    {
        if (ok)
            input_.position = static_cast<std::size_t>(end - input_.text.data());
        return ok;
    }

    HostStateInput& input_;
};

// The fields as they stand in the text, not yet clamped. These initial values never reach a
// HostState, because ReadSettingsLine throws unless it has read all eight fields.
struct Settings {
    int hostTempoSync = 0;
    int latch = 0;
    float morph = 0.0f;
    bool morphFinite = true;
    std::int32_t view = 0, width = 0, height = 0, octave = 0;
    int keyboardShown = 0;
};

Settings ReadSettingsLine(HostStateInput& input)
{
    NumberReader reader(input);
    Settings s;
    // The && chain reads in text order and stops at the first failure. "1 0 0.25 1 1280 800 4 0"
    // means sync on, latch off, morph 0.25, view 1, 1280 by 800 pixels, octave 4 and the keyboard
    // hidden.
    const bool ok = reader.ReadInteger(s.hostTempoSync) && reader.ReadInteger(s.latch) &&
                    reader.ReadFloat(s.morph, s.morphFinite) && reader.ReadInteger(s.view) &&
                    reader.ReadInteger(s.width) && reader.ReadInteger(s.height) &&
                    reader.ReadInteger(s.octave) && reader.ReadInteger(s.keyboardShown);
    // The line feed must follow the last number directly; a trailing space or a carriage return
    // makes the line invalid.
    if (!ok || reader.Peek() != kLineFeed)
        Fail(kInvalidHostSettingsMessage);
    reader.Skip();
    if (!s.morphFinite)
        Fail(kInvalidMorphMessage);
    return s;
}

void AppendFlag(std::string& out, bool on) { out += on ? '1' : '0'; }

template <typename Number, typename... Format>
void AppendNumber(std::string& out, Number value, Format... format)
{
    // A 64-bit integer takes at most 20 characters and a float with nine digits fewer still, so
    // the buffer cannot run out and the error code is not looked at.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    out.append(buffer, result.ptr);
}

void AppendSettingsLine(std::string& out, const HostState& state)
{
    AppendFlag(out, state.hostTempoSync);
    out += ' ';
    AppendFlag(out, state.keyboardLatch);
    out += ' ';
    // A position that is not finite would make the whole text unreadable; it means "at A".
    const float morph = std::isfinite(state.morphPosition) ? state.morphPosition : 0.0f;
    AppendNumber(out, morph, std::chars_format::general, kMorphDigits); // as %.9g
    // These go out unclamped; ReadHostState brings them into range.
    for (const std::int32_t value : {state.view, state.width, state.height, state.octave}) {
        out += ' ';
        AppendNumber(out, value);
    }
    out += ' ';
    AppendFlag(out, state.keyboardShown);
    out += kLineFeed;
}

std::string PatchBlockText(const dsp::Patch& patch, std::string name, const std::vector<std::string>& tags)
{
    io::PatchDocument document;
    document.patch = patch;
    document.name = std::move(name);
    document.tags = tags;
    return io::WritePatchText(document);
}

std::size_t DecimalDigits(std::size_t value)
{
    // Starting at 1 counts 0 as one digit, matching what AppendNumber writes for it.
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

void WriteHostStateBlock(std::string& out, std::string_view bytes)
{
    // Block "hello" becomes "5", a line feed and the five bytes: 1 + 1 + 5 = 7.
    const std::size_t added = DecimalDigits(bytes.size()) + 1 + bytes.size();
    // The size of out is tested first because the subtraction would otherwise wrap round. Both
    // tests precede the appending, so a refused block leaves out unchanged.
    if (out.size() > kHostStateByteLimit || added > kHostStateByteLimit - out.size())
        Fail(kHostStateTooLargeMessage);
    AppendNumber(out, bytes.size());
    out += kLineFeed;
    out.append(bytes);
}

std::string_view ReadHostStateBlock(HostStateInput& input)
{
    NumberReader reader(input);
    std::uint64_t length = 0;
    // The limit is checked on the 64-bit value, before the cast to std::size_t, which may be
    // narrower.
    if (!reader.ReadInteger(length) || length > kHostStateByteLimit || reader.Peek() != kLineFeed)
        Fail(kInvalidStateLengthMessage);
    reader.Skip();
    const std::size_t left = input.text.size() - input.position;
    // substr would silently shorten a block that runs past the end, so the length has to be
    // compared here.
    if (left < length)
        Fail(kTruncatedStateMessage);
    // The view points into the input text and is valid only as long as that text is.
    const std::string_view block = input.text.substr(input.position, static_cast<std::size_t>(length));
    input.position += block.size();
    return block;
}

std::string WriteHostState(const HostState& state)
{
    std::string out;
    out.append(kHostStateHeader);
    out += kLineFeed;
    AppendSettingsLine(out, state);
    WriteHostStateBlock(out, PatchBlockText(state.patch, state.name, state.tags));
    // The reader keeps just the patch of this block and the next, so their names and empty tags
    // are not restored.
    WriteHostStateBlock(out, PatchBlockText(state.patchA, "A", {}));
    WriteHostStateBlock(out, PatchBlockText(state.patchB, "B", {}));
    return out;
}

HostState ReadHostState(const char* text, std::size_t length)
{
    if (length > kHostStateByteLimit)
        Fail(kHostStateTooLargeMessage);
    HostStateInput input{text == nullptr ? std::string_view() : std::string_view(text, length)};

    // Without a line feed, find gives npos and the whole text is compared with the header. The
    // position set below then stays at the end of the text, where reading the settings fails.
    const std::size_t lineEnd = std::min(input.text.find(kLineFeed), input.text.size());
    if (input.text.substr(0, lineEnd) != kHostStateHeader)
        Fail(kUnsupportedHostStateMessage);
    input.position = std::min(lineEnd + 1, input.text.size());

    const Settings settings = ReadSettingsLine(input);

    HostState state;
    // These three reads must stay in the order WriteHostState uses, as each takes whatever block
    // comes next.
    io::PatchDocument current = io::ReadPatchText(ReadHostStateBlock(input));
    state.patch = current.patch;
    state.name = std::move(current.name);
    state.tags = std::move(current.tags);
    state.patchA = io::ReadPatchText(ReadHostStateBlock(input)).patch;
    state.patchB = io::ReadPatchText(ReadHostStateBlock(input)).patch;
    // Even a single line feed after the last block is refused.
    if (input.position != input.text.size())
        Fail(kTrailingStateDataMessage);

    // Window settings out of range are moved to the nearest limit, not refused: a width of 5000
    // becomes 2400. Any non-zero flag counts as on. The morph position is known to be finite by
    // now, which matters because std::clamp would let a NaN through.
    state.hostTempoSync = settings.hostTempoSync != 0;
    state.keyboardLatch = settings.latch != 0;
    state.keyboardShown = settings.keyboardShown != 0;
    state.morphPosition = std::clamp(settings.morph, 0.0f, 1.0f);
    state.view = std::clamp(settings.view, kMinHostView, kMaxHostView);
    state.width = std::clamp(settings.width, kMinEditorWidth, kMaxEditorWidth);
    state.height = std::clamp(settings.height, kMinEditorHeight, kMaxEditorHeight);
    state.octave = std::clamp(settings.octave, kMinKeyboardOctave, kMaxKeyboardOctave);
    return state;
}

} // namespace kestrune::plugin
