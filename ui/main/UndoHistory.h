#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::desktop {

// One undo step: the whole editor state as undo-state text, and the short name of the edit that
// led to it (empty for the first state).
struct HistoryEntry {
    std::string text;
    std::string label;
};

// The linear undo history of the edit session: entries oldest first and a cursor on the one the
// editor shows. Bounded by count and by the bytes of stored text, but never below two entries,
// so one step back stays possible whatever the size of a state.
class UndoHistory {
public:
    static constexpr std::size_t kDefaultMaxEntries = 128;
    static constexpr std::size_t kDefaultMaxBytes = 0x2000000;

    explicit UndoHistory(std::size_t maxEntries = kDefaultMaxEntries, std::size_t maxBytes = kDefaultMaxBytes)
        : maxEntries_(maxEntries), maxBytes_(maxBytes)
    {
    }

    // Forgets everything: the history holds `text` alone, unlabelled, under the cursor.
    void Reset(std::string text);
    // Records a new state after the cursor, dropping the redo branch. A text identical to the
    // one under the cursor records nothing (and keeps the redo branch): false. An empty history
    // is reset to the text instead (false; the label is not kept).
    bool Push(std::string text, std::string label);
    // Move the cursor one step when possible; return the entry under it (an empty entry when the
    // history is empty).
    const HistoryEntry& StepBack();
    const HistoryEntry& StepForward();

    bool CanUndo() const { return !entries_.empty() && cursor_ > 0; }
    bool CanRedo() const { return cursor_ + 1 < entries_.size(); }
    const std::vector<HistoryEntry>& Entries() const { return entries_; }
    std::size_t Cursor() const { return cursor_; }
    // The label of the step an undo would leave, or a redo would take; empty when there is none.
    std::string_view UndoLabel() const;
    std::string_view RedoLabel() const;

private:
    const HistoryEntry& UnderCursor() const;

    std::vector<HistoryEntry> entries_;
    std::size_t cursor_ = 0;
    std::size_t maxEntries_;
    std::size_t maxBytes_;
};

} // namespace kestrune::desktop
