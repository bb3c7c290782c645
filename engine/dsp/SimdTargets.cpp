#include "engine/dsp/SimdTargets.h"

#include <hwy/targets.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kestrune::dsp {

namespace {

// Every compiler builds the same targets, the one-lane scalar build lowest: clang would take
// Highway's emulated 128-bit build instead, unless the build keeps it off (cmake/KestruneOptions.cmake).
static_assert((HWY_TARGETS & HWY_EMU128) == 0 && (HWY_TARGETS & HWY_SCALAR) != 0,
              "the lowest target must be Highway's scalar build");

// Highway orders its targets best first: AVX2 and every target above it have lower bits.
constexpr std::int64_t kAvx2AndAbove = (HWY_AVX2 << 1) - 1;

// The highest bit of the compiled set is the lowest target.
constexpr std::int64_t LowestCompiled(std::int64_t targets)
{
    std::int64_t lowest = 0;
    for (; targets != 0; targets &= targets - 1)
        lowest = targets & -targets;
    return lowest;
}

// What the processor supports, asked once, before any restriction, on first use (an engine made
// while another file's statics start finds it too). Highway asks the processor again at every
// hwy::SupportedTargets(), with CPUID, which a virtual machine may trap at microseconds a time.
std::int64_t Supported()
{
    static const std::int64_t supported = hwy::SupportedTargets();
    return supported;
}

std::atomic<bool> avx2Allowed{true};
std::atomic<std::int64_t> allowedTargets{0}; // 0 until the first restriction: every target

void Apply(std::int64_t allowed)
{
    std::int64_t targets = allowed & Supported();
    if (targets == 0)
        targets = LowestSimdTarget();
    hwy::SetSupportedTargetsForTest(targets);
    allowedTargets.store(targets, std::memory_order_relaxed);
    avx2Allowed.store((targets & kAvx2AndAbove) != 0, std::memory_order_relaxed);
}

// Read once at start-up, before any engine is made.
const bool kLowestFromEnvironment = [] {
    const char* value = std::getenv("KESTRUNE_SIMD_TARGET");
    const bool lowest = value != nullptr && std::strcmp(value, "lowest") == 0;
    if (lowest)
        Apply(LowestSimdTarget());
    return lowest;
}();

} // namespace

std::int64_t LowestSimdTarget() { return LowestCompiled(HWY_TARGETS); }

std::int64_t SupportedSimdTargets() { return Supported() & HWY_TARGETS; }

std::int64_t AllowedSimdTargets()
{
    const std::int64_t allowed = allowedTargets.load(std::memory_order_relaxed);
    return allowed != 0 ? allowed : SupportedSimdTargets();
}

void RestrictSimdTargets(std::int64_t allowed) { Apply(allowed); }

void AllowAllSimdTargets() { Apply(Supported()); }

bool SimdAllowsAvx2() { return avx2Allowed.load(std::memory_order_relaxed); }

} // namespace kestrune::dsp
