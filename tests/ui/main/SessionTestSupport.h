#pragma once
// A recording stand-in for the main window as the edit session's client, and a plug-in bridge
// that keeps a revision and accepts or refuses edits as a plug-in instance does.
#include "plugin/state/HostStateText.h"
#include "ui/main/EditSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::desktop::test {

using plugin::HostSnapshot;
using plugin::HostState;

// Every sound of these tests differs from the others in its output gain.
inline constexpr float kStartGain = 0.24f;

// The client's half of the protocol the way the main window does it: captures the editor's
// state (with the session's A/B pair), writes and restores an undo state with its design part,
// and pushes a restored sound back through the session. Each call is logged by name.
class RecordingClient final : public EditSession::Client {
public:
    RecordingClient() : window(std::make_unique<HostState>()) {}

    void Attach(EditSession& s) { session = &s; }

    HostState CaptureSessionState() override
    {
        log.push_back("Capture");
        return CaptureQuietly();
    }

    // "FAKE_UNDO <epoch> <node> <morph preview> <has design>", then the design text and the
    // sound as host-state blocks.
    std::string SerializeUndoState() override
    {
        log.push_back("Serialize");
        const VariationNode* node = session->Variations().Current();
        std::ostringstream head;
        head << "FAKE_UNDO " << session->DesignEpoch() << ' ' << session->Variations().CurrentId() << ' '
             << session->IsMorphPreview() << ' ' << (node != nullptr) << '\n';
        std::string text = head.str();
        plugin::WriteHostStateBlock(text, node != nullptr ? node->sessionText : std::string());
        plugin::WriteHostStateBlock(text, EditSession::WriteSessionText(CaptureQuietly()));
        return text;
    }

    void RestoreUndoState(const std::string& text) override
    {
        log.push_back("Restore");
        if (failRestore)
            throw std::runtime_error("Invalid undo state");
        std::istringstream head(text);
        std::string magic;
        std::uint64_t epoch = 0, nodeId = 0;
        bool morphPreview = false, hasDesign = false;
        head >> magic >> epoch >> nodeId >> morphPreview >> hasDesign;
        plugin::HostStateInput input{text, text.find('\n') + 1};
        const std::string_view design = plugin::ReadHostStateBlock(input);
        const auto state = std::make_unique<HostState>(plugin::ReadHostState(plugin::ReadHostStateBlock(input)));

        session->RestoreSessionText(epoch, nodeId, hasDesign ? std::optional(design) : std::nullopt, morphPreview);
        window->patch = state->patch;
        window->name = state->name;
        window->tags = state->tags;
        window->morphPosition = state->morphPosition;
        session->SetEndpoints(state->patchA, state->patchB);
        session->SubmitSoundState(CaptureQuietly(), true);
    }

    // The preview names the state and carries its gain, so a test can tell whose preview a node holds.
    VariationPreview BuildVariationPreview(const HostState& state) override
    {
        log.push_back("Preview");
        VariationPreview preview;
        preview.summary = state.name;
        preview.outline[0] = state.patch.gain;
        return preview;
    }

    void ApplySessionState(const HostState& state, SessionChange change) override
    {
        log.push_back("Apply");
        changes.push_back(change);
        if (onApply) {
            const std::function<void()> hook = std::exchange(onApply, nullptr);
            hook();
        }
        window->patch = state.patch;
        if (change.sound && change.identity) {
            window->name = state.name;
            window->tags = state.tags;
            window->morphPosition = state.morphPosition;
            window->view = state.view;
        }
    }

    void SendPatchToEngine(const dsp::Patch& patch) override
    {
        log.push_back("Engine");
        engineGains.push_back(patch.gain);
    }
    void VariationsChanged() override { log.push_back("Variations"); }
    void UndoHistoryChanged() override { log.push_back("UndoChanged"); }
    void RequestCommit() override { log.push_back("RequestCommit"); }

