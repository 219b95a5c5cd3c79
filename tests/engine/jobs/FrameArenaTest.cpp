/*
 * Checks an arena that hands out raw memory for one frame and takes it all back at once. When a
 * block is full the arena chains another, and Reset merges the chain into a single block of the
 * same total capacity, so a repeated frame fits without growing.
 */
#include "engine/jobs/FrameArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Engine {
namespace {

TEST(FrameArenaTest, AllocationsAreAlignedAndDoNotOverlap) {
    FrameArena arena(1024);
    unsigned char* previousEnd = nullptr;
    // Small and large alignments alternate, so padding is needed between some of the allocations.
    for (size_t align : {size_t(1), size_t(4), size_t(16), size_t(64), size_t(2), size_t(128)}) {
        auto* p = static_cast<unsigned char*>(arena.Allocate(24, align));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << "align " << align;
        // Addresses are comparable within one block; a chained block may lie anywhere in memory.
        if (previousEnd != nullptr && arena.BlockCount() == 1) {
            EXPECT_GE(p, previousEnd);
        }
        std::memset(p, 0xAB, 24);
        previousEnd = p + 24;
    }
}

TEST(FrameArenaTest, OverflowChainsBlocksAndResetMergesThemSoTheNextFrameFitsInOne) {
    FrameArena arena(1024);
    auto fillFrame = [&] {
        for (int i = 0; i < 20; ++i)
            std::memset(arena.Allocate(200, 8), i, 200);
        arena.Allocate(5000, 16);  // larger than a block on its own
    };
    fillFrame();
    // The small allocations alone take 20 * 200 = 4000 bytes, far more than one 1024-byte block.
    EXPECT_GT(arena.BlockCount(), 2);
    const size_t capacity = arena.Capacity();
    EXPECT_GE(arena.BytesUsed(), 20u * 200 + 5000);

    arena.Reset();
    EXPECT_EQ(arena.BlockCount(), 1);
    EXPECT_EQ(arena.Capacity(), capacity);
    EXPECT_EQ(arena.BytesUsed(), 0u);

    // The same frame again needs no new block: the steady state allocates nothing.
    fillFrame();
    EXPECT_EQ(arena.BlockCount(), 1);
    EXPECT_EQ(arena.Capacity(), capacity);
}

}  // namespace
}  // namespace Engine
