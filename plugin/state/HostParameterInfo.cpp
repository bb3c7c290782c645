/*
 * Turns a host parameter index into the ID, name, range and flags the host shows for it.
 * DescribeHostParameter tries the performance table first, then converts the index to a ControlId
 * and takes the data from the retired table or, failing that, from the control's live descriptor.
 * Index and ControlId agree up to 175 but differ by 25 from index 201 on, so a helper that takes
 * one must not be handed the other above that point. The tables are constant and no state is kept,
 * so the calls need no particular order.
 */
#include "plugin/state/HostParameterInfo.h"

#include "model/ControlTable.h"

#include <array>
#include <string_view>

namespace kestrune::plugin {
namespace {

// Rows are found by position: row n belongs to index 176 + n, so "tempo" in row 20 answers to
// kTempoParameter, 196. Moving, inserting or removing a row shifts the IDs of those behind it. A
// row missing at the end would still compile and leave null text pointers there.
constexpr std::array<PerformanceParameterRow, kPerformanceParameterCount> kPerformanceRows = {{
    {"architecture", "Architecture", 0.0f, 4.0f, 0.0f, true},
    {"osc2_wave", "Classic Osc 2 Wave", 0.0f, 3.0f, 0.0f, true},
    {"bus_filter", "Bus Filter Type", 0.0f, 4.0f, 0.0f, true},
    {"sub_filter", "Sub Filter Type", 0.0f, 4.0f, 0.0f, true},
    {"fm_filter", "FM Filter Type", 0.0f, 4.0f, 0.0f, true},
    {"add_filter", "Add Filter Type", 0.0f, 4.0f, 0.0f, true},
    {"grain_filter", "Retired parameter", 0.0f, 4.0f, 0.0f, true},
    {"sub_on", "Sub Enabled", 0.0f, 1.0f, 1.0f, true},
    {"fm_on", "FM Enabled", 0.0f, 1.0f, 1.0f, true},
    {"add_on", "Add Enabled", 0.0f, 1.0f, 1.0f, true},
    {"grain_on", "Retired parameter", 0.0f, 1.0f, 1.0f, true},
    {"drive_on", "Saturation Enabled", 0.0f, 1.0f, 1.0f, true},
    {"tone_on", "Tone Enabled", 0.0f, 1.0f, 1.0f, true},
    {"chorus_on", "Chorus Enabled", 0.0f, 1.0f, 1.0f, true},
    {"delay_on", "Delay Enabled", 0.0f, 1.0f, 1.0f, true},
    {"reverb_on", "Reverb Enabled", 0.0f, 1.0f, 1.0f, true},
    {"seq_on", "Sequencer Enabled", 0.0f, 1.0f, 0.0f, true},
    {"solo", "Solo Voice", 0.0f, 1.0f, 0.0f, true},
    {"latch", "Latch", 0.0f, 1.0f, 0.0f, true},
    {"host_sync", "Host Tempo Sync", 0.0f, 1.0f, 1.0f, true},
    {"tempo", "Manual Tempo", 30.0f, 300.0f, 120.0f, false},
    {"seq_gate", "Sequence Gate", 0.05f, 1.0f, 0.72f, false},
    {"seq_swing", "Sequence Swing", 0.0f, 0.49f, 0.0f, false},
    {"seq_bars", "Sequence Bars (1/2/4/8)", 0.0f, 3.0f, 0.0f, true},
    {"grain_cloud", "Retired parameter", 0.0f, 1.0f, 0.0f, true},
}};

// Controls that no longer exist keep a parameter (and its old range) so that saved
// automation still finds their IDs.
struct RetiredControlRow {
    dsp::ControlId id;
    const char* label;
    float minimum;
    float maximum;
    float defaultValue;
};

// DescribeHostParameter searches here before it asks for a live descriptor, so an ID listed here
// is reported as retired in any case. The highest ID is 193, just below the first one
// ControlVersionHint raises, so the default hint of 1 fits all these rows.
constexpr RetiredControlRow kRetiredControlRows[] = {
    {63, " ms", 2.0f, 500.0f, 42.0f},      {64, "", 0.0f, 1.0f, 0.35f},
    {65, " /s", 0.5f, 240.0f, 24.0f},      {66, "", 0.0f, 1.0f, 0.25f},
    {67, " st", 0.0f, 36.0f, 0.08f},       {68, "", 0.0f, 1.0f, 0.15f},
    {72, "", 0.0f, 2.0f, 0.0f},            {76, "", 0.0f, 2.0f, 1.0f},
    {80, "", 0.0f, 1.0f, 0.0f},            {84, "", -1.0f, 1.0f, 0.0f},
    {118, " s", 0.0001f, 10.0f, 0.008f},   {119, " s", 0.0001f, 20.0f, 0.18f},
    {120, "", 0.0f, 1.0f, 0.72f},          {121, " s", 0.0001f, 30.0f, 0.28f},
    {122, " Hz", 20.0f, 24000.0f, 18000.0f}, {123, "", 0.0f, 0.995f, 0.08f},
    {124, " s", 0.0001f, 10.0f, 0.002f},   {125, " s", 0.0001f, 20.0f, 0.24f},
    {126, "", 0.0f, 1.0f, 0.0f},           {127, " s", 0.0001f, 30.0f, 0.2f},
    {128, "", -1.0f, 1.0f, 0.18f},         {132, "", 0.0f, 1.0f, 1.0f},
    {136, "", 0.0f, 1.0f, 1.0f},           {165, " ms", 2.0f, 2000.0f, 42.0f},
    {166, " oct", -6.0f, 6.0f, 0.0f},      {167, " oct", -6.0f, 6.0f, 0.0f},
    {168, " s", 0.0001f, 10.0f, 0.001f},   {169, " s", 0.0001f, 20.0f, 2.5f},
    {170, "", 0.0f, 1.0f, 0.0f},           {171, " s", 0.0001f, 30.0f, 0.2f},
    {172, " s", 0.0001f, 10.0f, 0.001f},   {173, " s", 0.0001f, 20.0f, 2.5f},
    {174, "", 0.0f, 1.0f, 0.0f},           {175, " s", 0.0001f, 30.0f, 0.2f},
    {192, " Hz", 0.01f, 40.0f, 5.0f},      {193, " ct", 0.0f, 200.0f, 0.0f},
};

// The result points into the constant table and stays valid for the whole run. Null sends the
// caller on to the live descriptor.
const RetiredControlRow* FindRetiredRow(dsp::ControlId id)
{
    for (const RetiredControlRow& row : kRetiredControlRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Controls whose table section would give a misleading host name.
const char* RenamedControl(dsp::ControlId id)
{
    switch (id) {
    case 143: return "SPACE / CHORUS";
    case 149: return "SPACE / REVERB";
    case 151: return "SPACE / DECAY";
    default: return nullptr;
    }
}

// The three per-layer envelope pages share their section names; the host sees which layer.
const char* LayerPrefix(std::size_t index)
{
    // Indices 85..95 give 0, 96..106 give 1 and 107..117 give 2; index 100 yields 15 / 11 = 1, "FM
    // / ". They equal the ControlIds here because the whole range lies below 176.
    constexpr std::size_t kFirst = 85, kPerLayer = 11, kLast = 117;
    if (index < kFirst || index > kLast)
        return "";
    constexpr const char* kPrefixes[] = {"Sub / ", "FM / ", "Add / "};
    return kPrefixes[(index - kFirst) / kPerLayer];
}

// Parameters added in later releases carry the release they appeared in.
int ControlVersionHint(dsp::ControlId id)
{
    // The tests run upwards, so each needs just the upper end of its group: 198 fails the first
    // two and gets 3. The highest ControlId a parameter has, 225, is the one that reaches 5.
    if (id < 194)
        return 1;
    if (id <= 197)
        return 2;
    if (id <= 201)
        return 3;
    if (id <= 224)
        return 4;
    return 5;
}

// Built from the ControlId, not the index: index 201 stands for control 176 and becomes
// "control_176".
std::string ControlParameterId(dsp::ControlId id) { return "control_" + std::to_string(id); }

} // namespace

const PerformanceParameterRow* FindPerformanceParameter(std::size_t index)
{
    // The range test guards the subtraction too, since an index below 176 would wrap round to a
    // huge offset.
    return IsPerformanceParameter(index) ? &kPerformanceRows[index - kFirstPerformanceParameter] : nullptr;
}

std::optional<dsp::ControlId> HostParameterControlId(std::size_t index)
{
    if (index < kFirstPerformanceParameter)
        return static_cast<dsp::ControlId>(index);
    // The controls resume behind the performance block: index 201 gives 176 and index 250 gives
    // 225.
    if (index >= kFirstPerformanceParameter + kPerformanceParameterCount && index < kHostParameterCount)
        return static_cast<dsp::ControlId>(index - kControlIdOffsetAfterPerformance);
    return std::nullopt;
}

bool IsPerformanceParameter(std::size_t index)
{
    return index >= kFirstPerformanceParameter && index < kFirstPerformanceParameter + kPerformanceParameterCount;
}

bool IsRetiredPerformanceParameter(std::size_t index)
{
    return index == kRetiredGrainFilterParameter || index == kRetiredGrainOnParameter ||
           index == kRetiredGrainCloudParameter;
}

HostParameterInfo DescribeHostParameter(std::size_t index)
{
    // Fields a branch does not set keep their member defaults. Performance parameters and retired
    // controls therefore stay at version hint 1, and retired controls are continuous.
    HostParameterInfo info;
    if (const PerformanceParameterRow* row = FindPerformanceParameter(index)) {
        info.id = row->id;
        info.name = row->name;
        info.label = index == kTempoParameter ? " BPM" : "";
        info.minimum = row->minimum;
        info.maximum = row->maximum;
        info.defaultValue = row->defaultValue;
        info.discrete = row->discrete;
        info.automatable = !IsRetiredPerformanceParameter(index);
        return info;
    }
    // Performance indices have returned by now, so no ID here means an index beyond 250.
    const std::optional<dsp::ControlId> id = HostParameterControlId(index);
    if (!id)
        return info;
    info.id = ControlParameterId(*id);
    if (const RetiredControlRow* retired = FindRetiredRow(*id)) {
        info.name = "Retired parameter";
        info.label = retired->label;
        info.minimum = retired->minimum;
        info.maximum = retired->maximum;
        info.defaultValue = retired->defaultValue;
        info.automatable = false;
        return info;
    }
    const dsp::ControlDescriptor* descriptor = dsp::FindControlDescriptor(*id);
    if (descriptor == nullptr) // every id is either live or retired; keep the ID regardless
        return info;
    if (const char* renamed = RenamedControl(*id))
        info.name = renamed;
    else
        info.name = std::string(LayerPrefix(index)) + descriptor->section + " / " + descriptor->name;
    info.label = descriptor->unit;
    info.minimum = descriptor->min;
    info.maximum = descriptor->max;
    info.defaultValue = descriptor->defaultValue;
    // Among live controls, just the stepped scale is reported as discrete; other scales are shown
    // as continuous.
    info.discrete = descriptor->scale == dsp::ControlScale::Stepped;
    info.versionHint = ControlVersionHint(*id);
    return info;
}

} // namespace kestrune::plugin