    std::size_t Calls(const std::string& name) const
    {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), name));
    }

    EditSession* session = nullptr;
    std::unique_ptr<HostState> window; // the editor's own state
    bool failRestore = false;
    std::function<void()> onApply; // once: a panel reacting to the state it is shown
    std::vector<std::string> log;
    std::vector<SessionChange> changes;
    std::vector<float> engineGains;

private:
    HostState CaptureQuietly()
    {
        HostState state = *window;
        state.patchA = session->Current().patchA;
        state.patchB = session->Current().patchB;
        return state;
    }
};

// A plug-in instance as the bridge shows it: a state with a revision and a host change count.
// The host can automate the gain (the change count moves, the revision stays), load a state of
// its own (both move), or restore one while an edit notifies it (the edit is then refused).
class FakeBridge final : public HostedBridge {
public:
    FakeBridge() : host(std::make_unique<HostSnapshot>()) { host->revision = 1; }

    HostSnapshot GetSnapshot() override
    {
        ++snapshotCalls;
        HostSnapshot snapshot = *host;
        if (gainStep > 0.0f) // the host keeps the parameter at its own resolution
            snapshot.state.patch.gain = std::round(snapshot.state.patch.gain / gainStep) * gainStep;
        return snapshot;
    }
    std::uint64_t GetHostChangeCount() const override { return host->hostChangeCount; }

    ApplyEditResult ApplyEdit(const HostState& edited, const HostState& previous, std::uint64_t expectedRevision) override
    {
        ++editCalls;
        previousGain = previous.patch.gain;
        if (expectedRevision != host->revision)
            return {};
        if (restoreDuringEdit) {
            HostLoad(*restoreDuringEdit);
            restoreDuringEdit.reset();
            return {};
        }
        host->state = edited;
        ++host->revision;
        ++host->hostChangeCount;
        const std::uint64_t revision = host->revision;
        if (restoreAfterEdit) { // the host answers the state-change notification with a restore
            HostLoad(*restoreAfterEdit);
            restoreAfterEdit.reset();
        }
        return {revision, true};
    }
    void BeginGesture() override {}
    void EndGestures() override {}

    void Automate(float gain)
    {
        host->state.patch.gain = gain;
        ++host->hostChangeCount;
    }
    void HostLoad(const HostState& state)
    {
        host->state = state;
        ++host->revision;
        ++host->hostChangeCount;
    }

    std::unique_ptr<HostSnapshot> host;
    float gainStep = 0.0f;
    std::optional<HostState> restoreDuringEdit;
    std::optional<HostState> restoreAfterEdit;
    float previousGain = -1.0f; // of the state the last edit was diffed against
    int editCalls = 0;
    int snapshotCalls = 0;
};

// A session with its client; with a bridge it starts the way the plug-in's editor does.
struct SessionFixture {
    explicit SessionFixture(bool withBridge = false)
    {
        if (withBridge)
            bridge = std::make_unique<FakeBridge>();
        session = std::make_unique<EditSession>(client, bridge.get());
        client.Attach(*session);
        session->LoadSound(client.window->patch);
        session->EnableHostSync();
        if (bridge)
            session->PullFromHost();
        else
            session->SubmitSoundState(client.CaptureSessionState(), true);
        session->Start();
        client.log.clear();
        client.changes.clear();
        client.engineGains.clear();
    }

    // One change of the working patch handed to the session, as a panel's callback does.
    bool Edit(float gain, bool updateEndpoint = true)
    {
        client.window->patch.gain = gain;
        return session->SubmitSoundState(client.CaptureSessionState(), updateEndpoint);
    }
    // A command that is one undo step of its own.
    void Command(const std::string& label, float gain)
    {
        session->BeginEdit(label);
        Edit(gain);
        session->CommitPendingEdit();
    }

    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const HistoryEntry& entry : session->History().Entries())
            labels.push_back(entry.label);
        return labels;
    }

    RecordingClient client;
    std::unique_ptr<FakeBridge> bridge;
    std::unique_ptr<EditSession> session;
};

} // namespace kestrune::desktop::test
