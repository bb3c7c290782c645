/*
 * Reads and writes the fields of a patch by control id. A table built at start-up records where
 * each float field lies inside a probe patch, and access then adds that byte offset to the patch
 * at hand. Ids without a float field, such as counts, flags and the wavetable filter choice, go
 * through a switch instead. Separate helpers name the section a control belongs to and divide a
 * width into columns.
 */
#include "model/ControlAccess.h"

#include "model/ControlTable.h"
#include "model/SlotControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace kestrune::dsp {
namespace {

// The twelve FM matrix cells off the diagonal, in cell order (ids 46..57).
constexpr int kMatrixCells[12] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14};

// Any stage other than 0, 1 or 2 gives the release, so callers keep it to 0..3.
float* EnvelopeStage(EnvelopeParams& env, int stage)
{
    switch (stage) {
    case 0: return &env.attack;
    case 1: return &env.decay;
    case 2: return &env.sustain;
    default: return &env.release;
    }
}

// The eleven PERFORMANCE SHAPE controls of a layer, by offset from the slot's first.
float* LayerShapeField(SourceLayer& layer, int offset)
{
    // Offsets 0..3 are the amp envelope, 4 and 5 the filter and 6..9 the filter envelope. Anything
    // past that gives the filter amount, so the caller first checks that the id is a shape control
    // of the slot.
    if (offset < 4)
        return EnvelopeStage(layer.amp_env, offset);
    if (offset == 4)
        return &layer.filter_cutoff;
    if (offset == 5)
        return &layer.filter_resonance;
    if (offset < 10)
        return EnvelopeStage(layer.filter_env, offset - 6);
    return &layer.filter_amount;
}

// The float field behind a control, or null for whole numbers, flags,
// composites and retired ids.
float* LocateFloatField(Patch& p, int id)
{
    // The range tests depend on their order: `id <= 13` means 9..13 only because lower ids have
    // already returned. A negative id would index in front of the array.
    if (id <= 8) {
        float* const fields[] = {&p.gain, &p.velocity_sensitivity, &p.osc.sine, &p.osc.saw, &p.osc.square,
                                 &p.osc.triangle, &p.osc.noise, &p.osc.pulse_width, &p.osc.drift_cents};
        return fields[id];
    }
    if (id <= 13) {
        float* const fields[] = {&p.filter.cutoff, &p.filter.resonance, &p.filter.drive, &p.filter.keytrack,
                                 &p.filter.env};
        return fields[id - 9];
    }
    if (id <= 17)
        return EnvelopeStage(p.env, id - 14);
    // Each operator takes seven ids: ratio, level, feedback and four envelope stages. Id 30 is 12
    // past the first, which gives operator 1, member 5, and so stage 2, the sustain.
    if (id <= 45) {
        FmOperator& op = p.fm.op[(id - 18) / 7];
        const int member = (id - 18) % 7;
        if (member == 0) return &op.ratio;
        if (member == 1) return &op.level;
        if (member == 2) return &op.feedback;
        return EnvelopeStage(op.env, member - 3);
    }
    // Id 50 is entry 4 of the list, matrix cell 6.
    if (id <= 57)
        return &p.fm.matrix[kMatrixCells[id - 46]];
    // Controls kept as whole numbers or flags, such as 58 and 137, must stay out of this list.
    // With an offset in the table, reads and writes would treat the bytes of an integer as a
    // float.
    switch (id) {
    case 59: return &p.add.slope;
    case 60: return &p.add.odd_even;
    case 61: return &p.add.stretch;
    case 62: return &p.add.shimmer;
    case 69: return &p.hybrid.subtractive;
    case 70: return &p.hybrid.fm;
    case 71: return &p.hybrid.additive;
    case 138: return &p.unison.detune;
    case 139: return &p.unison.width;
    case 140: return &p.unison.phase;
    case 154: return &p.mod.lfo[0].rate;
    case 155: return &p.mod.lfo[0].depth;
    case 156: return &p.mod.lfo[1].rate;
    case 157: return &p.mod.lfo[1].depth;
    case 158: return &p.classic.osc1Level;
    case 159: return &p.classic.osc1Tune;
    case 160: return &p.classic.osc1Fine;
    case 161: return &p.classic.osc2Level;
    case 162: return &p.classic.osc2Tune;
    case 163: return &p.classic.osc2Fine;
    case 164: return &p.classic.osc2PulseWidth;
    case 176: return &p.fx.warmth;
    case 185: return &p.fx.brightness;
    case 194: return &p.fx.trim;
    case 195: return &p.fx.resonance;
    case 196: return &p.fx.postTone;
    case 197: return &p.fx.stereoWidth;
    case 203: return &p.wavetable.position;
    case 204: return &p.hybrid.wavetable;
    case 225: return &p.wavetable.pitch;
    default: break;
    }
    if (id >= 141 && id <= 153) {
        EffectsParams& fx = p.fx;
        float* const fields[] = {&fx.saturation, &fx.tone, &fx.chorus_mix, &fx.chorus_rate, &fx.chorus_depth,
                                 &fx.delay_mix, &fx.delay_time, &fx.delay_feedback, &fx.reverb_mix,
                                 &fx.reverb_size, &fx.reverb_decay, &fx.reverb_damping, &fx.reverb_width};
        return fields[id - 141];
    }
    if (id >= 177 && id <= 184)
        return &p.macro[id - 177].amount;
    for (const int slot : kSlotsWithControls) {
        const SlotControls& c = ControlsOfSlot(slot);
        SourceLayer& layer = p.mix.engine[slot];
        if (IsShapeControlOfSlot(slot, id))
            return LayerShapeField(layer, id - c.shape);
        if (id == c.level) return &layer.level;
        if (id == c.drive) return &layer.drive;
        if (id == c.tone) return &layer.tone;
        if (id == c.delaySend) return &layer.delay_send;
        if (id == c.reverbSend) return &layer.reverb_send;
        if (id == c.vibratoRate) return &layer.vibrato_rate;
        if (id == c.vibratoDepth) return &layer.vibrato_depth;
    }
    return nullptr;
}

