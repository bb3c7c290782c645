/*
 * Renders one block of audio while playing MIDI from the host, the input devices and the on-screen
 * keyboard at their sample positions. Incoming device and keyboard messages go into a queue from
 * their own threads; RenderBlock drains it, gives the events sample offsets and merges them with
 * the host's. Before an event takes effect, the audio up to it is rendered, through the rhythm
 * clocks, which split the stretch further wherever rhythm notes start or stop. block_ carries the
 * position and the drop rules between these steps, and is valid only within one RenderBlock call.
 * Requests from the message thread are taken at the start of the block and answered at its end.
 */
#include "host/KestruneAudio.h"

#include "engine/BlockScheduling.h"
#include "engine/RhythmClockDriver.h"
#include "host/ChannelMessage.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kestrune::desktop {

// The rhythm clock driver's view of the host: rhythm notes start and stop in the engine under
// their clock's slots, and each span renders into the block at its offset.
class KestruneAudio::RhythmNotes {
public:
    // The offset is the block position where this stretch begins; the driver counts its spans from
    // there.
    RhythmNotes(KestruneAudio& host, int outputOffset) : host_(host), outputOffset_(outputOffset) {}

    // Releases slots 0 to count - 1, so count must not exceed kMaxHeldNotes. Zeroing each id marks
    // the slot as empty for StartRhythmNote.
    void ReleaseRhythmNotes(int clock, std::uint8_t count)
    {
        std::uint32_t* ids = host_.rhythmNoteIds_[clock];
        for (int slot = 0; slot < count; ++slot) {
            host_.engine_.NoteOff(ids[slot]);
            ids[slot] = 0;
        }
    }

    void StartRhythmNote(int clock, std::uint64_t slot, std::uint8_t note, float velocity)
    {
        std::uint32_t& id = host_.rhythmNoteIds_[clock][slot];
        // Overwriting a live id would lose the only handle to that note and leave it hanging.
        if (id != 0)
            host_.engine_.NoteOff(id);
        // Rhythm notes play with channel 1's expression and join its newest notes. An id of 0
        // means no note started, and the slot then simply stays empty.
        ChannelNotes& first = host_.channels_[0];
        id = host_.engine_.NoteOn(note, velocity, first.expression);
        if (id != 0)
            first.newest.Push(id);
    }

    void RenderRhythmSpan(std::int32_t offset, std::int32_t samples, const dsp::RhythmLaneValues& values)
    {
        // The lane values must be set first because they hold for the whole span. With a stretch
        // starting at sample 128, a span at offset 32 is written from sample 160.
        host_.engine_.SetRhythmValues(values);
        host_.RenderChunk(outputOffset_ + offset, samples);
    }

private:
    KestruneAudio& host_;
    int outputOffset_;
};

namespace {

// The same time scale that JUCE uses to stamp messages from MIDI inputs, so device and keyboard
// events can be scheduled together.
double NowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

void ZeroChannels(float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::fill(channels[c], channels[c] + numSamples, 0.0f);
}

} // namespace

