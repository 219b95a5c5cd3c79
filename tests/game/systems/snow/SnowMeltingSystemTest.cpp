#include "game/systems/snow/SnowMeltingSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Time.h"
#include "engine/gfx/Mesh.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/scene/PrefabLoader.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "tests/game/systems/snow/SnowFieldFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using Mode = SnowMeltingSystem::RefreshMode;
using Testing::TestSnowField;

int FlamerEvents() {
    int n = 0;
    while (ChannelHelper::Pull(ChannelBus<Events::EnableFlamerEvent>::Channel).HasValue)
        ++n;
    return n;
}

// What the first system of a frame does: wait for every job queued in the previous frame.
void CompleteQueuedJobs() {
    while (true) {
        auto event = ChannelHelper::Pull(ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel);
        if (!event.HasValue) break;
        event.Value.Job.Complete();
    }
}

// One frame of play for the melting, without the global state around it.
void Frame(TestSnowField& field, Mode mode, float deltaTime) {
    CompleteQueuedJobs();
    SnowMeltingSystem::ApplyModifiedCells(field.Battle);
    SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, deltaTime);
    SnowMeltingSystem::BuildMeltingTaskGraph(field.Battle, field.Setup, mode);
}

std::vector<int> Ids(const Engine::JobList<int32_t>& list) {
    return {list.begin(), list.end()};
}