// The float field behind a control through its byte offset in the mapping table (-1 for none and
// for retired ids, which Get/SetControlValue turn away first).
float* FloatField(Patch& p, int id)
{
    // An offset measured in the probe holds for every Patch, since all objects of one type share
    // the same layout.
    const std::int32_t offset = MappingOf(static_cast<ControlId>(id)).fieldOffset;
    return offset < 0 ? nullptr : reinterpret_cast<float*>(reinterpret_cast<char*>(&p) + offset);
}

const float* FloatField(const Patch& p, int id)
{
    const std::int32_t offset = MappingOf(static_cast<ControlId>(id)).fieldOffset;
    return offset < 0 ? nullptr : reinterpret_cast<const float*>(reinterpret_cast<const char*>(&p) + offset);
}

// Built before main runs, so no audio thread ever builds it.
[[maybe_unused]] const ControlMappingTable& builtAtStartUp = ControlMappings();

std::uint32_t RoundToWhole(float x)
{
    // Sanitising brings the stored number into range; keep negatives and NaN at 0 meanwhile.
    const float r = std::round(x);
    // Written as a negated test because NaN fails every comparison; `r <= 0.0f` would let it
    // through to the conversion.
    if (!(r > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2 to the power of 32. Converting a larger one to 32
    // bits would be undefined, so it is capped here.
    return r >= 4294967040.0f ? 4294967040u : static_cast<std::uint32_t>(r);
}

} // namespace

ControlMappingTable BuildControlMappings()
{
    ControlMappingTable table;
    const auto probe = std::make_unique<Patch>(); // only its addresses are used
    for (int id = 0; id < kControlCount; ++id) {
        const ControlDescriptor* d = FindControlDescriptor(static_cast<ControlId>(id));
        // An id without a descriptor keeps its default row.
        if (d == nullptr)
            continue;
        ControlMapping& m = table.rows[id];
        m.min = d->min;
        m.max = d->max;
        m.span = d->max - d->min;
        m.exponential = UsesExponentialMapping(*d);
        // The ratio and its logarithm are worked out only for exponential controls, as a minimum
        // of 0 would make the division infinite. A range of 20 to 20000 gives a ratio of 1000 and
        // a logRange of about 6.91.
        m.ratio = m.exponential ? d->max / d->min : 0.0f;
        m.logRange = m.exponential ? std::log(d->max / d->min) : 0.0f;
        m.stepped = d->scale == ControlScale::Stepped;
        m.live = true;
        if (const float* field = LocateFloatField(*probe, id))
            m.fieldOffset = static_cast<std::int32_t>(reinterpret_cast<const char*>(field)
                                                      - reinterpret_cast<const char*>(probe.get()));
    }
    return table;
}

float GetControlValue(const Patch& patch, ControlId id)
{
    // This test comes before the table lookup, so an id without a descriptor reads as 0 and never
    // reaches the mapping.
    if (FindControlDescriptor(id) == nullptr)
        return 0.0f;
    if (const float* field = FloatField(patch, id))
        return *field;
    const SourceLayer& wave = patch.mix.engine[kSlotWavetable];
    switch (id) {
    case 58: return static_cast<float>(patch.add.partials);
    case 137: return static_cast<float>(patch.unison.voices);
    case 198: case 199: case 200: case 201: return patch.fm.output[id - 198] ? 1.0f : 0.0f;
    case 202: return static_cast<float>(patch.wavetable.table);
    case 223: return wave.enabled ? 1.0f : 0.0f;
    // Three fields are folded into one number: 0 for filter off, 1 to 4 for the multimode modes
    // and 5 for the ladder. Off wins over the model, and a stored mode of 4 or more reads as mode
    // 0, giving 1.
    case 224: {
        if (!wave.filter_enabled)
            return 0.0f;
        if (wave.filter_model == FilterModel::Ladder)
            return 5.0f;
        const int mode = static_cast<int>(wave.filter_mode);
        return static_cast<float>((mode >= 4 ? 0 : mode) + 1);
    }
    default: return 0.0f;
    }
}

void SetControlValue(Patch& patch, ControlId id, float value)
{
    if (FindControlDescriptor(id) == nullptr)
        return;
    // A float is stored exactly as given, even when it is NaN or outside the control's range, so
    // limiting it is up to the caller.
    if (float* field = FloatField(patch, id)) {
        *field = value;
        return;
    }
    SourceLayer& wave = patch.mix.engine[kSlotWavetable];
    switch (id) {
    case 58: patch.add.partials = RoundToWhole(value); break;
    case 137: patch.unison.voices = RoundToWhole(value); break;
    case 198: case 199: case 200: case 201: patch.fm.output[id - 198] = value >= 0.5f; break;
    // NaN is replaced first because std::clamp passes it through and its conversion to an integer
    // is undefined. The fraction is cut off, not rounded: 3.7 selects table 3.
    case 202: patch.wavetable.table = static_cast<std::uint8_t>(std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 11.0f)); break;
    case 223: wave.enabled = value >= 0.5f; break;
    // Undoes the folding in GetControlValue: 3 gives mode 2, and 5 gives v = 4, the ladder with
    // its mode set to LowPass. A value of 0 turns the filter off and also resets it to multimode
    // with mode 0, so the earlier choice is not kept.
    case 224: {
        wave.filter_enabled = value >= 0.5f;
        const float limited = std::clamp(std::isnan(value) ? 0.0f : value - 1.0f, 0.0f, 4.0f);
        const int v = static_cast<int>(limited);
        wave.filter_model = v == 4 ? FilterModel::Ladder : FilterModel::Multimode;
        wave.filter_mode = v < 4 ? static_cast<FilterMode>(v) : FilterMode::LowPass;
        break;
    }
    default: break;
    }
}

