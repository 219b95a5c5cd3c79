// Where level building puts the key gems, the loot points and every gem of a heap, to the float:
// each position is worked out here from the same random draws in the order the layout takes them,
// so a changed spread factor, offset or draw order moves a gem and fails.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/utils/NativeCurveHelper.h"
#include "engine/base/Random.h"
#include "game/db/UIDb.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/utils/FieldGeneration/SeededRandom.h"
#include "tests/game/systems/level/LoadedLevel.h"

namespace Tessel::Pellow::Systems {
namespace {

using Testing::Drain;
using Testing::LoadedLevel;

// Largest difference allowed per coordinate, leaving room for float rounding when the same formula
// is worked out in another order.
constexpr float Tolerance = 1e-4f;

// Holds a loaded level and a small field of free cells, and repeats the layout's arithmetic. A
// test seeds the generator, works out the expected places with these helpers, seeds it again with
// the same number and lets LevelBuilder do the work. Both runs must take the same draws in the
// same order.
struct Layout {
    LoadedLevel Level;
    static constexpr int Width = 5;
    glm::vec3 Offset{0.0f};
    Engine::JobList<int32_t> FreeCells{4, Engine::Allocator::Persistent, "FreeCells"};
    // Refers into Level, so it has to be declared after it.
    const SnowMeltingSetup& Setup = Level.Setup();

    Layout() {
        // Worked out in the body, as it needs Setup, which is declared below it.
        Offset = LevelBuilder::FieldOffset(Setup, Width, 2);
        // Cells are numbered row by row: with a width of 5, cell 13 is column 3 and row 2, and
        // cell 19 is column 4 and row 3.
        for (const int cell : {2, 7, 13, 19})
            FreeCells.Add(cell);
    }
    // The list uses the persistent allocator and is released by hand.
    ~Layout() { FreeCells.Dispose(); }

