#pragma once
#include "model/ControlId.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The 251 values the plug-in shows its host. Hosts store the index order, the IDs and the
// ranges in their projects and automation, so none of them may ever change.
//
// Index 0..175 is the control with that ControlId, 176..200 are the 25 performance
// parameters, 201..250 the controls 176..225.
namespace kestrune::plugin {

inline constexpr std::size_t kHostParameterCount = 251;
inline constexpr std::size_t kFirstPerformanceParameter = 176;
inline constexpr std::size_t kPerformanceParameterCount = 25;
inline constexpr std::size_t kControlIdOffsetAfterPerformance = kPerformanceParameterCount;

// Performance parameters by index.
enum HostParameterIndex : std::size_t {
    kArchitectureParameter = 176,
    kOsc2WaveParameter = 177,
    kBusFilterParameter = 178,
    kSubFilterParameter = 179,
    kFmFilterParameter = 180,
    kAddFilterParameter = 181,
    kRetiredGrainFilterParameter = 182,
    kSubOnParameter = 183,
    kFmOnParameter = 184,
    kAddOnParameter = 185,
    kRetiredGrainOnParameter = 186,
    kDriveOnParameter = 187,
    kToneOnParameter = 188,
    kChorusOnParameter = 189,
    kDelayOnParameter = 190,
    kReverbOnParameter = 191,
    kSequencerOnParameter = 192,
    kSoloParameter = 193,
    kLatchParameter = 194,
    kHostSyncParameter = 195,
    kTempoParameter = 196,
    kSequenceGateParameter = 197,
    kSequenceSwingParameter = 198,
    kSequenceBarsParameter = 199,
    kRetiredGrainCloudParameter = 200,
};

// What one host parameter is built from. Values are plain (in the control's own unit).
struct HostParameterInfo {
    std::string id;
    std::string name;
    std::string label;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool discrete = false;
    int versionHint = 1;
    bool automatable = true;
};

// One of the 25 performance parameters: constant data, safe to read on any thread.
struct PerformanceParameterRow {
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
    bool discrete;
};

// The row of a performance parameter; null for every other index.
const PerformanceParameterRow* FindPerformanceParameter(std::size_t index);

// The ControlId a control parameter stands for; none for performance parameters and
// indices beyond 250.
std::optional<dsp::ControlId> HostParameterControlId(std::size_t index);
bool IsPerformanceParameter(std::size_t index);
// The three performance parameters kept only so that old automation finds their IDs.
bool IsRetiredPerformanceParameter(std::size_t index);

// The descriptor of parameter `index`; an empty descriptor (no id, 0..1) beyond 250.
HostParameterInfo DescribeHostParameter(std::size_t index);

} // namespace kestrune::plugin
