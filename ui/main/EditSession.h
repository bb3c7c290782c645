#pragma once
#include "model/Patch.h"
#include "model/PatchDocument.h"
#include "plugin/state/HostState.h"
#include "plugin/state/HostedBridge.h"
#include "ui/design/VariationPreview.h"
#include "ui/main/DesignHistory.h"
#include "ui/main/UndoHistory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::desktop {

// What a state handed to the client's ApplySessionState may have changed.
struct SessionChange {
    bool sound = false;    // the sound
    bool identity = false; // name, tags, morph position, view, keyboard octave and visibility
    bool view = false;     // the view number
    bool reload = false;   // the host replaced the session: transient work is dropped too
};

// The one road of every change of the sound. The session keeps the current state (with the A/B
// morph pair), sends each sound to the engine (through the client) or to the plug-in's bridge
// (adopting its answer), groups edits into labelled undo steps that the client commits later,
// grows the tree of variations as steps are committed, and steps through the undo history by
// letting the client rebuild the editor from a stored undo-state text.
//
// Message thread only. Large (it holds two whole session states): create it on the heap or as a
// member of a heap object.
class EditSession {
public:
    // The owner of the session: the main window.
    class Client {
    public:
        virtual ~Client() = default;
        // The editor's present state.
        virtual plugin::HostState CaptureSessionState() = 0;
        // The whole editor as undo-state text.
        virtual std::string SerializeUndoState() = 0;
        // Rebuilds the editor from an undo-state text; throws on a bad text before changing anything.
        virtual void RestoreUndoState(const std::string& text) = 0;
        virtual VariationPreview BuildVariationPreview(const plugin::HostState& state) = 0;
        // Shows a state in every panel.
        virtual void ApplySessionState(const plugin::HostState& state, SessionChange change) = 0;
        // Hands a sound to the audio host (standalone program only).
        virtual void SendPatchToEngine(const dsp::Patch& patch) = 0;
        virtual void VariationsChanged() = 0;
        virtual void UndoHistoryChanged() = 0;
        // Asks for CommitPendingEdit to run soon, from the message loop.
        virtual void RequestCommit() = 0;
    };

    // Sets a session flag for a scope and puts back its earlier value.
    class FlagScope {
    public:
        explicit FlagScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
        ~FlagScope() { flag_ = previous_; }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;

    private:
        bool& flag_;
        bool previous_;
    };

    // `bridge` is the plug-in's, or null in the standalone program.
    EditSession(Client& client, HostedBridge* bridge);
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // ---- lifecycle
    // Captures the first state; the tree and the undo history start from it; recording begins.
    void Start();
    void Stop() { recording_ = false; }
    void EnableHostSync() { hostSyncEnabled_ = true; }

    // ---- naming and committing edits
    // Marks an edit pending (the first label of a pending edit wins) and asks for a commit.
    // Refused (false) before Start, while restoring and while applying a host snapshot.
    bool MarkEdited(std::string label);
    // Commits what is pending, then names the next edit.
    void BeginEdit(std::string label);
    void SetPendingLabel(std::string label) { pendingLabel_ = std::move(label); }
    void ClearPendingLabel();
    // Turns the pending edit into one undo step (and a variation, unless recalling).
    void CommitPendingEdit();

    // ---- the sound and the bridge
    // Makes a captured state current and sends its sound on; marks an edit pending. False when
    // the state was dropped (applying a snapshot) or the bridge refused it (its state was adopted).
    bool SubmitSoundState(plugin::HostState state, bool updateEndpoint);
    // Makes a state current and hands it to the bridge, without an undo step.
    bool PublishToHost(plugin::HostState state);
    bool PublishToHostNow();
    void PullFromHost();
    void AdoptSnapshot(plugin::HostSnapshot snapshot, bool ownEdit);

    // ---- the A/B morph pair
    float LocateOnMorphAxis(const dsp::Patch& patch);
    dsp::Patch SetMorphPosition(float position);
    void StoreEndpoint(const dsp::Patch& patch, bool toB);
    void SwapEndpoints();
    void SetEndpoints(const dsp::Patch& a, const dsp::Patch& b);
    void LoadSound(const dsp::Patch& patch);
    void LoadSoundWithSnapshots(const dsp::Patch& patch, const io::PatchSnapshots& snapshots);
    void MarkMorphPreview() { morphPreview_ = true; }

    // ---- epochs, restarts and undo
    // Starts a new design epoch (a document was loaded).
    void BumpChangeCount();
    // Restarts the tree of variations from a fresh capture, its root named after the sound.
    void RestartHistory();
    // As RestartHistory; the load's own commit then restarts the tree again instead of recording.
    void RestartHistoryAfterLoad();
    // One undo (or redo) step; returns the label of the step left, or an empty text when nothing
    // happened. A failing restore leaves the cursor where it was and rethrows.
    std::string StepUndo(bool redo);
    void SetSessionFile(std::string name) { current_.name = std::move(name); }

    // ---- the tree of variations
    void RecordVariation(const std::string& label);
    void RestartVariations(const plugin::HostState& state, bool nameRoot);
    void SelectVariation(std::uint64_t id) { designHistory_.Select(id); }
    void LabelVariation(std::uint64_t id, std::string text, bool notes);

    // ---- the design part of an undo state
    // A state as the tree stores it: without view, window size and keyboard visibility.
    static std::string WriteSessionText(const plugin::HostState& state);
    // Takes back the design part of a restored undo state. A state of another design epoch
    // leaves the tree alone and restarts it when the step ends. Throws on a bad design text
    // before changing anything.
    void RestoreSessionText(std::uint64_t epoch, std::uint64_t nodeId, std::optional<std::string_view> designText,
                            bool morphPreview);

    // ---- scoped flags held by the layout loader (restoring) and variation recall (recalling)
    [[nodiscard]] FlagScope HoldRestoring() { return FlagScope(restoring_); }
    [[nodiscard]] FlagScope HoldRecalling() { return FlagScope(recalling_); }

    // ---- reading
    const plugin::HostState& Current() const { return current_; }
    const plugin::HostSnapshot& LastSynced() const { return lastSynced_; }
    const UndoHistory& History() const { return undoHistory_; }
    const DesignHistory& Variations() const { return designHistory_; }
    bool IsRecording() const { return recording_; }
    bool IsRestoring() const { return restoring_; }
    bool IsPending() const { return pending_; }
    bool IsApplying() const { return applying_; }
    bool IsMorphPreview() const { return morphPreview_; }
    std::uint64_t DesignEpoch() const { return designEpoch_; }
    const std::string& PendingLabel() const { return pendingLabel_; }

private:
    // Marks the edit pending under its default label and asks for a commit, when edits are recorded.
    void MarkSubmitted();

    Client& client_;
    HostedBridge* bridge_;
    plugin::HostState current_;
    plugin::HostSnapshot lastSynced_;
    UndoHistory undoHistory_;
    DesignHistory designHistory_;
    bool recording_ = false;
    bool restoring_ = false;
    bool pending_ = false;
    bool applying_ = false;
    bool hostSyncEnabled_ = false;
    bool recalling_ = false;
    bool restartPending_ = false;
    bool morphPreview_ = false;
    std::uint64_t designEpoch_ = 0;
    std::uint64_t epochCounter_ = 0;
    std::string pendingLabel_;
};

} // namespace kestrune::desktop