    // The draw that picks a free cell, cells may repeat: index (random in [0, 2n)) mod n.
    glm::ivec2 DrawCell() const {
        const int n = FreeCells.Length();
        // With four free cells the draw gives 0 to 7; a 6 becomes index 2, which is cell 13.
        // Drawing straight from 0 to n would use the generator differently and shift what follows.
        const int cell = FreeCells[Engine::Random::Range(0, 2 * n) % n];
        return {cell % Width, cell / Width};
    }
    glm::vec3 Centre(glm::ivec2 cell) const {
        const float w = static_cast<float>(Width);
        // The field is centred on Offset by taking off half its width: for column 3 of 5 that
        // leaves 3 - 2.5, half a patch towards +x.
        return {Offset.x + Setup.Size.x * static_cast<float>(cell.x) - Setup.Size.x * w * 0.5f, 0.0f,
                Offset.z + Setup.Size.y * static_cast<float>(cell.y) - Setup.Size.y * w * 0.5f};
    }
    // A loot point's centre: a quarter patch towards +x and +z from its cell's centre, plus `spread`.
    glm::vec2 LootCentre(glm::ivec2 cell, glm::vec2 spread) const {
        const float w = static_cast<float>(Width);
        // Taking off (5 - 0.5) / 2 = 2.25 patches, not the 2.5 used in Centre, gives the quarter
        // patch. The result is a ground point, so its y holds world z.
        return {spread.x + Setup.Size.x * static_cast<float>(cell.x) - (w - 0.5f) * Setup.Size.x * 0.5f +
                    Offset.x,
                spread.y + Setup.Size.y * static_cast<float>(cell.y) - (w - 0.5f) * Setup.Size.y * 0.5f +
                    Offset.z};
    }
};

void ExpectAt(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, Tolerance) << what;
}

TEST(GemPlacement, KeyGemsLieWithinTwoFifthsOfAPatchOfTheirCellCentreExactlyAsDrawn) {
    Layout layout;
    ASSERT_NE(layout.Level.State, nullptr);
    BattleState& battle = layout.Level.Battle();
    // The builder is expected to place as many keys as this condition asks for.
    battle.KeyGemsCondition = 4;

    Engine::Random::InitState(41);
    std::vector<glm::vec3> expected;
    for (int i = 0; i < 4; ++i) {
        // The cell is drawn before the point in the disc; swapping these two lines would give
        // other positions from the same seed.
        const glm::vec3 centre = layout.Centre(layout.DrawCell());
        const glm::vec2 p = Engine::Random::InsideUnitCircle();
        // The disc has radius 1, so 0.4 of the patch size is the furthest a key can lie from its
        // centre along each axis.
        expected.push_back(
            {p.x * layout.Setup.Size.x * 0.4f + centre.x, 0.0f, p.y * layout.Setup.Size.y * 0.4f + centre.z});
    }

    // The same seed again, so the builder starts from the draws used above.
    Engine::Random::InitState(41);
    LevelBuilder::SpawnKeyGems(battle, layout.Level.View(), layout.FreeCells, layout.Setup,
                               {Layout::Width, Layout::Width}, layout.Offset);
    ASSERT_EQ(battle.KeyGemsLoot.Length(), 4);
    ASSERT_EQ(layout.Level.View().KeyGems.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The position in the battle state and the one of the visible object are checked
        // separately, as they are two records of the same key.
        ExpectAt(battle.KeyGemsLoot[i], expected[static_cast<size_t>(i)], "key " + std::to_string(i));
        ExpectAt(layout.Level.View().KeyGems[static_cast<size_t>(i)]->Position(),
                 expected[static_cast<size_t>(i)], "key view " + std::to_string(i));
    }
}

TEST(GemPlacement, HeapsAndEveryGemOfAHeapLieExactlyWhereTheirDrawsPutThem) {
    Layout layout;
    ASSERT_NE(layout.Level.State, nullptr);
    BattleState& battle = layout.Level.Battle();
    const GemsGenerationParams& params = layout.Level.Db->UIDb().GemsGeneration();

    // The layout's own draws: count, then per heap its cell, its spread in the disc and its size.
    Engine::Random::InitState(42);
    // The upper bound is not reached, so this gives 4 to 6 heaps.
    const int heaps = Engine::Random::Range(4, 7);
    std::vector<glm::vec2> centres;
    std::vector<int> sizes;
    for (int i = 0; i < heaps; ++i) {
        const glm::ivec2 cell = layout.DrawCell();
        const glm::vec2 p = Engine::Random::InsideUnitCircle();
        // The size is drawn after the cell and the disc point of the same heap and before anything
        // of the next one.
        sizes.push_back(Engine::Random::Range(15, 35));
        centres.push_back(
            layout.LootCentre(cell, {p.x * layout.Setup.Size.x * 0.25f, p.y * layout.Setup.Size.y * 0.25f}));
    }
    // Each heap's seed: a fresh id mod 65536, one per heap in heap order.
    Engine::SeedGuids(7);
    std::vector<uint32_t> seeds;
    for (int i = 0; i < heaps; ++i)
        seeds.push_back(static_cast<uint32_t>(Engine::NewGuidHash() % 65536));

    Engine::Random::InitState(42);
    // Heap seeds come from the id sequence, not from Random, so both have to be restarted.
    Engine::SeedGuids(7);
    LevelBuilder::SpawnLootPoints(battle, layout.Level.View(), params, layout.FreeCells, layout.Setup,
                                  {Layout::Width, Layout::Width}, layout.Offset);
    const auto queued = Drain<Events::CompleteJobAtFrameStartEvent>();
    ASSERT_EQ(queued.size(), 1u);
    // The gem positions are written by this queued job, so it must finish before they are read
    // below.
    queued[0].Job.Complete();

    ASSERT_EQ(battle.PersistentLootPoints.Length(), heaps);
    // The gem distances and heights follow this curve, so the test evaluates it in its native
    // form; it is persistent and is disposed of at the end.
    auto curve = Corvane::Core::Utils::NativeCurveHelper::ToNative(params.HeightDistribution,
                                                                   Engine::Allocator::Persistent);
    for (int h = 0; h < heaps; ++h) {
        const LootPoint& heap = battle.PersistentLootPoints[h];
        const std::string name = "heap " + std::to_string(h);
        EXPECT_NEAR(heap.Center.x, centres[static_cast<size_t>(h)].x, Tolerance) << name;
        EXPECT_NEAR(heap.Center.y, centres[static_cast<size_t>(h)].y, Tolerance) << name;
        EXPECT_EQ(heap.Capacity, sizes[static_cast<size_t>(h)]) << name;
        // The view's batches run in the same order as the loot points, with one batch per heap.
        const Engine::TransformBatch& gems = layout.Level.View().LootPointsHolder[static_cast<size_t>(h)];
        ASSERT_EQ(gems.Length(), heap.Capacity) << name;
        for (int g = 0; g < gems.Length(); ++g) {
            // One generator per gem, seeded from the heap's seed plus the gem's index; four draws.
            auto random = Utils::FieldGeneration::SeededRandom::FromHash(seeds[static_cast<size_t>(h)] +
                                                                         static_cast<uint32_t>(g));
            // Each draw gets its own statement because C++ does not fix the order in which the
            // operands of one expression are evaluated.
            const float u1 = random.NextFloat();
            const float u2 = random.NextFloat();
            const float u3 = random.NextFloat();
            const float u4 = random.NextFloat();
            // One curve value drives both distance and height, so the two are linked and not drawn
            // apart.
            const float b = curve.Evaluate(u1);
            // With b = 0 the radius starts at Radius.x plus half of RadiusDiff, and u2 adds up to
            // one more RadiusDiff.
            const float radius = params.Radius.x + b * (params.Radius.y - params.Radius.x) +
                                 params.RadiusDiff * 0.5f + params.RadiusDiff * u2;
            // With b = 0 the gem lies on the ground; with b = 1 it lies between HeightDiff and one
            // and a half times that, depending on u3.
            const float height = b * (params.HeightDiff + params.HeightDiff * 0.5f * u3);
            // The product is taken in float and only then widened, since widening first could
            // round to a slightly different angle.
            const double angle = static_cast<double>(u4 * 6.2831855f);
            // Sine goes with x and cosine with z; exchanging them would mirror the heap.
            const glm::vec3 expected{heap.Center.x + radius * static_cast<float>(std::sin(angle)), height,
                                     heap.Center.y + radius * static_cast<float>(std::cos(angle))};
            ExpectAt(gems[g]->Position(), expected, name + " gem " + std::to_string(g));
        }
    }
    curve.Dispose();
}

TEST(GemPlacement, SingleGemsLieExactlyWhereTheirTwoDrawsPutThem) {
    Layout layout;
    ASSERT_NE(layout.Level.State, nullptr);
    BattleState& battle = layout.Level.Battle();

    Engine::Random::InitState(43);
    const int n = layout.FreeCells.Length();
    // With four free cells this is 16 to 47 gems, so cells are bound to repeat.
    const int count = Engine::Random::Range(4 * n, 12 * n);
    std::vector<glm::vec2> expected;
    for (int i = 0; i < count; ++i) {
        const glm::ivec2 cell = layout.DrawCell();
        // One draw per axis, x before z, after the cell.
        const float u = Engine::Random::Value();
        const float v = Engine::Random::Value();
        // Subtracting 0.5 centres the spread: a gem lies at most 0.1925 of a patch from the loot
        // centre along each axis.
        expected.push_back(layout.LootCentre(
            cell, {layout.Setup.Size.x * 0.385f * (u - 0.5f), layout.Setup.Size.y * 0.385f * (v - 0.5f)}));
    }

    Engine::Random::InitState(43);
    LevelBuilder::SpawnSingleGemDrop(battle, layout.Level.View(), layout.FreeCells, layout.Setup,
                                     {Layout::Width, Layout::Width}, layout.Offset);
    ASSERT_EQ(battle.PersistentLootPoints.Length(), count);
    ASSERT_EQ(layout.Level.View().LootPointsHolder.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const glm::vec2 centre = battle.PersistentLootPoints[i].Center;
        const glm::vec2 want = expected[static_cast<size_t>(i)];
        const std::string name = "gem " + std::to_string(i);
        EXPECT_NEAR(centre.x, want.x, Tolerance) << name;
        EXPECT_NEAR(centre.y, want.y, Tolerance) << name;
        const Engine::TransformBatch& batch = layout.Level.View().LootPointsHolder[static_cast<size_t>(i)];
        // A single gem is stored as a heap of one, so it has a loot point and a batch of its own,
        // with the gem on the ground right at the centre.
        ASSERT_EQ(batch.Length(), 1) << name;
        ExpectAt(batch[0]->Position(), {want.x, 0.0f, want.y}, name);
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