void KestruneAudio::ProcessHostBlock(float* const* channels, int numChannels, int numSamples,
                                     const juce::MidiBuffer* midi, const HostBlockInfo& info) KESTRUNE_NONBLOCKING
{
    const juce::ScopedNoDenormals noDenormals;
    std::int64_t startTicks = 0;
    if (!info.offline)
        startTicks = info.startTicks != 0 ? info.startTicks : juce::Time::getHighResolutionTicks();
    numSamples = std::max(numSamples, 0);
    // Without a channel array the block still runs: notes, clocks, meters and scope move on and
    // nothing is written out.
    numChannels = channels != nullptr ? std::max(numChannels, 0) : 0;
    ZeroChannels(channels, numChannels, numSamples);

    // Only the change from playing to stopped resets, so notes played while the transport rests
    // are left alone.
    if (hostPlaying_ && !info.playing)
        ResetPlayingState(); // the transport stopped: no note survives it
    hostPlaying_ = info.playing;

    // The sequencer plays at the host tempo when the sound follows it.
    dsp::PerformanceSettings performance = currentPatch_.performance;
    // A tempo of 120 is followed; 0, NaN or 1500 falls back to the patch's own tempo. Only the
    // local copy is changed, so currentPatch_ keeps that tempo for when the sync ends.
    if (info.hostTempoSync && std::isfinite(info.bpm) && info.bpm >= 1.0 && info.bpm <= 1000.0) {
        performance.bpm = static_cast<float>(info.bpm);
        hostTempo_.store(info.bpm, std::memory_order_relaxed);
        engine_.SetHostTempo(static_cast<float>(info.bpm));
    } else {
        hostTempo_.store(0.0, std::memory_order_relaxed);
        engine_.SetHostTempo(0.0f);
    }
    // Applied in each block, since the host tempo can move without a new patch, and before the
    // position sync below.
    sequencer_.ApplyPatch(performance, std::span<const dsp::RhythmLane, dsp::kRhythmLaneCount>(currentPatch_.rhythm));
    if (info.hostTempoSync && info.playing && info.hasPpqPosition)
        sequencer_.SyncHostPosition(info.ppqPosition);
    else
        sequencer_.EndHostSync();

    ApplyLatchChange();
    RenderBlock(channels, numChannels, numSamples, midi);
    if (info.offline)
        loadStats_.DeactivateAndClear();
    else
        UpdateLoadStats(startTicks, numSamples);
}

void KestruneAudio::RenderBlock(float* const* channels, int numChannels, int numSamples, const juce::MidiBuffer* hostMidi)
{
    // Starts from defaults, so position, nextEvent and the drop rules never carry over from the
    // previous block.
    block_ = BlockState{};
    block_.channels = channels;
    block_.numChannels = numChannels;
    block_.numSamples = numSamples;
    block_.receiveChannel = receiveChannel_.load();
    meterAccumulator_ = MeterValues{};

    // Taken before the queue is drained: with reset set, notes queued ahead of the request are
    // discarded and can't sound after it.
    block_.reset = HandlePendingRequests();
    // The hold belongs to Sequence mode; leaving that mode switches it off for good, not just for
    // this block.
    if (currentPatch_.performance.mode != dsp::PerformanceMode::Sequence)
        sequenceHold_.store(false);
    sequencer_.SetHold(sequenceHold_.load());
    ApplyChordHandover();
    ApplyLatchToggles();

    // Read before the drain: every keyboard event up to it is in the queue by now.
    consumedKeyboardSequence_ = std::max(consumedKeyboardSequence_, lastPushedKeyboardSequence_.load());
    block_.eventCount = static_cast<int>(midiQueue_.Drain(std::span<dsp::MidiEvent>(blockEvents_)));
    block_.lostChannels = midiQueue_.TakeLostChannels();
    // These channels are released as a whole, because a lost note-off would leave a note hanging.
    // Their remaining events in this block are ignored too.
    if (block_.lostChannels != 0)
        ReleaseLostChannels(block_.lostChannels);

    const std::span<dsp::MidiEvent> events(blockEvents_, static_cast<std::size_t>(block_.eventCount));
    const double now = NowSeconds();
    // Turns arrival times into the sample offsets that DispatchQueuedUpTo relies on. This block's
    // end time becomes the start of the next window.
    dsp::ScheduleBlockEvents(events, numSamples, sampleRate_.load(std::memory_order_relaxed), previousBlockSeconds_, now);
    previousBlockSeconds_ = now;
    // An event can reach the queue just before its number is published, so the drained events may
    // be newer than the value read above.
    for (const dsp::MidiEvent& event : events)
        consumedKeyboardSequence_ = std::max(consumedKeyboardSequence_, event.sequence);

    // Host events first at equal offsets: queued events strictly before each host event are
    // dispatched ahead of it, the rest after it.
    bool overflowed = false;
    int stopPosition = numSamples;
    if (hostMidi != nullptr) {
        int hostEventsRead = 0;
        for (auto it = hostMidi->cbegin(); it != hostMidi->cend(); ++it) {
            const juce::MidiMessageMetadata metadata = *it;
            // Queued and host events share one limit. With 4000 queued, 96 host events are read
            // and the 97th sets the stop position. Host messages that are then filtered out count
            // as well.
            if (block_.eventCount + hostEventsRead >= kBlockEventCapacity) {
                overflowed = true;
                stopPosition = std::clamp(metadata.samplePosition, 0, numSamples);
                break;
            }
            ++hostEventsRead;
            const std::uint8_t* bytes = metadata.data;
            if (!IsChannelVoiceMessage(bytes, metadata.numBytes))
                continue;
            // Recorded ahead of the channel filter, so the activity display also moves for
            // channels the host doesn't play.
            RecordMidiActivity(bytes, metadata.numBytes);
            if (!IsOnReceiveChannel(bytes[0], block_.receiveChannel))
                continue;
            const int position = std::clamp(metadata.samplePosition, 0, numSamples);
            // Runs even if the host event itself is dropped, because the queued events before it
            // may belong to other channels.
            DispatchQueuedUpTo(position, false);
            if (!block_.Drops(bytes[0])) {
                // Rendering first lets the old notes sound right up to the event; handling it
                // first would move it back to the previous event's position.
                RenderUpTo(position);
                HandleMidiMessage(bytes, metadata.numBytes);
            }
        }
    }
    if (overflowed) {
        // Too many events for one block: the rest are dropped and every note stops where the
        // first dropped event would have played, so nothing hangs.
        DispatchQueuedUpTo(stopPosition, false);
        RenderUpTo(stopPosition);
        ReleaseLostChannels(0xFFFF);
    } else {
        // Inclusive, so events scheduled exactly at the block end are handled now and not lost
        // with block_.
        DispatchQueuedUpTo(numSamples, true);
    }
    RenderUpTo(numSamples);

    // Published after the last sample, so status, captures and meters describe the finished block.
    PublishVoiceStatus();
    PublishBlockRequests();
}

