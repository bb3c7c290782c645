/*
 * Collects edits under a pending label and turns them into undo steps when the client runs the
 * requested commit. The recording, restoring and applying flags keep state changes made by setup,
 * undo or a host snapshot from being marked as new edits. StepUndo commits pending work first,
 * then watches the epoch counter to learn whether the restore replaced the history.
 */
#include "ui/main/EditSession.h"

#include <utility>

namespace kestrune::desktop {
namespace {

constexpr const char* kDefaultEditLabel = "Sound edit";

} // namespace

EditSession::EditSession(Client& client, HostedBridge* bridge)
    : client_(client), bridge_(bridge), undoHistory_(UndoHistory::kDefaultMaxEntries, UndoHistory::kDefaultMaxBytes),
      designHistory_(DesignHistory::kDefaultMaxNodes, DesignHistory::kDefaultMaxBytes)
{
}

void EditSession::Start()
{
    current_ = client_.CaptureSessionState();
    RestartVariations(current_, false);
    undoHistory_.Reset(client_.SerializeUndoState());
    // Set last, so nothing marked during the setup above counts as an edit.
    recording_ = true;
    client_.UndoHistoryChanged();
}

bool EditSession::MarkEdited(std::string label)
{
    if (!recording_ || restoring_ || applying_)
        return false;
    pending_ = true;
    if (pendingLabel_.empty())
        pendingLabel_ = std::move(label);
    client_.RequestCommit();
    return true;
}

void EditSession::BeginEdit(std::string label)
{
    if (!recording_ || restoring_)
        return;
    // The commit clears the pending label, so the new name can only be stored after it.
    CommitPendingEdit();
    pendingLabel_ = std::move(label);
}

void EditSession::ClearPendingLabel()
{
    pending_ = false;
    pendingLabel_.clear();
}

void EditSession::MarkSubmitted()
{
    if (!recording_ || restoring_ || applying_)
        return;
    pending_ = true;
    if (pendingLabel_.empty())
        pendingLabel_ = kDefaultEditLabel;
    client_.RequestCommit();
}

void EditSession::CommitPendingEdit()
{
    // Several commit requests may arrive for one edit; the first commit clears the pending flag
    // and later ones stop here.
    if (!recording_ || restoring_ || !pending_)
        return;
    current_ = client_.CaptureSessionState();
    const std::string label = pendingLabel_.empty() ? std::string(kDefaultEditLabel) : pendingLabel_;
    pending_ = false;
    // After a load the tree restarts instead of gaining a node, yet the undo step below is still
    // pushed.
    if (restartPending_) {
        restartPending_ = false;
        RestartHistory();
    } else if (!recalling_) {
        RecordVariation(label);
    }
    undoHistory_.Push(client_.SerializeUndoState(), label);
    pendingLabel_.clear();
    client_.UndoHistoryChanged();
}

void EditSession::BumpChangeCount() { designEpoch_ = ++epochCounter_; }

void EditSession::RestartHistory() { RestartVariations(client_.CaptureSessionState(), true); }

void EditSession::RestartHistoryAfterLoad()
{
    restartPending_ = true;
    RestartHistory();
}

std::string EditSession::StepUndo(bool redo)
{
    if (!recording_ || restoring_)
        return {};
    CommitPendingEdit();
    // Pulling a new host revision resets the undo history, so whether a step exists is checked
    // only afterwards.
    if (bridge_ != nullptr && lastSynced_.hostChangeCount != bridge_->GetHostChangeCount())
        PullFromHost();
    if (redo ? !undoHistory_.CanRedo() : !undoHistory_.CanUndo())
        return {};

    const std::uint64_t epochBefore = epochCounter_;
    // Read before the cursor moves, because the label belongs to the step being left.
    std::string label(redo ? undoHistory_.RedoLabel() : undoHistory_.UndoLabel());
    try {
        const FlagScope restoring(restoring_);
        // A copy: the restore may reset the history under it (the host refused the restored state).
        const std::string text = (redo ? undoHistory_.StepForward() : undoHistory_.StepBack()).text;
        client_.RestoreUndoState(text);
    } catch (...) {
        // Steps the cursor the opposite way to undo the move made before the restore failed.
        if (redo)
            undoHistory_.StepBack();
        else
            undoHistory_.StepForward();
        ClearPendingLabel();
        client_.UndoHistoryChanged();
        throw;
    }

    // A changed counter means a new design epoch began during the restore, so the history starts
    // again from the present state and no step is reported.
    if (epochCounter_ != epochBefore) {
        undoHistory_.Reset(client_.SerializeUndoState());
        client_.UndoHistoryChanged();
        return {};
    }
    // Runs once the restoring flag is released, and replaces the plain notification when the tree
    // must restart.
    if (restartPending_) {
        restartPending_ = false;
        RestartHistory();
    } else {
        client_.VariationsChanged();
    }
    ClearPendingLabel();
    client_.UndoHistoryChanged();
    return label;
}

} // namespace kestrune::desktop
