/*
 * Parses recipe text line by line into a ModelRecipe, throwing at the first fault. ReadModelRecipe
 * checks the size, takes the header line, then feeds the remaining lines to a RecipeBuilder, which
 * sends each to a section, control or field reader by its first word. LineItems holds the reading
 * position within a line, and all readers of that line share it. Finish makes the checks that need
 * the whole text and hands the recipe over, so a caller never receives a partial one.
 */
#include "io/ModelRecipe.h"

#include "model/ControlTable.h"

#include <bitset>
#include <charconv>
#include <stdexcept>
#include <string>

namespace kestrune::io {
namespace {

constexpr std::string_view kHeaderWord = "KESTRUNE_MODEL";
constexpr int kFormatVersion = 1;

constexpr const char* kEmptyMessage = "Empty model recipe";
constexpr const char* kUnsupportedMessage = "Unsupported model recipe";
constexpr const char* kSectionMessage = "Invalid model section";
constexpr const char* kSectionSizeMessage = "Invalid model section size";
constexpr const char* kControlMessage = "Invalid model control";
constexpr const char* kControlIdMessage = "Invalid or duplicate model control ID";
constexpr const char* kControlDescriptionMessage = "Invalid model control description";
constexpr const char* kMacroBindingMessage = "Invalid model macro binding";
constexpr const char* kMacroNameMessage = "A model macro must have an expected name";
constexpr const char* kFieldMessage = "Invalid model field";
constexpr const char* kUnknownFieldMessage = "Unknown model field";
constexpr const char* kUnexpectedDataMessage = "Unexpected model data";
constexpr const char* kIncompleteMessage = "Model recipe is incomplete";
constexpr const char* kSiblingPatchMessage = "Model patch must be a sibling .kestrune file";
constexpr const char* kEmptySectionMessage = "Empty model section";

// Never returns, so the readers can carry on after a failed check as if the condition held.
[[noreturn]] void Refuse(const char* message) { throw std::runtime_error(message); }

// Blank space as the classic locale knows it; a line never holds its LF, so a CR
// before the LF is blank like any other.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the items of one line from left to right.
class LineItems {
public:
    // Only views the line; the recipe text must outlive this object and the words taken from it.
    explicit LineItems(std::string_view line) : line_(line) {}

    void SkipBlanks()
    {
        while (at_ < line_.size() && IsBlank(line_[at_]))
            ++at_;
    }

    // Does not skip blanks itself. Call SkipBlanks first where trailing blanks should count as the
    // end.
    bool AtEnd() const { return at_ >= line_.size(); }

    // The run of non-blank bytes after any blanks; empty at the end of the line.
    std::string_view Word()
    {
        SkipBlanks();
        const std::size_t start = at_;
        while (at_ < line_.size() && !IsBlank(line_[at_]))
            ++at_;
        return line_.substr(start, at_ - start);
    }

    // A decimal integer with an optional sign at the start of the next word; what
    // follows its digits is left unread.
    bool Integer(int& value)
    {
        SkipBlanks();
        std::size_t start = at_;
        if (start < line_.size() && line_[start] == '+') {
            ++start; // from_chars takes a minus sign only
            // Without this digit check "+-5" would pass, since from_chars would start at the minus
            // sign and accept it.
            if (start == line_.size() || line_[start] < '0' || line_[start] > '9')
                return false;
        }
        const char* first = line_.data() + start;
        const char* last = line_.data() + line_.size();
        const auto [end, error] = std::from_chars(first, last, value);
        // Covers a number too large for int as well as a word with no digits. The position then
        // stays at the start of the word.
        if (error != std::errc())
            return false;
        at_ = static_cast<std::size_t>(end - line_.data());
        return true;
    }

    // A whole word that is a decimal integer, as a control id is written.
    bool WholeInteger(int& value)
    {
        if (!Integer(value))
            return false;
        // Integer stops after the last digit, so "12x" gives 12 with the position at "x" and is
        // refused here.
        return AtEnd() || IsBlank(line_[at_]);
    }

