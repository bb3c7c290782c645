/*
 * Routes the global new and delete operators to malloc, aligned_alloc and free, and counts
 * requests on the way. A request counts only on a thread whose thread_local flag is set, which a
 * CountAllocationsOnThisThread object does while it lives. The total is one atomic shared by the
 * threads and is not reset here, so a caller compares two readings of CountedAllocations. The
 * throwing forms of new pass through CountedAllocateOrThrow, the nothrow forms call
 * CountedAllocate directly.
 */
#pragma once
// Replaces the program's global allocation functions with ones that count what threads that
// asked for it allocate. Include it in exactly one source file of a test program, and give that
// program an executable of its own: the replacement is global.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kestrune::test {

inline thread_local bool tCountAllocations = false;
inline std::atomic<std::uint64_t> gCountedAllocations{0};

// Counts the calling thread's allocations for the lifetime of the object.
class CountAllocationsOnThisThread {
public:
    // The flag holds no depth: do not nest these objects on one thread, because the end of the
    // inner one stops the counting for the outer one too.
    CountAllocationsOnThisThread() { tCountAllocations = true; }
    ~CountAllocationsOnThisThread() { tCountAllocations = false; }
    CountAllocationsOnThisThread(const CountAllocationsOnThisThread&) = delete;
    CountAllocationsOnThisThread& operator=(const CountAllocationsOnThisThread&) = delete;
};

inline std::uint64_t CountedAllocations() { return gCountedAllocations.load(); }

inline void* CountedAllocate(std::size_t size, std::size_t alignment) noexcept
{
    // Counted before the memory is requested, so a failed request counts as well. Relaxed order is
    // enough for a plain tally that guards no other data.
    if (tCountAllocations)
        gCountedAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the caller would take for a failure, so a size of 0 asks
    // for one byte.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size == 0 ? 1 : size);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 become 128. A size of 0 stays 0 here and is then raised to one full alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

inline void* CountedAllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* p = CountedAllocate(size, alignment))
        return p;
    throw std::bad_alloc();
}

} // namespace kestrune::test

void* operator new(std::size_t size) { return kestrune::test::CountedAllocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return kestrune::test::CountedAllocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t a)
{
    return kestrune::test::CountedAllocateOrThrow(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return kestrune::test::CountedAllocateOrThrow(size, static_cast<std::size_t>(a));
}
// The nothrow forms hand a null pointer to the caller where the others throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return kestrune::test::CountedAllocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return kestrune::test::CountedAllocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return kestrune::test::CountedAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return kestrune::test::CountedAllocate(size, static_cast<std::size_t>(a));
}
// free takes memory from malloc and aligned_alloc alike and ignores null, so the delete forms need
// neither the size nor the alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
