/*
 * Keeps editor states in a vector with a cursor on the current one. Push cuts off what lies after
 * the cursor, appends, then trims from the oldest end; the step methods only move the cursor.
 * References and label views they return point into the vector, so the next Push or Reset can
 * invalidate them.
 */
#include "ui/main/UndoHistory.h"

#include <numeric>
#include <utility>

namespace kestrune::desktop {
namespace {

const HistoryEntry kNoEntry;

} // namespace

void UndoHistory::Reset(std::string text)
{
    entries_.clear();
    entries_.push_back({std::move(text), {}});
    cursor_ = 0;
}

bool UndoHistory::Push(std::string text, std::string label)
{
    if (entries_.empty()) {
        Reset(std::move(text));
        return false;
    }
    if (entries_[cursor_].text == text)
        return false;

    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, entries_.end());
    entries_.push_back({std::move(text), std::move(label)});
    cursor_ = entries_.size() - 1;

    std::size_t bytes = std::accumulate(entries_.begin(), entries_.end(), std::size_t{0},
                                        [](std::size_t sum, const HistoryEntry& e) { return sum + e.text.size(); });
    std::size_t oldest = 0;
    // Dropping needs at least three entries left, so two survive even over the byte limit. With a
    // limit of 3, a fourth entry drops one and the cursor goes from 3 to 2.
    while (entries_.size() - oldest >= 3 && (entries_.size() - oldest > maxEntries_ || bytes > maxBytes_)) {
        bytes -= entries_[oldest].text.size();
        ++oldest;
        --cursor_;
    }
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(oldest));
    return true;
}

const HistoryEntry& UndoHistory::StepBack()
{
    if (cursor_ > 0)
        --cursor_;
    return UnderCursor();
}

const HistoryEntry& UndoHistory::StepForward()
{
    if (cursor_ + 1 < entries_.size())
        ++cursor_;
    return UnderCursor();
}

std::string_view UndoHistory::UndoLabel() const
{
    return CanUndo() ? std::string_view(entries_[cursor_].label) : std::string_view();
}

std::string_view UndoHistory::RedoLabel() const
{
    // A label belongs to the state its edit produced, so redo reads the next entry.
    return CanRedo() ? std::string_view(entries_[cursor_ + 1].label) : std::string_view();
}

const HistoryEntry& UndoHistory::UnderCursor() const { return entries_.empty() ? kNoEntry : entries_[cursor_]; }

} // namespace kestrune::desktop
