// The benchmark binary's global operator new and delete: plain malloc and free, counted while
// a region is open on the calling thread.
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so reading them from operator new is safe at any time.
thread_local bool t_counting = false;
// Zeroed when a region opens and left as it is when one closes, so the total can still be read
// after counting stops.
thread_local uint64_t t_allocations = 0;

// Backs the forms without an alignment. The request is counted once, before the loop, so retries
// add nothing and a request that ends in bad_alloc still counts.
void* Allocate(std::size_t size) {
    if (t_counting) ++t_allocations;
    // malloc(0) may return null, which the loop would take for a failure.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // A handler that returns may have released memory, so malloc is tried again; the loop ends
        // with a block, a throw, or no handler installed.
        handler();
    }
}

// The size is rounded up to whole alignments: 40 bytes at alignment 32 give (40 + 31) / 32 * 32 =
// 64, and 0 bytes give 32.
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (t_counting) ++t_allocations;
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

// Turns bad_alloc, or whatever a new handler throws, into the null that the nothrow forms must
// return.
template <class F>
void* NoThrow(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

namespace vykbench {

// One flag and one counter serve the thread, so opening a second region inside another discards
// the outer count.
void BeginCountingAllocations() {
    t_allocations = 0;
    t_counting = true;
}

uint64_t EndCountingAllocations() {
    t_counting = false;
    return t_allocations;
}

}  // namespace vykbench

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([&] { return Allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([&] { return Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NoThrow([&] { return AllocateAligned(size, align); });
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return NoThrow([&] { return AllocateAligned(size, align); });
}

// Memory from both malloc and aligned_alloc goes back through free, so every delete form here is
// the same call; null does nothing.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow forms run when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
