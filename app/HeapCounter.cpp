// The game executables' global operator new: every C++ heap allocation of the process (ours, the
// libraries', the driver's C++ parts) is counted with the job memory's blocks, so the debug overlay's
// "allocs" per frame is the whole heap traffic, not only the job allocators'. Linked into the
// executables only: test programs keep the standard operator new or their own counting one.
//
// Not under the sanitizers: their runtime provides operator new and checks new/delete pairs.
#if !defined(__SANITIZE_ADDRESS__)

#include <cstdlib>
#include <new>

#include "engine/jobs/FrameArena.h"

namespace {

void* Take(std::size_t size) {
    Engine::CountHeapAllocation();
    if (size == 0) size = 1;
    while (true) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) return nullptr;
        handler();
    }
}

void* TakeAligned(std::size_t size, std::align_val_t align) {
    Engine::CountHeapAllocation();
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    while (true) {
        if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) return nullptr;
        handler();
    }
}

void* TakeOrThrow(std::size_t size) {
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}

void* TakeAlignedOrThrow(std::size_t size, std::align_val_t align) {
    if (void* p = TakeAligned(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return TakeOrThrow(size);
}
void* operator new[](std::size_t size) {
    return TakeOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Take(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return TakeAlignedOrThrow(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return TakeAlignedOrThrow(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TakeAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TakeAligned(size, align);
}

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

#endif
