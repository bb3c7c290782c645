// The session's side of the plug-in bridge: edits go out against the revision last seen and the
// bridge's answer comes back as the new current state.
#include "ui/main/EditSession.h"

#include "model/SanitizePatch.h"
#include "ui/main/SoundComparison.h"

#include <utility>

namespace kestrune::desktop {

bool EditSession::SubmitSoundState(plugin::HostState state, bool updateEndpoint)
{
    if (applying_)
        return false;
    current_ = std::move(state);
    dsp::SanitizePatch(current_.patch);

    // An edit made while the morph rests at an end point is an edit of that end point; an edit
    // of a blend leaves both alone.
    if (updateEndpoint && !morphPreview_ && recording_ && !restoring_ && !recalling_) {
        if (current_.morphPosition == 0.0f)
            current_.patchA = current_.patch;
        else if (current_.morphPosition == 1.0f)
            current_.patchB = current_.patch;
    }

    if (bridge_ == nullptr) {
        client_.SendPatchToEngine(current_.patch);
        client_.ApplySessionState(current_, {});
    } else if (!hostSyncEnabled_) {
        client_.ApplySessionState(current_, {});
    } else if (!PublishToHostNow()) {
        return false;
    }
    MarkSubmitted();
    return true;
}

bool EditSession::PublishToHost(plugin::HostState state)
{
    if (applying_)
        return false;
    current_ = std::move(state);
    if (bridge_ == nullptr || !hostSyncEnabled_)
        return true;
    return PublishToHostNow();
}

bool EditSession::PublishToHostNow()
{
    if (bridge_ == nullptr)
        return true;
    const ApplyEditResult result = bridge_->ApplyEdit(current_, lastSynced_.state, lastSynced_.revision);
    plugin::HostSnapshot snapshot = bridge_->GetSnapshot();
    const bool accepted = result.applied && snapshot.revision == result.revision;
    AdoptSnapshot(std::move(snapshot), accepted);
    return accepted;
}

void EditSession::PullFromHost()
{
    if (bridge_ != nullptr && hostSyncEnabled_)
        AdoptSnapshot(bridge_->GetSnapshot(), false);
}

void EditSession::AdoptSnapshot(plugin::HostSnapshot snapshot, bool ownEdit)
{
    const bool revisionChanged = snapshot.revision != lastSynced_.revision;
    const bool viewChanged = snapshot.state.view != lastSynced_.state.view;
    const FlagScope applying(applying_);

    lastSynced_ = std::move(snapshot);
    const plugin::HostState& synced = lastSynced_.state;
    static_cast<dsp::HostPatch&>(current_) = synced; // the sound with its tempo-sync and latch flags
    if (revisionChanged) {
        current_ = synced;
        // A state the host brought may hold a sound that is not the blend of its pair.
        if (!ownEdit)
            morphPreview_ = !BlendIsSound(current_.patchA, current_.patchB, current_.morphPosition, current_.patch);
    }
    dsp::SanitizePatch(current_.patch);

    SessionChange change;
    change.sound = true;
    change.identity = revisionChanged;
    change.view = viewChanged;
    change.reload = revisionChanged && !ownEdit;
    client_.ApplySessionState(current_, change);

    // The host replaced the session: both histories start again from its state.
    if (recording_ && revisionChanged && !ownEdit) {
        ClearPendingLabel();
        designEpoch_ = ++epochCounter_;
        restartPending_ = false;
        RestartHistory();
        undoHistory_.Reset(client_.SerializeUndoState());
        client_.UndoHistoryChanged();
    }
}

} // namespace kestrune::desktop