TEST(SnowMeltingSystem, RaytraceGridWalksAFourConnectedLine) {
    using Cells = std::set<std::pair<int, int>>;
    const struct {
        int X0, Y0, X1, Y1;
        Cells Expected;
    } cases[] = {
        {0, 0, 0, 0, {{0, 0}}},
        {1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {0, 3, 0, 1, {{0, 3}, {0, 2}, {0, 1}}},
        {0, 0, 2, 2, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}},
        {3, 1, 0, 0, {{3, 1}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {-2, -1, 0, 0, {{-2, -1}, {-1, -1}, {-1, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        const Engine::JobHashSet<glm::ivec2> cells(8, Engine::Allocator::TempJob);
        SnowMeltingSystem::RaytraceGrid(c.X0, c.Y0, c.X1, c.Y1, cells);
        Cells got;
        for (const glm::ivec2 cell : cells)
            got.insert({cell.x, cell.y});
        EXPECT_EQ(got, c.Expected) << c.X0 << "," << c.Y0 << " -> " << c.X1 << "," << c.Y1;
        auto copy = cells;
        copy.Dispose();
    }
}

// Patch 0 of a lone 4 x 4 patch at the origin: cell (x, y) spans world x in [x - 2, x - 1).
// This flame runs along row 0 from its left edge out past the right edge.
constexpr glm::vec3 RowZeroFire{-1.5f, 1.0f, -1.5f};
constexpr glm::vec3 AlongX{1.0f, 0.0f, 0.0f};

TEST(SnowMeltingSystem, MeltingLowersLevelsToZeroAndNoFurther) {
    TestSnowField field(Testing::SmallSetup(), {1, 1});
    field.Level(0, 0, 0) = 100;
    const Engine::JobHashSet<int> touched(4, Engine::Allocator::TempJob);
    EXPECT_TRUE(SnowMeltingSystem::MeltSnowPatch(field.Setup, field.Patch(0), 0, RowZeroFire, AlongX, 3.5f,
                                                 2.55f, 0.02f, touched));
    EXPECT_EQ(field.Level(0, 0, 0), 0);
    const auto partly = static_cast<uint16_t>((1.0f - 2.55f * 0.02f) * 65535.0f);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(field.Level(0, x, 0), partly) << x;
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(field.Level(0, x, y), 65535) << "off the line " << x << "," << y;
    EXPECT_TRUE(touched.Contains(0));
    EXPECT_EQ(FlamerEvents(), 1);

    // With the row melted the flame finds nothing: no change, no event, nothing touched.
    for (int x = 0; x < 4; ++x)
        field.Level(0, x, 0) = 0;
    touched.Clear();
    EXPECT_FALSE(SnowMeltingSystem::MeltSnowPatch(field.Setup, field.Patch(0), 0, RowZeroFire, AlongX, 3.5f,
                                                  2.55f, 0.02f, touched));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(field.Level(0, x, 0), 0);
    EXPECT_EQ(touched.Count(), 0);
    EXPECT_EQ(FlamerEvents(), 0);
    auto owned = touched;
    owned.Dispose();
}

TEST(SnowMeltingSystem, AFlameMeltsEveryPatchItCrosses) {
    // Two patches side by side, centred at x = -2 and x = 2; each patch's column coordinate is
    // world x + 4 (left) and world x (right). The flame starts in the left patch's column 2 and
    // ends in the right patch's column 2, along row 1.
    TestSnowField field(Testing::SmallSetup(), {2, 1});
    field.Aim({-1.5f, 1.0f, -0.5f}, AlongX);
    SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 0.1f);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(field.Level(0, x, 1) < 65535, x >= 2) << "left patch, column " << x;
        EXPECT_EQ(field.Level(1, x, 1) < 65535, x <= 2) << "right patch, column " << x;
        EXPECT_EQ(field.Level(0, x, 0), 65535);
        EXPECT_EQ(field.Level(1, x, 2), 65535);
    }
    EXPECT_EQ(FlamerEvents(), 2);
}

TEST(SnowMeltingSystem, APointJustLeftOfAPatchCountsAsItsFirstColumn) {
    // At world x = -0.4 the right patch's column coordinate is -0.4: column 0, not -1. So the
    // border columns of both patches melt under one flame running along z.
    TestSnowField field(Testing::SmallSetup(), {2, 1});
    field.Aim({-0.4f, 1.0f, -1.5f}, {0.0f, 0.0f, 1.0f});
    SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 0.1f);
    for (int y = 0; y < 4; ++y) {
        EXPECT_LT(field.Level(1, 0, y), 65535) << "right patch, row " << y;
        EXPECT_LT(field.Level(0, 3, y), 65535) << "left patch, row " << y;
        EXPECT_EQ(field.Level(1, 1, y), 65535) << "right patch, row " << y;
        EXPECT_EQ(field.Level(0, 2, y), 65535) << "left patch, row " << y;
    }
}

TEST(SnowMeltingSystem, ABoughtFirePowerMeltsFasterAndFurther) {
    // Along row 1 from the left patch's column 1: the base line ends in the right patch's column 0,
    // one bonus of fire line length reaches its column 1.
    const MeltingParams base{SnowMeltingSystem::BaseMeltingSpeed, 0.0f,
                             SnowMeltingSystem::BaseFireLineLength};
    const MeltingParams boosted{base.BaseMeltingPower, 0.65f, base.BaseFireLength + 0.75f};
    const auto melt = [](const MeltingParams& params) {
        auto field = std::make_unique<TestSnowField>(Testing::SmallSetup(), glm::ivec2(2, 1));
        field->Battle.MeltingParams[0] = params;
        field->Aim({-2.9f, 1.0f, -0.5f}, AlongX);
        SnowMeltingSystem::TrackMeltingProcess(field->Battle, field->Setup, 0.1f);
        return field;
    };
    const auto weak = melt(base);
    const auto strong = melt(boosted);
    EXPECT_LT(strong->Level(0, 2, 1), weak->Level(0, 2, 1)) << "more melted in the same time";
    EXPECT_EQ(strong->Level(0, 2, 1), static_cast<uint16_t>((1.0f - (2.55f + 0.65f) * 0.1f) * 65535.0f));
    EXPECT_LT(weak->Level(1, 0, 1), 65535);
    EXPECT_EQ(weak->Level(1, 1, 1), 65535) << "out of the base line's reach";
    EXPECT_LT(strong->Level(1, 1, 1), 65535) << "within the longer line's reach";
    EXPECT_EQ(strong->Level(1, 2, 1), 65535);
    FlamerEvents();
}

TEST(SnowMeltingSystem, AMeltedPatchQueuesTheExistingNeighboursWhoseRingsReadTheMeltedCells) {
    // A 3 x 3 field without its top-right cell (id 8); a short flame melts only the centre patch
    // (x and z from -2 to 2, columns and rows of one unit).
    struct Case {
        const char* Where;
        glm::vec3 From;
        float Length;
        std::set<int> Queued;
    };
    const Case cases[] = {
        {"inner cells change no other patch", {-0.5f, 1.0f, -0.9f}, 1.5f, {4}},
        {"the left column is read by the patch on the left", {-1.5f, 1.0f, -0.9f}, 1.5f, {3, 4}},
        // Cell (0, 0): read by the patches on the left, below and diagonally below left.
        {"the bottom-left corner", {-1.5f, 1.0f, -1.9f}, 0.5f, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        TestSnowField field(Testing::SmallSetup(), {3, 3}, {"###", "###", "##."});
        field.Battle.TouchedSnowGrids.Clear();
        field.Battle.MeltingParams[0].BaseFireLength = c.Length;
        field.Aim(c.From, {0.0f, 0.0f, 1.0f});
        SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 0.1f);
        EXPECT_EQ(FlamerEvents(), 1) << c.Where;
        const std::vector<int> queued = Ids(field.Battle.TouchedSnowGrids);
        EXPECT_EQ(std::set<int>(queued.begin(), queued.end()), c.Queued) << c.Where;
    }
}

TEST(SnowMeltingSystem, WithoutFireOrPatchesNothingMeltsAndTheFrameStillQueuesItsJob) {
    {
        TestSnowField field(Testing::SmallSetup(), {1, 1});
        SnowMeltingSystem::TrackMeltingProcess(field.Battle, field.Setup, 0.1f);  // no fire line this frame
        EXPECT_EQ(field.Level(0, 0, 0), 65535);
        EXPECT_EQ(FlamerEvents(), 0);
    }
    TestSnowField empty(Testing::SmallSetup(), {0, 0});
    const Engine::JobHandle handle =
        SnowMeltingSystem::BuildMeltingTaskGraph(empty.Battle, empty.Setup, Mode::Full);
    EXPECT_EQ(handle, Engine::JobHandle{});
    auto event = ChannelHelper::Pull(ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel);
    ASSERT_TRUE(event.HasValue);
    EXPECT_EQ(event.Value.Job, Engine::JobHandle{});
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel));
    EXPECT_EQ(empty.Battle.UpdatedSnowGrids.Length(), 0);
    EXPECT_EQ(empty.Battle.TouchedSnowGrids.Length(), 0);
}