// Plays queued events in offset order and stops at the first one past the limit, so the events
// must be sorted. With limit 64, an event at 64 waits if inclusive is false, which lets the host
// event at 64 go first.
void KestruneAudio::DispatchQueuedUpTo(int limit, bool inclusive)
{
    while (block_.nextEvent < block_.eventCount) {
        const dsp::MidiEvent& event = blockEvents_[block_.nextEvent];
        if (event.sample_offset > limit || (!inclusive && event.sample_offset == limit))
            return;
        // Counted as done before the checks below, so a skipped event isn't looked at again.
        ++block_.nextEvent;
        // Pushed before its channel lost events: that channel has been released as a whole.
        if (!midiQueue_.IsCurrent(event))
            continue;
        // A device event is checked again: the receive channel may have changed since.
        if (event.sequence == 0 && !(IsChannelVoiceMessage(event.message, event.length) &&
                                     IsOnReceiveChannel(event.message[0], block_.receiveChannel)))
            continue;
        if (block_.Drops(event.message[0]))
            continue;
        RenderUpTo(event.sample_offset);
        HandleMidiMessage(event.message, event.length);
    }
}

void KestruneAudio::RenderUpTo(int target)
{
    // Time never runs backwards or past the block. At position 100 of 256, a target of 40 renders
    // nothing and a target of 300 renders to 256.
    const int t = target > block_.numSamples ? block_.numSamples : std::max(target, block_.position);
    if (t > block_.position) {
        RenderSequenced(t - block_.position);
        const dsp::RhythmLaneValues& values = sequencer_.Values();
        for (int lane = 0; lane < dsp::kRhythmLaneCount; ++lane)
            stepIndices_[lane].store(values.step[lane], std::memory_order_relaxed);
        stepIndices_[dsp::kSequenceClock].store(values.sequence_step, std::memory_order_relaxed);
    }
    // Moved only after rendering, since RenderSequenced and its spans use the old position as
    // their base.
    block_.position = t;
}

