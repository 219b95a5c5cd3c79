// Steady play allocates nothing: after the warm-up frames of a level (pools filled, lists grown),
// frames of walking with the flame over the snow, coins and gears flying to the HUD and a finger
// dragging on the joystick make no heap allocation in the game's own code. This program replaces
// the global operator new and delete to count every C++ allocation, and reads the job memory's own
// heap counter. The frames are the headless host's (no drawing).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/jobs/Memory.h"
#include "tests/integration/SteadyPlay.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_newCalls{0};

void* Counted(std::size_t size, std::size_t align) {
    if (g_counting.load(std::memory_order_relaxed)) g_newCalls.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (size + align - 1) / align * align)
                  : std::malloc(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size) {
    return Counted(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Counted(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Counted(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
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

namespace {

using Tessel::Pellow::Testing::SteadyPlay;

struct Counts {
    uint64_t New = 0;
    uint64_t JobHeap = 0;
};

// Allocations over `frames` frames of play, after `warmUp` frames.
Counts CountOverFrames(SteadyPlay& play, int warmUp, int frames, int* notInPlay) {
    for (int i = 0; i < warmUp; ++i)
        play.Frame();
    const uint64_t jobHeap0 = Engine::Memory::HeapAllocationsMade();
    g_newCalls = 0;
    g_counting = true;
    for (int i = 0; i < frames; ++i) {
        play.Frame();
        *notInPlay += play.InPlay() ? 0 : 1;
    }
    g_counting = false;
    return {g_newCalls.load(), Engine::Memory::HeapAllocationsMade() - jobHeap0};
}

class SteadyPlayAllocation : public ::testing::TestWithParam<int> {};

TEST(CountingAllocator, SeesAllocationsItIsMeantToCount) {
    // The probe itself: a string made while counting is on is counted.
    g_newCalls = 0;
    g_counting = true;
    auto* grown = new std::string(200, 'x');
    g_counting = false;
    EXPECT_GE(g_newCalls.load(), 1u);
    delete grown;
}

TEST_P(SteadyPlayAllocation, WalkingWithTheFlameAndFlightsAllocatesNothing) {
    SteadyPlay play({.Workers = GetParam()});
    std::string error;
    ASSERT_TRUE(play.Start(&error)) << error;
    int notInPlay = 0;
    const Counts counts = CountOverFrames(play, 600, 600, &notInPlay);
    EXPECT_EQ(notInPlay, 0) << "the frames counted were not all in play";
    EXPECT_EQ(counts.New, 0u) << "operator new calls over 600 steady-play frames";
    EXPECT_EQ(counts.JobHeap, 0u) << "job memory heap blocks over 600 steady-play frames";
}

INSTANTIATE_TEST_SUITE_P(Workers, SteadyPlayAllocation, ::testing::Values(0, 2),
                         [](const auto& info) { return "Workers" + std::to_string(info.param); });

}  // namespace
