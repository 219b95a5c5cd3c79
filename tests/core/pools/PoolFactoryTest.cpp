/*
 * Exercises the static object pools: their size limit, last-in first-out order, separation by key
 * type, fallback to an allocator, and emptying by the engine's static reset. Objects are pushed
 * through the factory or its nested Impostor and read back through Pool<Key, Object>, so both
 * routes have to reach the same stack. The pools are static state shared across calls, and the
 * checks on order and counts rely on starting with empty ones.
 */
#include "core/pools/PoolFactory.h"

#include <gtest/gtest.h>

#include "core/pools/IPoolAllocator.h"
#include "engine/base/StaticResets.h"

using Corvane::Core::IPoolAllocator;
using Corvane::Core::PoolFactory;

namespace {
struct CoinMarker {};
struct GearMarker {};

// Hands out increasing numbers so a test can tell a fresh object from a pooled one.
class NumberAllocator : public IPoolAllocator<CoinMarker, int> {
public:
    // Made is incremented before the addition, so the first object is 1001. Values from 1001 up
    // cannot be mistaken for the small numbers the tests push.
    int Allocate() const override { return 1000 + ++Made; }
    // Mutable because Allocate is const and the test holds the allocator as const, yet calls must
    // be counted.
    mutable int Made = 0;
};
}  // namespace

TEST(PoolFactory, FullPoolRefusesAndKeepsItsLimit) {
    using Pool = PoolFactory::Pool<CoinMarker, int>;
    ASSERT_EQ(Pool::Limit, 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(Pool::Push(i));
    EXPECT_FALSE(Pool::Push(200));
    EXPECT_EQ(Pool::Count(), 200);
    int top = -1;
    ASSERT_TRUE(Pool::Next(top));
    EXPECT_EQ(top, 199);  // the refused object was not kept
}

TEST(PoolFactory, TakesInReverseOrderAndEmptyYieldsNone) {
    PoolFactory::Impostor::Push<CoinMarker>(1);
    PoolFactory::Impostor::Push<CoinMarker>(2);
    PoolFactory::Impostor::Push<CoinMarker>(3);
    int value = -1;
    for (int expected : {3, 2, 1}) {
        ASSERT_TRUE((PoolFactory::Pool<CoinMarker, int>::Next(value)));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE((PoolFactory::Pool<CoinMarker, int>::Next(value)));
    // A failed Next still writes its output: value held 1 from the last successful take and is now
    // the default int.
    EXPECT_EQ(value, 0);
}

TEST(PoolFactory, KeysWithTheSameObjectTypeHaveSeparateStacks) {
    PoolFactory::Impostor::Push<CoinMarker>(5);
    int value = -1;
    EXPECT_FALSE((PoolFactory::Pool<GearMarker, int>::Next(value)));
    EXPECT_FALSE((PoolFactory::Pool<int, int>::Next(value)));  // the plain pool of the object type
    EXPECT_TRUE((PoolFactory::Pool<CoinMarker, int>::Next(value)));
    EXPECT_EQ(value, 5);
}

TEST(PoolFactory, NextOrNewAllocatesOnlyWhenEmpty) {
    const NumberAllocator allocator;
    EXPECT_EQ((PoolFactory::Impostor::NextOrNew<CoinMarker, int>(allocator)), 1001);
    PoolFactory::Impostor::Push<CoinMarker>(7);
    // The pushed 7 is returned without calling the allocator, which is why Made stays at 1.
    EXPECT_EQ((PoolFactory::Impostor::NextOrNew<CoinMarker, int>(allocator)), 7);
    EXPECT_EQ(allocator.Made, 1);

    // Without a separate key the object type is its own key, so this is the stack of Pool<int,
    // int>, not the CoinMarker one. The next allocation is 1002, which shows that 42 came from the
    // pool.
    PoolFactory::Push(42);
    EXPECT_EQ(PoolFactory::NextOrNew<int>(allocator), 42);
    EXPECT_EQ(PoolFactory::NextOrNew<int>(allocator), 1002);
}

TEST(PoolFactory, StaticResetEmptiesEveryPool) {
    PoolFactory::Impostor::Push<CoinMarker>(1);
    PoolFactory::Impostor::Push<GearMarker>(2);
    // One call has to reach every instantiation of the pool template in use, here two keys over
    // the same object type.
    Engine::StaticResets::ResetAll();
    EXPECT_EQ((PoolFactory::Pool<CoinMarker, int>::Count()), 0);
    EXPECT_EQ((PoolFactory::Pool<GearMarker, int>::Count()), 0);
}