void KestruneAudio::RenderSequenced(int count)
{
    RhythmNotes notes(*this, block_.position);
    dsp::DriveRhythmClocks(sequencer_, notes, count);
}

// Adds the engine's output to the block, so the channels must have been zeroed before. Without two
// usable channels, the first one gets the mix; if that is null too, the engine still renders to
// keep its notes in time.
void KestruneAudio::RenderChunk(int outputOffset, int count)
{
    float* const* channels = block_.channels;
    const bool stereo = block_.numChannels >= 2 && channels[0] != nullptr && channels[1] != nullptr;
    const bool mono = !stereo && block_.numChannels >= 1 && channels[0] != nullptr;
    for (int done = 0; done < count;) {
        // The work buffers are fixed in size, so long spans go in pieces: 40000 samples become
        // 16384, 16384 and 7232.
        const int n = std::min(count - done, kRenderPieceSamples);
        std::fill(renderLeft_, renderLeft_ + n, 0.0f);
        std::fill(renderRight_, renderRight_ + n, 0.0f);
        engine_.Render(dsp::RenderTarget{renderLeft_, static_cast<std::uint64_t>(n), renderRight_,
                                         static_cast<std::uint64_t>(n)});

        // Read after each piece and kept as a maximum over the block, otherwise a peak before the
        // last event split would be overwritten.
        const dsp::BlockMeters& meters = engine_.Meters();
        for (int s = 0; s < 5; ++s)
            meterAccumulator_.sourcePeak[s] = std::max(meterAccumulator_.sourcePeak[s], meters.source_peak[s]);
        meterAccumulator_.outputPeakLeft = std::max(meterAccumulator_.outputPeakLeft, meters.output_peak_left);
        meterAccumulator_.outputPeakRight = std::max(meterAccumulator_.outputPeakRight, meters.output_peak_right);
        meterAccumulator_.clipped = meterAccumulator_.clipped || meters.clipped;

        const int start = outputOffset + done;
        for (int i = 0; i < n; ++i) {
            const float left = renderLeft_[i];
            const float right = renderRight_[i];
            if (stereo) {
                channels[0][start + i] += left;
                channels[1][start + i] += right;
            } else if (mono) {
                // The average of both sides: 0.8 and 0.4 give 0.6, and two full-scale sides don't
                // exceed full scale.
                channels[0][start + i] += (left + right) * 0.5f;
            }
            scope_.Feed(left, right);
        }
        done += n;
    }
}

void KestruneAudio::StopRhythmNotes()
{
    for (auto& clock : rhythmNoteIds_) {
        for (std::uint32_t& id : clock) {
            // Runs over all slots, including empty ones, whose id is 0.
            engine_.NoteOff(id);
            id = 0;
        }
    }
    sequencer_.Reset();
    sequenceHold_.store(false);
    for (std::atomic<int>& step : stepIndices_)
        step.store(-1, std::memory_order_relaxed);
    // Default lane values take the last modulation off the engine, which would otherwise keep it
    // with the clocks stopped.
    engine_.SetRhythmValues(dsp::RhythmLaneValues{});
}

bool KestruneAudio::HandlePendingRequests()
{
    // Both flags are taken in full before they are combined; testing them with a short-circuiting
    // or could leave the second for the next block and reset twice.
    const bool allNotesOff = allNotesOffRequest_.exchange(false);
    const bool deviceLost = deviceLostRequest_.exchange(false);
    if (allNotesOff || deviceLost) {
        ResetPlayingState();
        engine_.Reset();
        engine_.SetPatch(currentPatch_);
        for (ChannelNotes& channel : channels_) {
            channel.newest.Clear();
            channel.expression = dsp::NoteExpression{};
        }
        ResetChannelControllers();
        sequenceHold_.store(false);
        sequencer_.SetHold(false);
        // The controllers now hold the default bend range, so the branch below is forced to put
        // the user's range back.
        bendRangeChanged_.store(true);
    }
    if (bendRangeChanged_.exchange(false)) {
        const int range = defaultBendRange_.load();
        for (int c = 0; c < kMidiChannelCount; ++c) {
            ChannelNotes& channel = channels_[c];
            channel.state.bendRangeSemitones = range;
            channel.state.bendRangeCents = 0;
            // Computed again from the wheel's stored position, so a wheel held off center bends by
            // the new range at once. ApplyChannelExpression then takes channels from 1, hence c +
            // 1.
            channel.expression.bend = PitchWheelToSemitones(channel.state);
            ApplyChannelExpression(c + 1);
        }
    }
    return allNotesOff || deviceLost;
}

