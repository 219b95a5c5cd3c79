// Long play: the autoplay bot plays level after level of the shipped game on the headless host, and
// nothing piles up. After every level: no pool holds more idle objects than its limit and the
// garbage list holds no more than one level change's worth (it empties once play goes on); with more
// than five levels, the scene's object count and the tracked job-buffer bytes stay about where the
// first five left them. At shutdown no job buffer is still allocated. Each level's frames and
// resident memory are printed as a table.
//
// `make test` plays 5 levels. For a long soak: PELLOW_SOAK_LEVELS=30 (sanitizer builds catch what
// the play does wrong on the way; resident memory is only meaningful without them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/autoplay/AutoplayRunner.h"
#include "core/pools/PoolFactory.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/AsyncReader.h"
#include "engine/assets/Problems.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Camera.h"
#include "engine/host/ProcessMemory.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/GlobalState.h"
#include "game/systems/pools/PoolKeys.h"

namespace Tessel::Pellow::App {
namespace {

using Corvane::Core::PoolFactory;

// "After the first levels" starts here: by then the lists have met fields of most sizes.
constexpr size_t FirstLevels = 5;
constexpr int DrainFrames = 3600;

int SoakLevels() {
    const char* text = std::getenv("PELLOW_SOAK_LEVELS");
    const int levels = text ? std::atoi(text) : 0;
    return levels > 0 ? levels : 5;
}

template <class TKey>
using TransformPool = PoolFactory::Pool<TKey, Engine::Ref<Engine::Transform>>;

template <class TKey>
int Idle() {
    return TransformPool<TKey>::Count();
}

struct PoolCount {
    const char* Name;
    int Count;
};

std::vector<PoolCount> PoolCounts() {
    return {{"WallModule", Idle<WallModule>()},
            {"WallRocksModule", Idle<WallRocksModule>()},
            {"FlyingCoinRoot", Idle<Systems::FlyingCoinRoot>()},
            {"FlyingGearRoot", Idle<Systems::FlyingGearRoot>()},
            {"FlyingKeysRoot", Idle<Systems::FlyingKeysRoot>()},
            {"FlyingBaseGemRoot", Idle<Systems::FlyingBaseGemRoot>()},
            {"LevelEndKeyGemRoot", Idle<Systems::LevelEndKeyGemRoot>()}};
}

struct LevelRecord {
    int Level = 0;
    int Frames = 0;
    uint64_t Resident = 0;
    int Objects = 0;
    size_t TrackedBytes = 0;
    size_t GarbageAtEnd = 0;        // left of earlier levels as this one ended
    size_t GarbageAfterChange = 0;  // that and this level's own, once the next level was built
};

size_t TrackedBytes() {
    return Engine::Memory::LiveBytes(Engine::Allocator::Persistent) +
           Engine::Memory::LiveBytes(Engine::Allocator::TempJob);
}

TEST(Soak, LevelAfterLevelNothingPilesUp) {
    const int levels = SoakLevels();
    Engine::StaticResets::ResetAll();
    Engine::Time::Reset();
    Engine::Random::InitState(11);
    Engine::SeedGuids(11);
    Engine::AssetRoot::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/assets");
    Engine::EngineShaders::SetRoot(std::string(PELLOW_SOURCE_DIR) + "/shaders");
    Engine::JobScheduler::Init(2);
    const int persistentBefore = Engine::Memory::LiveAllocations(Engine::Allocator::Persistent);
    const int tempJobBefore = Engine::Memory::LiveAllocations(Engine::Allocator::TempJob);

    std::vector<LevelRecord> records;
    std::string failure;
    bool finished = false;
    size_t garbageLeft = 0;
    {
        Engine::Scene scene;
        GameBootstrap game(scene);
        Engine::Problems problems;
        ASSERT_TRUE(game.Load(problems)) << problems.ToString();
        Engine::UI::EventSystem events;
        events.Install();
        Engine::HeadlessHost host(scene);
        Engine::Gfx::Camera::SetScreenSize({540, 960});
        game.Start();
        // What the garbage list held as the frame that builds the next level began.
        size_t garbageBeforeFrame = 0;
        host.SetBeforeFrame([&](int) {
            if (const GlobalState* state = game.State())
                garbageBeforeFrame = state->LevelViewState.Garbage.size();
        });
        AutoplayRunner runner(host, game, nullptr);
        finished = runner.Run({
            .Levels = levels,
            .OnLevel =
                [&](const AutoplayLevel& level) {
                    records.push_back({.Level = level.Level,
                                       .Frames = level.Frames,
                                       .Resident = Engine::ProcessMemory::ResidentBytes(),
                                       .Objects = scene.ObjectCount(),
                                       .TrackedBytes = TrackedBytes(),
                                       .GarbageAtEnd = garbageBeforeFrame,
                                       .GarbageAfterChange = game.State()->LevelViewState.Garbage.size()});
                    for (const PoolCount& pool : PoolCounts())
                        EXPECT_LE(pool.Count, TransformPool<WallModule>::Limit)
                            << pool.Name << " after level " << level.Level;
                },
        });
        failure = runner.Failure();
        // With the bot gone the player stands still; what the last levels set aside is destroyed in
        // the next minute of play at most.
        for (int frame = 0; frame < DrainFrames && !game.State()->LevelViewState.Garbage.empty(); ++frame)
            host.RunFrame();
        garbageLeft = game.State()->LevelViewState.Garbage.size();
        events.Uninstall();
        game.Stop();
        scene.Clear();
    }
    Engine::AsyncReader::Shutdown();
    Engine::JobScheduler::Shutdown();

    std::printf("soak: level  frames  resident MiB  objects  job-buffer KiB  garbage left\n");
    for (const LevelRecord& r : records)
        std::printf("soak: %5d  %6d  %12.1f  %7d  %14.1f  %12zu\n", r.Level, r.Frames,
                    static_cast<double>(r.Resident) / 1048576.0, r.Objects,
                    static_cast<double>(r.TrackedBytes) / 1024.0, r.GarbageAtEnd);
    ASSERT_TRUE(finished) << failure;
    ASSERT_EQ(static_cast<int>(records.size()), levels);

    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Persistent), persistentBefore)
        << "job buffers left allocated at shutdown";
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::TempJob), tempJobBefore)
        << "job buffers left allocated at shutdown";
    // The garbage is destroyed a few objects at a time, so a short level may end before the last
    // one's is gone; but it never piles up beyond what one level change sets aside, and it empties.
    size_t largestChange = 0;
    for (const LevelRecord& r : records)
        if (r.GarbageAfterChange > r.GarbageAtEnd)
            largestChange = std::max(largestChange, r.GarbageAfterChange - r.GarbageAtEnd);
    for (const LevelRecord& r : records)
        EXPECT_LE(r.GarbageAtEnd, largestChange) << "garbage piling up at level " << r.Level;
    EXPECT_EQ(garbageLeft, 0u) << "garbage still waiting " << DrainFrames << " frames after the last level";
    // Past the first few levels the lists have grown to the largest field they met, and the rest of
    // the run must stay about there: a leak grows with every level played. Fields differ in size, so
    // the scene's object count is held to the first five levels' largest with room for a bigger one.
    if (records.size() <= FirstLevels) return;
    const LevelRecord& settled = records[FirstLevels];
    int firstLevelsObjects = 0;
    for (size_t i = 0; i < FirstLevels; ++i)
        firstLevelsObjects = std::max(firstLevelsObjects, records[i].Objects);
    for (size_t i = FirstLevels; i < records.size(); ++i) {
        const LevelRecord& r = records[i];
        EXPECT_LE(r.Objects, firstLevelsObjects + firstLevelsObjects / 2)
            << "scene objects at level " << r.Level;
        EXPECT_LE(r.TrackedBytes, settled.TrackedBytes + settled.TrackedBytes / 2)
            << "job buffer bytes at level " << r.Level;
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizers' own bookkeeping (the freed-memory quarantine) grows the resident set by itself.
        EXPECT_LE(r.Resident, settled.Resident + settled.Resident * 15 / 100)
            << "resident memory at level " << r.Level;
#endif
    }
}

}  // namespace
}  // namespace Tessel::Pellow::App
