/*
 * Turns channel voice messages, interface chords and latch toggles into engine voices and into the
 * held-note list the sequencer reads. Handlers change the key flags first, then pass the list on
 * through UpdateHeldNotes, and then start or stop voices directly or through
 * ReconcileManualVoices, which compares the flags with the stored voice ids. An id of 0 means that
 * the key has no voice. Stamps from one rising counter order keys and chord notes by age and
 * decide which one sounds in solo mode. While the rhythm is active, keys feed the sequencer and
 * start no voices themselves.
 */
#include "host/KestruneAudio.h"

#include "host/ChannelMessage.h"
#include "model/RhythmLanes.h"

#include <algorithm>

namespace kestrune::desktop {

namespace {

constexpr int kSustainController = 64;
constexpr int kAllSoundOffController = 120;
constexpr int kResetAllControllers = 121;
constexpr int kAllNotesOffController = 123;

// Controllers a mapping can be learned from: everything but the data-entry increments, the
// (N)RPN selectors and the channel-mode messages.
bool IsLearnableController(int controller) { return controller <= 97 || (controller >= 102 && controller <= 119); }

} // namespace

bool KestruneAudio::IsSolo() const { return currentPatch_.performance.voice_mode == dsp::VoiceMode::Monophonic; }

bool KestruneAudio::IsRhythmActive() const
{
    // Either condition hands the held notes to the sequencer, so the manual voices must stay
    // silent.
    return sequencer_.Performance().mode == dsp::PerformanceMode::Sequence || dsp::HasActiveNoteLane(sequencer_.Lanes());
}

std::uint32_t KestruneAudio::StartManualNote(int channel, int note, float velocity)
{
    ChannelNotes& notes = channels_[channel];
    // The voice starts with the channel's current expression, so a wheel that is already bent
    // applies from the beginning of the note.
    const std::uint32_t id = engine_.NoteOn(static_cast<std::uint8_t>(note), velocity, notes.expression);
    // Remembered apart from the key, because the key forgets its id at note-off while the voice
    // may still be fading; all sound off needs the id to kill it.
    notes.newest.Push(id);
    return id;
}

void KestruneAudio::HandleMidiMessage(const std::uint8_t* bytes, int length)
{
    if (!IsChannelVoiceMessage(bytes, length))
        return;
    const int channel = ChannelIndexOf(bytes[0]);
    const int data1 = bytes[1];
    // Channel pressure and program change have a single data byte.
    const int data2 = length >= 3 ? bytes[2] : 0;
    ChannelNotes& notes = channels_[channel];
    switch (bytes[0] & 0xF0) {
    case 0x90:
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (data2 > 0)
            HandleNoteOn(channel, data1, static_cast<float>(data2) / 127.0f);
        else
            HandleNoteOff(channel, data1);
        break;
    case 0x80: HandleNoteOff(channel, data1); break;
    case 0xA0: {
        const std::uint32_t id = notes.key[data1].noteId;
        if (id != 0) {
            // A changed copy goes to this one voice. The channel's own pressure stays as it was,
            // and the next channel-wide update overwrites the key's value.
            dsp::NoteExpression expression = notes.expression;
            expression.pressure = static_cast<float>(data2) / 127.0f;
            engine_.SetNoteExpression(id, expression);
        }
        break;
    }
    case 0xD0:
        notes.expression.pressure = static_cast<float>(data1) / 127.0f;
        // ApplyChannelExpression counts channels from 1, while the index here starts at 0.
        ApplyChannelExpression(channel + 1);
        break;
    case 0xE0:
        // Two 7-bit halves, low half first. The centre position arrives as 0 and 64, giving 64 *
        // 128 + 0 = 8192.
        notes.state.wheel = data2 * 128 + data1;
        notes.expression.bend = PitchWheelToSemitones(notes.state);
        ApplyChannelExpression(channel + 1);
        break;
    case 0xB0: HandleControlChange(channel, data1, data2); break;
    default: break; // program change
    }
}

void KestruneAudio::HandleNoteOn(int channel, int note, float velocity)
{
    KeyState& key = channels_[channel].key[note];
    key.held = true;
    key.stamp = ++noteStamp_;
    key.velocity = velocity;
    // The finger holds the key now, so an earlier latch or pedal hold ends here and the next
    // note-off decides afresh.
    key.latched = false;
    key.sustained = false;
    // The list is updated before the rhythm test, because the sequencer needs the key in either
    // case.
    UpdateHeldNotes();
    if (IsRhythmActive())
        return;
    engine_.NoteOff(key.noteId); // poly retrigger: the old voice releases, a new one starts
    key.noteId = 0;
    if (IsSolo()) {
        // With the id cleared, the pressed key looks silent and gets a new voice, even if it was
        // the one sounding. The previous winner is released in the same pass.
        ReconcileManualVoices();
        return;
    }
    key.noteId = StartManualNote(channel, note, velocity);
}

void KestruneAudio::HandleNoteOff(int channel, int note)
{
    ChannelNotes& notes = channels_[channel];
    KeyState& key = notes.key[note];
    if (!key.held)
        return; // a second note-off, or one after all notes off
    const bool latch = latch_.load();
    key.held = false;
    // The latch takes precedence over the pedal, so a released key carries at most one of the two
    // flags.
    key.latched = latch;
    key.sustained = !latch && notes.sustainPedal;
    UpdateHeldNotes();
    if (IsRhythmActive())
        return;
    if (IsSolo()) {
        // Letting go can bring back an older key: with 60 and then 64 held, releasing 64 starts 60
        // again with its stored velocity.
        ReconcileManualVoices();
        return;
    }
    if (key.noteId == 0 || key.latched || key.sustained)
        return; // no voice, or the latch or the pedal keeps it sounding
    engine_.NoteOff(key.noteId);
    key.noteId = 0;
}

void KestruneAudio::HandleControlChange(int channel, int controller, int value)
{
    const float v = static_cast<float>(value) / 127.0f;
    // The engine gets each controller before the early returns below, including the parameter
    // selectors.
    engine_.SetController(static_cast<std::uint8_t>(controller), v);
    ChannelNotes& notes = channels_[channel];
    ChannelState& state = notes.state;

    // Data entry, coarse and fine. While the bend range is selected these two set the range and
    // are not offered for learning.
    const bool dataEntry = controller == 6 || controller == 38;
    if (IsLearnableController(controller) && !(dataEntry && state.PitchBendRangeSelected())) {
        learnedController_.store(controller);
        // The counter rises after the number is stored, so moving the same controller again still
        // shows as a new event.
        learnedCounter_.fetch_add(1);
    } else if (controller == 101) {
        state.rpnMsb = static_cast<std::uint8_t>(value);
        return;
    } else if (controller == 100) {
        state.rpnLsb = static_cast<std::uint8_t>(value);
        return;
    } else if (controller == 98 || controller == 99) {
        state.rpnMsb = state.rpnLsb = 127; // a non-registered parameter: the bend range is deselected
        return;
    }

    if (dataEntry && state.PitchBendRangeSelected()) {
        // The coarse byte sets semitones and the fine byte cents, so 127 is cut to 96 or 99. The
        // bend is then recomputed from the stored wheel position, and sounding notes follow
        // without a new wheel message.
        if (controller == 6)
            state.bendRangeSemitones = std::min(value, 96);
        else
            state.bendRangeCents = std::min(value, 99);
        notes.expression.bend = PitchWheelToSemitones(state);
        ApplyChannelExpression(channel + 1);
    }

    switch (controller) {
    case 74:
        notes.expression.timbre = v;
        ApplyChannelExpression(channel + 1);
        break;
    case 10:
        // Maps 0..1 to -1..1: value 0 is hard left, 127 hard right, and 64 lands just right of the
        // centre.
        notes.expression.pan = 2.0f * v - 1.0f;
        ApplyChannelExpression(channel + 1);
        break;
    case kSustainController: {
        const bool down = value >= 64;
        // Notes are released on the change from down to up, so repeated pedal-up messages do
        // nothing here.
        if (notes.sustainPedal && !down)
            ReleaseSustainedNotes(channel);
        notes.sustainPedal = down;
        UpdateHeldNotes();
        // In solo mode the released note may have hidden an older key that is still down. In poly
        // mode the voices were already stopped above.
        if (IsSolo())
            ReconcileManualVoices();
        break;
    }
    case kResetAllControllers:
        notes.sustainPedal = false;
        ReleaseSustainedNotes(channel);
        // The wheel returns to its centre along with the expression, so a later range change does
        // not bring the old bend back.
        state.wheel = 8192;
        state.rpnMsb = state.rpnLsb = 127; // the bend range itself stays
        notes.expression = dsp::NoteExpression{};
        ApplyChannelExpression(channel + 1);
        UpdateHeldNotes();
        ReconcileManualVoices();
        break;
    case kAllSoundOffController:
        // This reaches voices still fading after their note-off, which no key points to any more.
        notes.newest.ForEach([this](std::uint32_t id) { engine_.KillNote(id); });
        notes.newest.Clear();
        // Chord notes play through channel index 0, so the chord and the sequence hold react to
        // that channel alone.
        if (channel == 0) {
            chord_.ClearMembers();
            sequenceHold_.store(false);
            sequencer_.SetHold(false);
        }
        for (KeyState& key : notes.key) {
            engine_.KillNote(key.noteId);
            key.noteId = 0;
            key.held = key.latched = key.sustained = false;
        }
        UpdateHeldNotes();
        ReconcileManualVoices();
        break;
    case kAllNotesOffController:
        if (channel == 0)
            chord_.ClearMembers();
        for (KeyState& key : notes.key) {
            // Held and pedal-held keys pass to the pedal. A key kept down by the latch alone is
            // released even while the pedal is down.
            if (notes.sustainPedal && (key.held || key.sustained)) {
                key.sustained = true; // the pedal keeps them until it is released
            } else {
                key.sustained = false;
                engine_.NoteOff(key.noteId);
                key.noteId = 0;
            }
            key.latched = key.held = false;
        }
        UpdateHeldNotes();
        ReconcileManualVoices();
        break;
    default: break;
    }
}

// Merges the keys of the 16 channels and the chord into one entry per note number, in ascending
// order, with the newest stamp among its sources. A note held on two channels is therefore listed
// once.
void KestruneAudio::UpdateHeldNotes()
{
    dsp::RhythmHeldNote held[kMidiNoteCount];
    std::size_t count = 0;
    bool newerKeyThanChord = false;
    for (int n = 0; n < kMidiNoteCount; ++n) {
        bool listed = chord_.member[n];
        std::uint64_t stamp = listed ? chord_.noteStamp[n] : 0;
        for (const ChannelNotes& channel : channels_) {
            const KeyState& key = channel.key[n];
            if (!key.IsDown())
                continue;
            listed = true;
            stamp = std::max(stamp, key.stamp);
            newerKeyThanChord = newerKeyThanChord || key.stamp > chord_.stamp;
        }
        if (listed)
            held[count++] = dsp::RhythmHeldNote{static_cast<std::uint8_t>(n), stamp};
    }
    // -1 means no reference note. In chord mode it is the root or, once a toggle has removed the
    // root, the lowest remaining member: 60, 64, 67 without 60 gives 64.
    int reference = -1;
    if (chord_.chordMode) {
        if (chord_.member[chord_.root]) {
            reference = chord_.root;
        } else {
            const bool* lowest = std::find(std::begin(chord_.member), std::end(chord_.member), true);
            if (lowest != std::end(chord_.member))
                reference = static_cast<int>(lowest - std::begin(chord_.member));
        }
        if (newerKeyThanChord)
            reference = -1; // a key pressed after the chord leads the sequence
    }
    // The span points into this function's stack array, so it is valid just for the duration of
    // the call.
    sequencer_.SetHeldNotes(std::span<const dsp::RhythmHeldNote>(held, count), reference);
}

// Works out which notes should sound and acts on the differences alone, so a repeated call changes
// nothing. Callers must set flags, members and stamps first. When the rhythm stops, keys that are
// still down get their voices back here.
void KestruneAudio::ReconcileManualVoices()
{
    const bool rhythm = IsRhythmActive();
    const bool solo = IsSolo();
    // Solo: the newest down key or chord note wins; later visits win ties, chord notes last.
    int winnerChannel = -1;
    int winnerNote = -1;
    if (solo && !rhythm) {
        bool found = false;
        std::uint64_t newest = 0;
        for (int c = 0; c < kMidiChannelCount; ++c) {
            for (int n = 0; n < kMidiNoteCount; ++n) {
                const KeyState& key = channels_[c].key[n];
                // For example, with key 60 at stamp 5, key 64 at stamp 6 and chord note 67 at
                // stamp 4, key 64 wins; once it is up, 60 does.
                if (key.IsDown() && (!found || key.stamp >= newest)) {
                    found = true;
                    newest = key.stamp;
                    winnerChannel = c;
                    winnerNote = n;
                }
            }
        }
        for (int n = 0; n < kMidiNoteCount; ++n) {
            if (chord_.member[n] && (!found || chord_.noteStamp[n] >= newest)) {
                found = true;
                newest = chord_.noteStamp[n];
                // One past the last channel index, so the key loop below matches nothing and the
                // chord loop picks the note.
                winnerChannel = kMidiChannelCount; // the chord
                winnerNote = n;
            }
        }
    }

    for (int c = 0; c < kMidiChannelCount; ++c) {
        for (int n = 0; n < kMidiNoteCount; ++n) {
            KeyState& key = channels_[c].key[n];
            // Nothing sounds during rhythm, one winner in solo mode, and each down key in poly
            // mode.
            const bool sound = !rhythm && (solo ? c == winnerChannel && n == winnerNote : key.IsDown());
            if (!sound && key.noteId != 0) {
                engine_.NoteOff(key.noteId);
                key.noteId = 0;
            } else if (sound && key.noteId == 0) {
                key.noteId = StartManualNote(c, n, key.velocity);
            }
        }
    }
    for (int n = 0; n < kMidiNoteCount; ++n) {
        std::uint32_t& id = chord_.noteId[n];
        const bool sound = !rhythm && chord_.member[n] &&
                           (!solo || (winnerChannel == kMidiChannelCount && n == winnerNote));
        if (!sound && id != 0) {
            engine_.NoteOff(id);
            id = 0;
        } else if (sound && id == 0) {
            // Chord voices are started on channel index 0 and so begin with that channel's
            // expression.
            id = StartManualNote(0, n, ChordLatch::kVelocity);
        }
    }
}

void KestruneAudio::ApplyChannelExpression(int channel)
{
    const int k = std::clamp(channel - 1, 0, kMidiChannelCount - 1);
    const dsp::NoteExpression& expression = channels_[k].expression;
    if (channel == 1) {
        // Chord and rhythm notes play with channel 1's expression.
        for (std::uint32_t id : chord_.noteId)
            if (id != 0)
                engine_.SetNoteExpression(id, expression);
        for (const auto& clock : rhythmNoteIds_)
            for (std::uint32_t id : clock)
                if (id != 0)
                    engine_.SetNoteExpression(id, expression);
    }
    for (const KeyState& key : channels_[k].key)
        if (key.noteId != 0)
            engine_.SetNoteExpression(key.noteId, expression);
}

void KestruneAudio::ReleaseSustainedNotes(int channel)
{
    for (KeyState& key : channels_[channel].key) {
        if (!key.sustained)
            continue;
        key.sustained = false;
        // The end of the pedal hold stops the voice unless the key is also held or latched.
        if (!key.held && !key.latched) {
            engine_.NoteOff(key.noteId);
            key.noteId = 0;
        }
    }
}

void KestruneAudio::ReleaseLostChannels(std::uint16_t mask)
{
    for (int c = 0; c < kMidiChannelCount; ++c) {
        // Bit 0 stands for channel index 0, so a mask of 5 picks indexes 0 and 2.
        if ((mask >> c & 1u) == 0)
            continue;
        ChannelNotes& notes = channels_[c];
        for (KeyState& key : notes.key) {
            engine_.NoteOff(key.noteId);
            key.noteId = 0;
            // The flags go whatever holds the key, pedal and latch included; otherwise the
            // reconcile below would start the note again.
            key.ClearFlags();
        }
        notes.sustainPedal = false;
    }
    UpdateHeldNotes();
    ReconcileManualVoices();
}

void KestruneAudio::ApplyLatchChange()
{
    const bool latch = latch_.load();
    // Just the change from on to off releases latched keys. With the pedal down they become
    // pedal-held and sound on until it is released.
    if (previousLatch_ && !latch) {
        for (ChannelNotes& notes : channels_) {
            for (KeyState& key : notes.key) {
                if (!key.latched)
                    continue;
                key.latched = false;
                if (notes.sustainPedal) {
                    key.sustained = true;
                } else {
                    engine_.NoteOff(key.noteId);
                    key.noteId = 0;
                }
            }
        }
    }
    previousLatch_ = latch;
    UpdateHeldNotes();
    if (IsSolo())
        ReconcileManualVoices();
}

// Forgets the voice ids without sending note-offs, so the caller must have released the engine's
// voices beforehand.
void KestruneAudio::ReleaseAllKeys()
{
    for (ChannelNotes& notes : channels_) {
        for (KeyState& key : notes.key) {
            key.noteId = 0;
            key.ClearFlags();
        }
        notes.sustainPedal = false;
    }
}

void KestruneAudio::ResetPlayingState()
{
    // Comes first, because the steps below discard the ids needed to release single voices.
    engine_.ReleaseAll();
    chord_ = ChordLatch{};
    ClearNoteMasks();
    // Toggles and chords still waiting belong to the state before the reset and must not be
    // applied after it.
    latchToggles_.Drain();
    chords_.Drain();
    resetGeneration_.fetch_add(1);
    ReleaseAllKeys();
    StopRhythmNotes();
    // Makes the next ApplyLatchChange compare with the present latch, so the reset itself does not
    // look like a latch change.
    previousLatch_ = latch_.load();
}

// ---- Chord keyboard and latch toggles from the user interface (block start)

void KestruneAudio::ApplyChordHandover()
{
    if (!chords_.Take())
        return;
    const dsp::KeyboardChord& chord = chords_.Latest();
    // An empty chord ends chord mode; its members are cleared and the reconcile releases their
    // voices.
    chord_.chordMode = chord.count != 0;
    std::fill(std::begin(chord_.member), std::end(chord_.member), false);
    chord_.root = chord.count > 0 ? std::min<std::uint8_t>(chord.notes[0], 127) : 0;
    const int count = std::min<int>(chord.count, dsp::kChordNoteCount);
    for (int i = 0; i < count; ++i) {
        const int n = std::min<int>(chord.notes[i], 127);
        chord_.member[n] = true;
        // Members get rising stamps in list order. With the counter at 10, notes 60, 64, 67 get
        // 11, 12, 13 and the chord stamp is 13. In solo mode 67 then sounds, and a key pressed
        // next gets 14 and leads.
        chord_.noteStamp[n] = ++noteStamp_;
    }
    chord_.stamp = noteStamp_;
    UpdateHeldNotes();
    // A note shared with the previous chord keeps its voice in poly mode, since it is still a
    // member and still has an id.
    ReconcileManualVoices();
}

void KestruneAudio::ApplyLatchToggles()
{
    bool applied = false;
    latchToggles_.PopAll([&](std::uint8_t toggled) {
        if (!latch_.load())
            return; // the latch went off before the toggle arrived
        // Masking keeps the index within 0..127.
        const int n = toggled & 127;
        if (chord_.chordMode) {
            chord_.member[n] = !chord_.member[n];
            if (chord_.member[n])
                chord_.noteStamp[n] = ++noteStamp_;
        } else {
            KeyState& key = channels_[0].key[n];
            // A toggle turns off a key that is down for whatever reason; an idle key becomes
            // latched, as if played at the fixed chord velocity.
            if (key.IsDown()) {
                key.held = key.latched = key.sustained = false;
            } else {
                key.latched = true;
                key.held = key.sustained = false;
                key.stamp = ++noteStamp_;
                key.velocity = ChordLatch::kVelocity;
            }
        }
        applied = true;
    });
    // One update serves the whole batch, so a note toggled on and off again within it starts no
    // voice.
    if (applied) {
        UpdateHeldNotes();
        ReconcileManualVoices();
    }
}

} // namespace kestrune::desktop