    // A quoted value (a backslash takes the next byte literally) or a bare word.
    // False at the end of the line or when the closing quote is missing.
    bool Value(std::string& value)
    {
        SkipBlanks();
        if (AtEnd())
            return false;
        // Quotes matter only as the first byte of a value; a bare word runs to the next blank and
        // takes any later quote or backslash as it is.
        if (line_[at_] != '"') {
            value = std::string(Word());
            return true;
        }
        value.clear();
        for (std::size_t i = at_ + 1; i < line_.size(); ++i) {
            const char c = line_[i];
            if (c == '"') {
                // Moves past the closing quote, and no blank is needed after it: "A""B" reads as
                // two values. The position changes only on success.
                at_ = i + 1;
                return true;
            }
            if (c == '\\') {
                // A backslash at the very end of the line has no byte to protect, and the closing
                // quote is missing as well.
                if (++i == line_.size())
                    return false;
                value += line_[i];
            } else {
                value += c;
            }
        }
        return false;
    }

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

// The next line without its LF; `text` moves past it.
std::string_view TakeLine(std::string_view& text)
{
    // On a last line without LF, end is npos and substr takes all that is left.
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // npos + 1 would wrap to 0 and remove nothing, so the caller's loop would never end; the whole
    // rest is removed instead.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Looks at the word and the version only. Text after the version's digits is ignored, unlike the
// leftovers of later lines, which ReadLine refuses.
void ReadHeader(std::string_view line)
{
    LineItems items(line);
    const std::string_view word = items.Word();
    int version = 0;
    if (word != kHeaderWord || !items.Integer(version) || version != kFormatVersion)
        Refuse(kUnsupportedMessage);
}

// Gathers one recipe over many ReadLine calls, with the last section added taking the controls
// that follow. Finish moves the recipe out, so a builder serves for a single text.
class RecipeBuilder {
public:
    void ReadLine(std::string_view line)
    {
        LineItems items(line);
        const std::string_view word = items.Word();
        if (word == "section")
            ReadSection(items);
        else if (word == "control")
            ReadControl(items);
        else
            ReadField(word, items);
        // Each reader stops after the items it needs, so anything but blanks left here is one item
        // too many.
        items.SkipBlanks();
        if (!items.AtEnd())
            Refuse(kUnexpectedDataMessage);
    }

    ModelRecipe Finish()
    {
        // Description and note may be missing. An empty idsSeen_ means that no section received a
        // control.
        if (recipe_.name.empty() || recipe_.patch.empty() || recipe_.sections.empty() || idsSeen_.none())
            Refuse(kIncompleteMessage);
        if (!IsSiblingPatchName(recipe_.patch))
            Refuse(kSiblingPatchMessage);
        // Can be checked only at the end, because a section's controls arrive on the lines after
        // it.
        for (const ModelSection& section : recipe_.sections)
            if (section.controls.empty())
                Refuse(kEmptySectionMessage);
        return std::move(recipe_);
    }

private:
    void ReadSection(LineItems& items)
    {
        ModelSection section;
        if (!items.Value(section.title) || !items.Value(section.description))
            Refuse(kSectionMessage);
        if (section.title.empty() || section.title.size() > kMaxModelLabelBytes ||
            section.description.size() > kMaxModelDescriptionBytes)
            Refuse(kSectionSizeMessage);
        // Tested before the push, so the 16th section is accepted and the 17th refused.
        if (recipe_.sections.size() >= kMaxModelSections)
            Refuse(kSectionSizeMessage);
        recipe_.sections.push_back(std::move(section));
    }

    void ReadControl(LineItems& items)
    {
        // A control belongs to the section above it; this also keeps the call to back() below away
        // from an empty list.
        if (recipe_.sections.empty())
            Refuse(kControlMessage);
        int id = 0;
        ModelControl control;
        // All four items must be present. An empty description or macro name has to be written as
        // "".
        if (!items.WholeInteger(id) || !items.Value(control.label) || !items.Value(control.description) ||
            !items.Value(control.macroName))
            Refuse(kControlMessage);
        // The range is tested first because bitset::test throws std::out_of_range for a bad index,
        // which is not the std::runtime_error callers are promised.
        if (id < 0 || id >= dsp::kControlCount || idsSeen_.test(static_cast<std::size_t>(id)))
            Refuse(kControlIdMessage);
        idsSeen_.set(static_cast<std::size_t>(id));
        // Counts over all sections and includes the id just set, so 128 controls pass and the
        // 129th is refused.
        if (idsSeen_.count() > kMaxModelControls)
            Refuse(kControlIdMessage);
        control.id = static_cast<dsp::ControlId>(id);
        // An id inside the range may still have no descriptor, and such an id cannot be shown as a
        // control.
        if (dsp::FindControlDescriptor(control.id) == nullptr || control.label.empty() ||
            control.label.size() > kMaxModelLabelBytes || control.description.size() > kMaxModelDescriptionBytes)
            Refuse(kControlDescriptionMessage);
        const bool macro = dsp::IsMacroControl(control.id);
        // A macro name and a macro id go together: this refuses a name on a plain control, and the
        // next check a macro without one.
        if (control.macroName.size() > kMaxModelMacroNameBytes || (!control.macroName.empty() && !macro))
            Refuse(kMacroBindingMessage);
        if (macro && control.macroName.empty())
            Refuse(kMacroNameMessage);
        recipe_.sections.back().controls.push_back(std::move(control));
    }

    // Any other first word, the empty one included, names a field.
    void ReadField(std::string_view word, LineItems& items)
    {
        // Repeats are found by word, not by a filled target, since a first value of "" leaves the
        // target empty.
        for (const std::string& seen : fieldsSeen_)
            if (seen == word)
                Refuse(kFieldMessage);
        fieldsSeen_.emplace_back(word);
        std::string value;
        // Comes before the name is looked up, so an unknown field without a value is reported as
        // invalid and not as unknown.
        if (!items.Value(value) || value.size() > kMaxModelFieldBytes)
            Refuse(kFieldMessage);
        std::string* target = word == "name"          ? &recipe_.name
                              : word == "patch"       ? &recipe_.patch
                              : word == "description" ? &recipe_.description
                              : word == "note"        ? &recipe_.note
                                                      : nullptr;
        if (target == nullptr)
            Refuse(kUnknownFieldMessage);
        *target = std::move(value);
    }

    ModelRecipe recipe_;
    // One bit for each control id, shared by all sections, so an id can be used once in the whole
    // recipe.
    std::bitset<dsp::kControlCount> idsSeen_;
    std::vector<std::string> fieldsSeen_;
};

} // namespace

ModelRecipe ReadModelRecipe(std::string_view text)
{
    // Refuses by size before any parsing; a text of exactly 65536 bytes still passes.
    if (text.size() > kModelRecipeByteLimit)
        throw std::runtime_error(std::string(kModelRecipeTooLargeMessage));
    if (text.empty())
        Refuse(kEmptyMessage);
    // The header has to be the very first line, since blank lines and comments are skipped only
    // after it.
    ReadHeader(TakeLine(text));
    RecipeBuilder builder;
    while (!text.empty()) {
        const std::string_view line = TakeLine(text);
        // "#" marks a comment only as the first byte. A line holding nothing but blanks is not
        // skipped; it reaches ReadField, which finds no value and refuses it.
        if (line.empty() || line.front() == '#')
            continue;
        builder.ReadLine(line);
    }
    return builder.Finish();
}

} // namespace kestrune::io
