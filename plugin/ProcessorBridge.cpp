// The processor's message side: the bridge the main window edits through, and the state the
// host saves and restores. Everything here runs under the state lock, which is recursive because
// a host may call back into the processor from inside a notification made under it.
#include "plugin/Processor.h"

#include "model/SanitizePatch.h"
#include "model/TempoSync.h"
#include "plugin/state/HostParameterValues.h"
#include "plugin/state/HostStateText.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>

namespace kestrune::plugin {
namespace {

// Two normalised values closer than this are the same value to the host.
constexpr float kParameterChangeThreshold = 1e-7f;

// One writer's update of parameter values and the published sound: makes the sequence word odd
// for its duration so the audio side ignores half-done updates. A nested writer on the same
// thread finds it odd already and leaves it to the outer one.
class WriterSection {
public:
    explicit WriterSection(std::atomic<std::uint64_t>& sequence) : sequence_(sequence)
    {
        owns_ = (sequence_.load() & 1u) == 0;
        if (owns_)
            sequence_.fetch_add(1);
    }
    ~WriterSection() { End(); }
    WriterSection(const WriterSection&) = delete;
    WriterSection& operator=(const WriterSection&) = delete;

    void End()
    {
        if (owns_)
            sequence_.fetch_add(1);
        owns_ = false;
    }

private:
    std::atomic<std::uint64_t>& sequence_;
    bool owns_ = false;
};

} // namespace

// A parameter that still holds the value its sound gives it leaves the sound's own value alone:
// writing the snapped value back would move exponential controls by a few ulps on every save,
// so a saved state would never read back as the same text. The repair afterwards gives synced
// controls their divisions' values at the tempo the host set, as the engine plays them.
void Processor::WriteParametersInto(HostState& state) const
{
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const float current = parameters_[i]->getValue();
        const float fromSound = SnapHostValue(i, ReadHostParameter(state, i));
        if (current != fromSound && current != SnapHostValue(i, fromSound))
            WriteHostParameter(state, i, current);
    }
    dsp::SanitizePatch(state.patch);
}

// A control the sound sets free again takes the sound's value, not a host write it snapped back.
void Processor::FollowStateDivisions()
{
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const std::optional<dsp::ControlId> id = HostParameterControlId(i);
        if (!id)
            continue;
        const std::uint8_t division = state_.patch.tempo.control[*id];
        const bool follows = division != dsp::kTempoFree && division < dsp::kTempoDivisionCount &&
                             dsp::TempoSyncKind(*id) != dsp::TempoSyncUnit::None;
        HostParameter& parameter = *parameters_[i];
        const bool followed = parameter.Division() != dsp::kTempoFree;
        parameter.FollowDivision(follows ? division : dsp::kTempoFree);
        if (followed && !follows)
            parameter.setValue(SnapHostValue(i, ReadHostParameter(state_, i)));
    }
}

void Processor::FillSnapshot(HostSnapshot& snapshot)
{
    std::lock_guard lock(stateLock_);
    snapshot.state = state_;
    WriteParametersInto(snapshot.state);
    snapshot.revision = revision_;
    snapshot.hostChangeCount = hostChangeCount_.load();
}

HostSnapshot Processor::GetSnapshot()
{
    HostSnapshot snapshot;
    FillSnapshot(snapshot);
    return snapshot;
}

std::uint64_t Processor::GetHostChangeCount() const { return hostChangeCount_.load(); }

desktop::ApplyEditResult Processor::ApplyEdit(const HostState& edited, const HostState& previous,
                                              std::uint64_t expectedRevision)
{
    std::lock_guard lock(stateLock_);
    if (expectedRevision != revision_)
        return {};
    WriterSection section(sequence_);

    if (&edited != &state_)
        state_ = edited;
    FollowStateDivisions(); // before the notifications: a new division takes the host's value

    // Only the parameters the edit moved are told to the host (an unmoved one would add an
    // automation point the user never made). The host may answer a notification by restoring a
    // state, which moves the revision: then the restored state stands.
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        const float value = ReadHostParameter(edited, i);
        if (!(std::abs(value - ReadHostParameter(previous, i)) > kParameterChangeThreshold))
            continue;
        HostParameter& parameter = *parameters_[i];
        if (!gestureMode_) {
            gestureOpen_[i] = false;
            parameter.beginChangeGesture();
        } else if (!gestureOpen_[i]) {
            gestureOpen_[i] = true;
            parameter.beginChangeGesture();
        }
        if (revision_ == expectedRevision)
            parameter.setValueNotifyingHost(value);
        if (!gestureMode_)
            parameter.endChangeGesture();
        if (revision_ != expectedRevision)
            return {};
    }

    // The state keeps the host's own values for what the edit left alone.
    WriteParametersInto(state_);
    PublishState();
    ++revision_;
    hostChangeCount_.fetch_add(1);
    section.End();

    updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    return {revision_, true};
}

void Processor::BeginGesture()
{
    std::lock_guard lock(stateLock_);
    gestureMode_ = true;
}

void Processor::EndGestures()
{
    std::lock_guard lock(stateLock_);
    gestureMode_ = false;
    for (std::size_t i = 0; i < kHostParameterCount; ++i) {
        if (gestureOpen_[i]) {
            gestureOpen_[i] = false;
            parameters_[i]->endChangeGesture();
        }
    }
}

// A state that can no longer be written (its texts outgrew the limit) is saved as the newest
// good one instead of leaving the host an empty block that would restore a fresh instance. The
// host is not told; once the plug-in has its own editor, that editor's status line shows it.
void Processor::getStateInformation(juce::MemoryBlock& destData)
{
    try {
        const auto snapshot = std::make_unique<HostSnapshot>();
        FillSnapshot(*snapshot);
        std::string text = WriteHostState(snapshot->state);
        destData.replaceAll(text.data(), text.size());
        std::lock_guard lock(stateLock_);
        lastGoodState_ = std::move(text);
    } catch (const std::exception&) {
        try {
            std::lock_guard lock(stateLock_);
            if (!lastGoodState_.empty())
                destData.replaceAll(lastGoodState_.data(), lastGoodState_.size());
        } catch (const std::exception&) {
            // The block stays as it was.
        }
    }
}

void Processor::setStateInformation(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 1 || static_cast<std::size_t>(sizeInBytes) > kHostStateByteLimit)
        return;
    const char* text = static_cast<const char*>(data);
    const auto size = static_cast<std::size_t>(sizeInBytes);
    std::unique_ptr<HostState> restored;
    try {
        restored.reset(new HostState(ReadHostState(text, size)));
    } catch (const std::exception&) {
        return; // unreadable: the instance keeps its state
    }

    std::lock_guard lock(stateLock_);
    WriterSection section(sequence_);
    state_ = std::move(*restored);
    FollowStateDivisions();
    // The host restores the parameter values itself: none of these is notified.
    for (std::size_t i = 0; i < kHostParameterCount; ++i)
        parameters_[i]->setValue(SnapHostValue(i, ReadHostParameter(state_, i)));
    PublishState();
    ++revision_;
    hostChangeCount_.fetch_add(1);
    section.End();
    try {
        lastGoodState_.assign(text, size);
    } catch (const std::exception&) {
        lastGoodState_.clear(); // the restored state stands; only the fallback copy is lost
    }
}

} // namespace kestrune::plugin