void KestruneAudio::PublishBlockRequests()
{
    const std::uint64_t captureId = arpRequest_.exchange(0);
    if (captureId != 0) {
        ArpCaptureSlot& slot = arpCaptures_.WriteSlot();
        slot.requestId = captureId;
        // The low six bits of the id hold the lane plus one, which keeps a valid id from being 0:
        // lane 5 arrives as 6 and 6 - 1 gives 5.
        slot.capture = sequencer_.CaptureLane(static_cast<int>(captureId & 63) - 1);
        arpCaptures_.Publish();
    }
    if (snapshotRequest_.exchange(false)) {
        engine_.CaptureVisualSnapshot(snapshots_.WriteSlot());
        snapshots_.Publish();
    }
    // Copied out only on request, and holds the peaks of this block alone, as the accumulator is
    // cleared at each block start.
    if (metersRequest_.exchange(false))
        meters_.Publish(meterAccumulator_);
}

// ---- MIDI intake (MIDI input thread and message thread)

void KestruneAudio::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message)
{
    const std::uint8_t* bytes = message.getRawData();
    const int length = message.getRawDataSize();
    RecordMidiActivity(bytes, length);
    // Filtered here to keep unwanted messages from using up queue space; dispatch filters again
    // with the channel valid at that time.
    if (!IsChannelVoiceMessage(bytes, length) || !IsOnReceiveChannel(bytes[0], receiveChannel_.load()))
        return;
    dsp::MidiEvent event;
    std::copy(bytes, bytes + length, event.message);
    event.length = static_cast<std::uint8_t>(length);
    event.time_seconds = message.getTimeStamp();
    midiQueue_.Push(event); // a full queue counts the loss for its channel
}

void KestruneAudio::handleNoteOn(juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    PushKeyboardEvent(juce::MidiMessage::noteOn(midiChannel, midiNoteNumber, velocity));
}

void KestruneAudio::handleNoteOff(juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    PushKeyboardEvent(juce::MidiMessage::noteOff(midiChannel, midiNoteNumber, velocity));
}

void KestruneAudio::PushKeyboardEvent(const juce::MidiMessage& message)
{
    // Without this, SyncKeyboardState's echo of held notes would come back as new key presses.
    if (echoGuard_)
        return; // the keyboard state is being told what the audio side already knows
    const std::uint8_t* bytes = message.getRawData();
    const int length = message.getRawDataSize();
    if (!IsChannelVoiceMessage(bytes, length))
        return;
    dsp::MidiEvent event;
    std::copy(bytes, bytes + length, event.message);
    event.length = static_cast<std::uint8_t>(length);
    event.time_seconds = NowSeconds();
    // Counts from 1, as dispatch takes sequence 0 for a device event and applies the receive
    // channel filter to it. Keyboard events pass that filter.
    event.sequence = ++keyboardSequence_;
    // Remembers the latest change of each key, so that an older snapshot doesn't undo it on
    // screen.
    lastScreenChange_[ChannelIndexOf(bytes[0])][bytes[1]] = event.sequence;
    midiQueue_.Push(event);
    // Stored only after the push: the audio thread reads this number before draining and counts on
    // the events up to it being in the queue.
    lastPushedKeyboardSequence_.store(keyboardSequence_);
}

} // namespace kestrune::desktop
