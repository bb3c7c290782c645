/*
 * Turns note divisions into control values at a given tempo and writes them into the patch. A
 * division index becomes beats through the table, then seconds, then the unit TempoSyncKind finds
 * for the control. ApplyTempoSync runs this for the synced controls first, then for lane smoothing
 * and route slews, which are stored in seconds. The stored division byte stays the source of the
 * value, so the pass can be repeated whenever the tempo changes.
 */
#include "model/TempoSync.h"

#include "model/ControlAccess.h"
#include "model/ControlTable.h"
#include "model/SlotControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrune::dsp {
namespace {

// A triplet lasts two thirds of the straight note and a dotted note one and a half times: 1/8 is
// 0.5 beats, 1/8 T 0.3333 and 1/8 D 0.75. The row number is the division byte held in patches, so
// reordering rows would change the meaning of stored sounds.
struct TempoDivisionRow {
    std::string_view name;
    float beats; // quarter notes
};

// For each note value from a 128th to eight whole notes: triplet, straight, dotted.
constexpr TempoDivisionRow kDivisions[kTempoDivisionCount] = {
    {"FREE", 0.0f},
    {"1/128 T", 1.0f / 48.0f}, {"1/128", 1.0f / 32.0f}, {"1/128 D", 3.0f / 64.0f},
    {"1/64 T", 1.0f / 24.0f}, {"1/64", 1.0f / 16.0f}, {"1/64 D", 3.0f / 32.0f},
    {"1/32 T", 1.0f / 12.0f}, {"1/32", 1.0f / 8.0f}, {"1/32 D", 3.0f / 16.0f},
    {"1/16 T", 1.0f / 6.0f}, {"1/16", 1.0f / 4.0f}, {"1/16 D", 3.0f / 8.0f},
    {"1/8 T", 1.0f / 3.0f}, {"1/8", 1.0f / 2.0f}, {"1/8 D", 3.0f / 4.0f},
    {"1/4 T", 2.0f / 3.0f}, {"1/4", 1.0f}, {"1/4 D", 3.0f / 2.0f},
    {"1/2 T", 4.0f / 3.0f}, {"1/2", 2.0f}, {"1/2 D", 3.0f},
    {"1/1 T", 8.0f / 3.0f}, {"1/1", 4.0f}, {"1/1 D", 6.0f},
    {"2/1 T", 16.0f / 3.0f}, {"2/1", 8.0f}, {"2/1 D", 12.0f},
    {"4/1 T", 32.0f / 3.0f}, {"4/1", 16.0f}, {"4/1 D", 24.0f},
    {"8/1 T", 64.0f / 3.0f}, {"8/1", 32.0f}, {"8/1 D", 48.0f},
};

constexpr std::uint8_t kLastDivision = kTempoDivisionCount - 1;

bool IsNoteDivision(std::uint8_t division) { return division >= 1 && division <= kLastDivision; }

// A synced value of a lane or route: an impossible division becomes free, a real one
// writes its seconds limited to the field's range.
void ApplySecondsDivision(std::uint8_t& division, float& seconds, float lo, float hi, float bpm)
{
    // A free division leaves the seconds as the user set them. A real one is limited but kept: 1/4
    // at 120 BPM is 0.5 s, which a lane with an upper limit of 0.1 stores as 0.1.
    if (division > kLastDivision)
        division = kTempoFree;
    else if (division != kTempoFree)
        seconds = std::clamp(TempoDivisionSeconds(division, bpm), lo, hi);
}

} // namespace

float NormalizedTempo(float bpm)
{
    // Keeps the divisor in TempoDivisionSeconds at 1 or more, so a tempo of zero or one that is
    // not a number cannot spoil a value.
    return std::isfinite(bpm) && bpm >= 1.0f && bpm <= 1000.0f ? bpm : 120.0f;
}

std::string_view TempoDivisionName(std::uint8_t division)
{
    return kDivisions[division > kLastDivision ? 0 : division].name;
}

float TempoDivisionSeconds(std::uint8_t division, float bpm)
{
    if (!IsNoteDivision(division))
        return 0.0f;
    // A beat lasts 60 / bpm seconds, so 1/8 D at 120 BPM is 0.75 * 60 / 120 = 0.375 s.
    return kDivisions[division].beats * 60.0f / NormalizedTempo(bpm);
}

TempoSyncUnit TempoSyncKind(ControlId id)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (d == nullptr)
        return TempoSyncUnit::None;
    // The descriptor's unit text decides here, leading space included, so changing a unit in the
    // control table also changes whether and how that control syncs. Rates are picked by id
    // further down.
    const std::string_view unit = d->unit;
    if (unit == " s")
        return TempoSyncUnit::Seconds;
    if (unit == " ms")
        return TempoSyncUnit::Milliseconds;
    switch (id) {
    case 144: // chorus rate
    case 154: // LFO 1 rate
    case 156: // LFO 2 rate
    case kSlotControls[kSlotSubtractive].vibratoRate:
    case kSlotControls[kSlotFm].vibratoRate:
    case kSlotControls[kSlotAdditive].vibratoRate:
    case kSlotControls[kSlotWavetable].vibratoRate:
        return TempoSyncUnit::RateHz;
    default:
        return TempoSyncUnit::None;
    }
}

