/*
 * Checks that a table of indexed entries answers out-of-range ids with null and keeps each entry's
 * id equal to its position, both after initialization and after a shuffle.
 */
#include "core/db/DbIndexedEntry.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Random.h"

namespace {

// Tag keeps the creation position while Id takes what InitIndex assigns, so a shuffled entry shows
// a changed Tag beside a matching Id. An Id of -1 means none was assigned yet.
struct Entry : Corvane::Core::IIndexedEntry {
    explicit Entry(int tag) : Tag(tag) {}
    void InitIndex(int id) override { Id = id; }
    int Tag;
    int Id = -1;
};

struct Table {
    explicit Table(int count) {
        for (int i = 0; i < count; ++i) {
            entries.push_back(std::make_unique<Entry>(i));
            db.Data.push_back(entries.back().get());
        }
    }
    // Owns the entries; db.Data holds only raw pointers, which stay valid when this vector grows
    // because each entry is allocated separately.
    std::vector<std::unique_ptr<Entry>> entries;
    Corvane::Core::DbIndexedEntry<Entry> db;
};

TEST(DbIndexedEntry, FindYieldsNothingOutsideTheTable) {
    Table empty(0);
    EXPECT_EQ(empty.db.Find(0), nullptr);

    Table three(3);
    EXPECT_EQ(three.db.Find(-1), nullptr);
    EXPECT_EQ(three.db.Find(3), nullptr);
    EXPECT_EQ(three.db.Find(2), three.entries[2].get());
}

TEST(DbIndexedEntry, InitAndShuffleKeepIdsEqualToPositions) {
    Table table(7);
    table.db.Init();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(table.db.Find(i)->Id, i);

    Engine::Random::InitState(99);
    table.db.Shuffle();
    bool moved = false;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table.db.Data[static_cast<size_t>(i)]->Id, i);
        moved = moved || table.db.Data[static_cast<size_t>(i)]->Tag != i;
    }
    EXPECT_TRUE(moved) << "seed 99 is expected to reorder seven entries";
}

}  // namespace
