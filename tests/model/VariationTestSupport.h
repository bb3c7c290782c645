#pragma once
#include "PatchFieldVisitor.h"

#include "model/Patch.h"
#include "model/RandomPatch.h"
#include "model/SanitizePatch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Test helpers for operations that build one patch from another: comparing records of
// two patches field by field (padding ignored) and hashing a whole patch.
namespace kestrune::dsp::testing {

// Whether `member` (a record inside patch `a`) holds the same fields as the record at the
// same offset in the patch whose image is `imageB`.
template <typename T>
bool SameRecord(const Patch& a, const std::vector<unsigned char>& imageA, const std::vector<unsigned char>& imageB,
                const T& member)
{
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&member) -
                                                 reinterpret_cast<const unsigned char*>(&a));
    return std::memcmp(imageA.data() + offset, imageB.data() + offset, sizeof(T)) == 0;
}

// FNV-1a over the field image: equal for equal fields, whatever the padding holds.
inline std::uint64_t PatchHash(const Patch& patch)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char byte : FieldImage(patch)) {
        h ^= byte;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A random sound on the heap (a Patch is large).
inline std::unique_ptr<Patch> RandomSound(std::uint64_t seed, Architecture architecture)
{
    return std::make_unique<Patch>(RandomizePatch(seed, architecture));
}

// A default patch changed by `setup` and then sanitised, on the heap.
inline std::unique_ptr<Patch> SanitisedPatch(const std::function<void(Patch&)>& setup = [](Patch&) {})
{
    auto p = std::make_unique<Patch>();
    setup(*p);
    SanitizePatch(*p);
    return p;
}

// Equal values, or both not a number.
inline bool SameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace kestrune::dsp::testing