TEST(SnowMeltingSystem, AFrameRefreshesHeightsAndTheNextUploadsThem) {
    TestSnowField field(Testing::SmallSetup(), {2, 2}, {"#.", "##"});
    for (uint16_t& level : field.Patch(0).SnowLevel)
        level = 0;
    const Engine::JobHandle handle =
        SnowMeltingSystem::BuildMeltingTaskGraph(field.Battle, field.Setup, Mode::Full);
    EXPECT_EQ(Ids(field.Battle.UpdatedSnowGrids), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(field.Battle.TouchedSnowGrids.Length(), 0);
    auto event = ChannelHelper::Pull(ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel);
    ASSERT_TRUE(event.HasValue);
    EXPECT_EQ(event.Value.Job, handle);
    handle.Complete();

    // The melted patch's inner vertices lie on the ground; the mesh still shows the old shape
    // until the upload.
    const auto* mesh = Engine::Gfx::Mesh::Get(field.Patch(0).Mesh);
    const int centre = 2 * 5 + 2;
    EXPECT_FLOAT_EQ(field.Patch(0).Vertices[centre].Position.y, field.Setup.Height.x);
    EXPECT_GT(mesh->Position(centre).y, 1.0f);
    SnowMeltingSystem::ApplyModifiedCells(field.Battle);
    EXPECT_EQ(field.Battle.UpdatedSnowGrids.Length(), 0);
    for (int id : {0, 2, 3}) {
        const auto* m = Engine::Gfx::Mesh::Get(field.Patch(id).Mesh);
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(m->Position(i), field.Patch(id).Vertices[i].Position) << id << ":" << i;
    }
}

TEST(SnowMeltingSystem, IncrementalRefreshMatchesAFullRefresh) {
    Engine::JobScheduler::Init(2);
    {
        // Two identical 3 x 3 fields with a hole, melted by the same flame path across patch borders.
        const std::vector<std::string> cells = {"###", "#.#", "###"};
        TestSnowField full(Testing::SmallSetup(), {3, 3}, cells);
        TestSnowField incremental(Testing::SmallSetup(), {3, 3}, cells);
        const std::pair<glm::vec3, glm::vec3> path[] = {
            {{-5.5f, 1.0f, -5.0f}, {1.0f, 0.0f, 0.0f}},        // along the bottom row of patches
            {{-2.1f, 1.0f, -5.5f}, {0.0f, 0.0f, 1.0f}},        // up the border of columns 0 and 1
            {{3.0f, 1.0f, 3.0f}, {-0.7071f, 0.0f, -0.7071f}},  // diagonally from the top-right corner
            {{100.0f, 1.0f, 100.0f}, {1.0f, 0.0f, 0.0f}},      // far away: nothing melts
            // A short line inside patch 5 only, over its lowest row, which patch 2's ring reads.
            {{5.5f, 1.0f, -1.8f}, {0.0f, 0.0f, 0.25f}},
        };
        int quietFrameRefreshes = -1;
        std::vector<int> singlePatchRefreshes;
        for (int step = 0; step < 5; ++step) {
            for (TestSnowField* f : {&full, &incremental}) {
                f->Aim(path[step].first, path[step].second);
                Frame(*f, f == &full ? Mode::Full : Mode::Incremental, 0.05f);
            }
            EXPECT_EQ(full.Battle.UpdatedSnowGrids.Length(), 8);
            if (step == 3) quietFrameRefreshes = incremental.Battle.UpdatedSnowGrids.Length();
            if (step == 4) singlePatchRefreshes = Ids(incremental.Battle.UpdatedSnowGrids);
        }
        for (TestSnowField* f : {&full, &incremental})
            Frame(*f, Mode::Full, 0.0f);  // upload the last
        CompleteQueuedJobs();

        // The far flame refreshes nothing; one patch melted along its lowest row refreshes itself
        // and the patch below, whose ring reads that row.
        EXPECT_EQ(quietFrameRefreshes, 0);
        EXPECT_EQ(singlePatchRefreshes, (std::vector<int>{2, 5}));
        int melted = 0;
        for (int id = 0; id < 9; ++id) {
            if (id == 4) continue;
            for (int c = 0; c < 16; ++c) {
                EXPECT_EQ(full.Patch(id).SnowLevel[c], incremental.Patch(id).SnowLevel[c]);
                melted += full.Patch(id).SnowLevel[c] < 65535;
            }
            const auto* a = Engine::Gfx::Mesh::Get(full.Patch(id).Mesh);
            const auto* b = Engine::Gfx::Mesh::Get(incremental.Patch(id).Mesh);
            for (int i = 0; i < 25; ++i)
                EXPECT_EQ(a->Position(i), b->Position(i)) << "patch " << id << " vertex " << i;
        }
        EXPECT_GT(melted, 20) << "the scripted flame should have melted a good part of the field";
    }
    Engine::JobScheduler::Shutdown();
}

TEST(SnowMeltingSystem, AFieldTooLargeToRefreshInlineGetsTheSameHeightsFromTheWorkers) {
    // The shipped patch shape on the 15 x 15 stress field: more vertices than the inline limit, so
    // with workers the refresh is the parallel loop over the patches, in pieces.
    const SnowMeltingSetup setup = Testing::ShippedSetup();
    const auto heights = [&](int workers) {
        Engine::JobScheduler::Init(workers);
        std::vector<float> all;
        {
            TestSnowField field(setup, {15, 15});
            field.Aim({0.5f, 0.5f, 0.3f}, {1.0f, 0.0f, 0.0f});
            Frame(field, Mode::Full, 0.2f);
            EXPECT_GT(field.Battle.UpdatedSnowGrids.Length() * 17 * 17, SnowMeltingSystem::InlineVertexLimit);
            CompleteQueuedJobs();
            for (int id = 0; id < 225; ++id)
                for (const SnowVertex& v : field.Patch(id).Vertices)
                    all.push_back(v.Position.y);
        }
        Engine::JobScheduler::Shutdown();
        return all;
    };
    const std::vector<float> inline0 = heights(0);
    ASSERT_EQ(inline0.size(), 225u * 17 * 17);
    EXPECT_TRUE(inline0 == heights(3));
    EXPECT_LT(*std::min_element(inline0.begin(), inline0.end()), 0.3f) << "the flame melted a hollow";
    EXPECT_GT(*std::max_element(inline0.begin(), inline0.end()), 0.3f);
}

TEST(SnowMeltingSystem, OnlyPlayMeltsAndRefreshesTheSnow) {
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    Engine::Scene scene;
    Engine::PrefabLoader prefabs{scene};
    Engine::Problems problems;
    const std::unique_ptr<DbManager> db = DbLoader::LoadConfiguration(scene, prefabs, problems);
    ASSERT_NE(db, nullptr) << problems.ToString();
    GlobalState state({}, {}, *db, {}, {});
    BattleState& battle = state.BattleState;
    const SnowMeltingSetup& setup = db->UIDb().SnowMeltingSetup();
    Testing::SpawnSnowField(scene, battle, setup, {2, 2});
    battle.MeltingParams[0] = {SnowMeltingSystem::BaseMeltingSpeed, 0.0f,
                               SnowMeltingSystem::BaseFireLineLength};
    battle.FireStartPositions.Add(Testing::CellCentre(setup, {2, 2}, 0, 0));
    battle.FireDirections.Add({1.0f, 0.0f, 0.0f});
    Engine::Time::Advance(0.02f);

    SnowMeltingSystem system;
    const auto levels = [&] {
        std::vector<uint16_t> all;
        for (const auto& patch : battle.SnowGrid)
            all.insert(all.end(), patch->SnowLevel.begin(), patch->SnowLevel.end());
        return all;
    };
    const std::vector<uint16_t> before = levels();
    for (GamePhase phase : {GamePhase::BattleWait, GamePhase::BattlePause, GamePhase::FieldObserve,
                            GamePhase::SleepAnimation, GamePhase::TeleportAwait}) {
        state.Phase = phase;
        system.Refresh(state);
        EXPECT_EQ(levels(), before) << static_cast<int>(phase);
        EXPECT_EQ(battle.TouchedSnowGrids.Length(), 4) << "level building's refresh request is kept";
        EXPECT_EQ(battle.UpdatedSnowGrids.Length(), 0);
        EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel));
        EXPECT_EQ(FlamerEvents(), 0);
    }

    state.Phase = GamePhase::BattleProgress;
    system.Refresh(state);
    EXPECT_NE(levels(), before);
    EXPECT_GE(FlamerEvents(), 1);
    EXPECT_EQ(Ids(battle.UpdatedSnowGrids), (std::vector<int>{0, 1, 2, 3}));
    CompleteQueuedJobs();
    state.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