const char* ControlSectionName(ControlId id)
{
    // Indexed by slot number, so the subtractive, FM and additive slots must be 0, 1 and 2 in that
    // order.
    static constexpr const char* kSlotNames[3] = {"SUBTRACTIVE", "FM", "ADDITIVE"};
    if (id >= 202 && id <= 225)
        return "WAVETABLE";
    for (const int slot : {kSlotSubtractive, kSlotFm, kSlotAdditive})
        if (IsLayerControlOfSlot(slot, id))
            return kSlotNames[slot];
    if ((id >= 2 && id <= 7) || (id >= 158 && id <= 164))
        return "SUBTRACTIVE";
    if ((id >= 18 && id <= 57) || (id >= 198 && id <= 201))
        return "FM";
    if (id >= 58 && id <= 62)
        return "ADDITIVE";
    if (id >= 154 && id <= 157)
        return "MODULATION";
    if (id >= 143 && id <= 153)
        return "FX";
    if (id == 8 || (id >= 137 && id <= 140))
        return "VOICE";
    return "WHOLE SOUND";
}

const char* ControlSectionNameInPatch(const Patch& patch, ControlId id)
{
    // Past this point the id is a macro control, which makes the subtraction below a usable macro
    // index.
    if (!IsMacroControl(id))
        return ControlSectionName(id);
    const char* shared = nullptr;
    // Entries that cannot be targeted are skipped. The first section found is the reference, and
    // one target from another section is enough to make the answer the whole sound, as is having
    // no usable target at all.
    for (const MacroTarget& target : patch.macro[id - kFirstMacroControl].target) {
        if (!IsMacroTargetable(target.control))
            continue;
        // Names are compared by content, since equal string literals need not share an address.
        const char* section = ControlSectionName(target.control);
        if (shared == nullptr)
            shared = section;
        else if (std::strcmp(shared, section) != 0)
            return "WHOLE SOUND";
    }
    return shared != nullptr ? shared : "WHOLE SOUND";
}

std::vector<ColumnRect> SplitIntoColumns(int width, int height, int count)
{
    std::vector<ColumnRect> columns;
    if (count <= 0)
        return columns;
    const long long w = std::max(width, 0);
    const int h = std::max(height, 0);
    columns.reserve(static_cast<std::size_t>(count));
    // Both edges come from the same formula, so each column starts where the last one ended and
    // the widths add up to the total. A width of 10 in 3 columns has edges 0, 3, 6 and 10, giving
    // widths 3, 3 and 4. The long long type keeps the product from overflowing an int.
    for (long long i = 0; i < count; ++i) {
        const long long x0 = i * w / count;
        const long long x1 = (i + 1) * w / count;
        columns.push_back({static_cast<int>(x0), 0, static_cast<int>(x1 - x0), h});
    }
    return columns;
}

} // namespace kestrune::dsp