float TempoDivisionValue(ControlId id, std::uint8_t division, float bpm)
{
    const float s = TempoDivisionSeconds(division, bpm);
    // Stops free and impossible divisions before the rate case divides by s.
    if (!(s > 0.0f))
        return 0.0f;
    switch (TempoSyncKind(id)) {
    case TempoSyncUnit::Seconds: return s;
    case TempoSyncUnit::Milliseconds: return 1000.0f * s;
    case TempoSyncUnit::RateHz: return 1.0f / s;
    default: return 0.0f;
    }
}

bool IsTempoDivisionValid(ControlId id, std::uint8_t division, float bpm)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    if (d == nullptr || TempoSyncKind(id) == TempoSyncUnit::None || !IsNoteDivision(division))
        return false;
    const float t = TempoDivisionValue(id, division, bpm);
    return t >= d->min && t <= d->max;
}

std::uint8_t NearestTempoDivision(ControlId id, float value, float bpm)
{
    if (!std::isfinite(value))
        return kTempoFree;
    // The floor keeps the logarithm finite for zero and negative values.
    const float v = std::max(value, 0.000001f);
    std::uint8_t best = kTempoFree;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::uint8_t division = 1; division <= kLastDivision; ++division) {
        if (!IsTempoDivisionValid(id, division, bpm))
            continue;
        // The log of the ratio makes half and double equally far away. At 120 BPM, 0.35 s is 0.049
        // from 1/4 T (0.3333 s) and 0.069 from 1/8 D (0.375 s), so 1/4 T wins where both are in
        // range.
        const float distance = std::fabs(std::log(v / TempoDivisionValue(id, division, bpm)));
        if (distance < bestDistance) { // strictly smaller: the lower index wins a tie
            bestDistance = distance;
            best = division;
        }
    }
    return best;
}

bool TempoDiffers(float a, float b)
{
    if (a == b)
        return false;
    // Positive tempos less than 0.001 apart count as equal, so 120 and 120.0005 do not differ. The
    // tolerance needs both to be positive: 0 and 0.0005 differ, and so does a tempo that is not a
    // number, even from itself.
    return !(a > 0.0f && b > 0.0f && std::fabs(a - b) < 0.001f);
}

float SyncedControlValue(ControlId id, std::uint8_t division, float bpm)
{
    const ControlDescriptor* d = FindControlDescriptor(id);
    // Clamps where IsTempoDivisionValid would reject, so a control stays synced at its limit when
    // a tempo change pushes the division out of range.
    return d == nullptr ? 0.0f : std::clamp(TempoDivisionValue(id, division, bpm), d->min, d->max);
}

bool AnyControlSynced(const TempoDivisions& tempo)
{
    // The word test below relies on free being zero: a nonzero word then means that some division
    // is set, whatever the byte order.
    static_assert(kTempoFree == 0);
    // Eight division bytes at a time.
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + sizeof any <= sizeof tempo.control; i += sizeof any) {
        std::uint64_t word;
        std::memcpy(&word, tempo.control + i, sizeof word);
        any |= word;
    }
    // Picks up the bytes left over when the array size is not a multiple of eight.
    for (; i < sizeof tempo.control; ++i)
        any |= tempo.control[i];
    return any != 0;
}

void ApplyTempoSync(Patch& patch, float bpm)
{
    // With no synced control the loop starts at its end and is skipped; the lanes and routes below
    // are still handled.
    for (int i = AnyControlSynced(patch.tempo) ? 0 : kControlCount; i < kControlCount; ++i) {
        const ControlId id = static_cast<ControlId>(i);
        std::uint8_t& division = patch.tempo.control[i];
        if (division == kTempoFree)
            continue;
        const ControlDescriptor* d = FindControlDescriptor(id);
        if (division > kLastDivision || d == nullptr || TempoSyncKind(id) == TempoSyncUnit::None) {
            // Without this reset, a division past 33 would come out as 0 and overwrite the control
            // with that value clamped to its range.
            division = kTempoFree;
            continue;
        }
        SetControlValue(patch, id, SyncedControlValue(id, division, bpm));
    }
    for (RhythmLane& lane : patch.rhythm)
        ApplySecondsDivision(lane.smooth_division, lane.smooth, 0.001f, 0.1f, bpm);
    for (ModulationRoute& route : patch.mod.route)
        ApplySecondsDivision(route.slew_division, route.slew, 0.0f, 5.0f, bpm);
    for (EngineRoute& route : patch.route.engine)
        ApplySecondsDivision(route.slew_division, route.slew, 0.0f, 5.0f, bpm);
}

} // namespace kestrune::dsp
