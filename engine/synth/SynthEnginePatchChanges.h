#pragma once
#include "model/Patch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kestrune::dsp {

// A Patch seen as 64-byte chunks, one bit each: which parts of a patch differ from another.
inline constexpr std::size_t kPatchChunkBytes = 64;
inline constexpr std::size_t kPatchChunkCount = (sizeof(Patch) + kPatchChunkBytes - 1) / kPatchChunkBytes;

struct PatchChunkMask {
    static constexpr std::size_t kWords = (kPatchChunkCount + 63) / 64;
    std::uint64_t words[kWords] = {};
    bool all = false; // every chunk, whatever the words say

    static PatchChunkMask Every()
    {
        PatchChunkMask mask;
        mask.all = true;
        return mask;
    }

    void MarkByte(std::size_t offset)
    {
        const std::size_t chunk = offset / kPatchChunkBytes;
        words[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    }
    // A control's float at `fieldOffset` (4-byte aligned, so within one chunk), or, for a control
    // without one (-1), every chunk.
    void MarkField(std::int32_t fieldOffset)
    {
        if (fieldOffset >= 0)
            MarkByte(static_cast<std::size_t>(fieldOffset));
        else
            all = true;
    }
    constexpr void MarkRange(std::size_t offset, std::size_t size)
    {
        for (std::size_t chunk = offset / kPatchChunkBytes; chunk * kPatchChunkBytes < offset + size; ++chunk)
            words[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    }
    void Add(const PatchChunkMask& other)
    {
        for (std::size_t w = 0; w < kWords; ++w)
            words[w] |= other.words[w];
        all = all || other.all;
    }
    // Whether a chunk is in both (all meets every chunk).
    bool Meets(const PatchChunkMask& other) const
    {
        if (all || other.all)
            return true;
        std::uint64_t both = 0;
        for (std::size_t w = 0; w < kWords; ++w)
            both |= words[w] & other.words[w];
        return both != 0;
    }
};

// Copies the chunks of `from` the mask names into `to`, runs of neighbouring chunks at once.
inline void CopyPatchChunks(const Patch& from, Patch& to, const PatchChunkMask& mask)
{
    if (mask.all) {
        to = from;
        return;
    }
    const auto* src = reinterpret_cast<const unsigned char*>(&from);
    auto* dst = reinterpret_cast<unsigned char*>(&to);
    std::size_t chunk = 0;
    while (chunk < kPatchChunkCount) {
        const std::uint64_t word = mask.words[chunk / 64] >> (chunk % 64);
        if (word == 0) {
            chunk = (chunk / 64 + 1) * 64;
            continue;
        }
        if ((word & 1u) == 0) {
            chunk += static_cast<std::size_t>(__builtin_ctzll(word));
            continue;
        }
        std::size_t end = chunk + 1;
        while (end < kPatchChunkCount && ((mask.words[end / 64] >> (end % 64)) & 1u) != 0)
            ++end;
        const std::size_t begin = chunk * kPatchChunkBytes;
        const std::size_t stop = std::min(end * kPatchChunkBytes, sizeof(Patch));
        std::memcpy(dst + begin, src + begin, stop - begin);
        chunk = end;
    }
}

// Calls visit(chunk) for each chunk the mask names, in order.
template <typename Visit>
inline void ForEachPatchChunk(const PatchChunkMask& mask, Visit visit)
{
    if (mask.all) {
        for (std::size_t chunk = 0; chunk < kPatchChunkCount; ++chunk)
            visit(chunk);
        return;
    }
    for (std::size_t w = 0; w < PatchChunkMask::kWords; ++w) {
        for (std::uint64_t bits = mask.words[w]; bits != 0; bits &= bits - 1) {
            const std::size_t chunk = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            if (chunk >= kPatchChunkCount)
                return;
            visit(chunk);
        }
    }
}

// Brings the chunks `within` names of `to` up to `from`, copying only the ones that differ, and
// marks those in `changed`.
inline void UpdatePatchChunks(const Patch& from, Patch& to, const PatchChunkMask& within, PatchChunkMask& changed)
{
    const auto* src = reinterpret_cast<const unsigned char*>(&from);
    auto* dst = reinterpret_cast<unsigned char*>(&to);
    ForEachPatchChunk(within, [&](std::size_t chunk) {
        const std::size_t begin = chunk * kPatchChunkBytes;
        const std::size_t length = std::min(kPatchChunkBytes, sizeof(Patch) - begin);
        if (std::memcmp(dst + begin, src + begin, length) != 0) {
            std::memcpy(dst + begin, src + begin, length);
            changed.MarkByte(begin);
        }
    });
}

// The same over every chunk: 64 chunks at a time first, where one compare finds most equal.
inline void UpdatePatchChunks(const Patch& from, Patch& to, PatchChunkMask& changed)
{
    const auto* src = reinterpret_cast<const unsigned char*>(&from);
    auto* dst = reinterpret_cast<unsigned char*>(&to);
    for (std::size_t w = 0; w < PatchChunkMask::kWords; ++w) {
        const std::size_t begin = w * 64 * kPatchChunkBytes;
        const std::size_t length = std::min(64 * kPatchChunkBytes, sizeof(Patch) - begin);
        if (std::memcmp(dst + begin, src + begin, length) == 0)
            continue;
        PatchChunkMask group;
        group.words[w] = ~std::uint64_t{0};
        UpdatePatchChunks(from, to, group, changed);
    }
}

// The chunks each of the last few working-patch generations changed, so that a voice a few
// generations behind copies only those (and what it wrote itself) rather than the whole patch.
class PatchChangeHistory {
public:
    static constexpr std::size_t kDepth = 8;

    // The step from generation `from` to generation `to` changed `mask`.
    void Record(std::uint64_t from, std::uint64_t to, const PatchChunkMask& mask)
    {
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kDepth;
        e = Entry{from, to, mask};
    }

    // The chunks that changed from generation `from` to `to`, or false when the history does not
    // reach back that far (the caller then copies everything).
    bool ChangesBetween(std::uint64_t from, std::uint64_t to, PatchChunkMask& out) const
    {
        if (from == 0)
            return false;
        std::uint64_t at = to;
        std::size_t index = next_;
        for (std::size_t step = 0; step < kDepth && at != from; ++step) {
            index = (index + kDepth - 1) % kDepth;
            const Entry& e = entries_[index];
            if (e.to != at || e.to == 0)
                return false;
            out.Add(e.mask);
            at = e.from;
        }
        return at == from;
    }

private:
    struct Entry {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        PatchChunkMask mask;
    };
    Entry entries_[kDepth] = {};
    std::size_t next_ = 0;
};

} // namespace kestrune::dsp
