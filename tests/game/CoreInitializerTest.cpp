/*
 * Runs the game's root component through start, frames and shutdown, and checks system order,
 * event lifetimes, job completion and clean-up. Tests pass probe systems with a position in the
 * system list; each probe acts or observes according to that position and writes to a shared log
 * through a global pointer. StartGame configures a template and instantiates it, Frame steps the
 * scene once, and destroying the root object shuts the game down. Most expectations compare what
 * probes at different positions saw in the same or the next frame.
 */
#include "game/CoreInitializer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/host/FrameLoop.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/CompleteJobAtFrameStartEvent.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

using namespace Tessel::Pellow;
using Framework::ChannelBus;
using Framework::ChannelHelper;
using Systems::GameSystem;
using Systems::SystemListEntry;

namespace {

// What the probe systems saw, frame by frame. Probes are made by plain factory functions, so they
// report here rather than to the test object.
struct ProbeLog {
    std::vector<std::string> Calls;  // "Init 2", "Dispose 2", "StateDispose", ...
    // One entry per frame, added by the probe at position 2; the three lists below likewise gain
    // one entry per frame from the probe that fills them.
    std::vector<bool> JobDoneAtFrameStart;
    std::vector<bool> EarlySawLateEvent;
    std::vector<bool> LateSawEarlyEvent;
    std::vector<bool> ConsumerSawUIUpdate;
    // Starts true and can only be cleared, so it means something only when Calls shows that
    // Dispose really ran.
    bool StateAliveAtEveryDispose = true;
    // Atomic because the job may set it on a worker thread while the main thread reads it.
    std::atomic<bool> JobFinished{false};
    Engine::JobHandle Job;
    // One-shot requests: the test sets a flag, and the probe clears it as it acts, so later frames
    // do not repeat the job or the event.
    bool QueueJob = false;
    bool PushUIUpdate = false;
};
// Set for the length of a test by the fixture. Probes and jobs use it without a null check, so
// none may run after TearDown.
ProbeLog* g_log = nullptr;

struct SlowJob {
    void Execute() {
        // Long enough that a frame which did not wait for it would see it unfinished.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        g_log->JobFinished = true;
    }
};

// The position is a template argument so that each probe gets its own plain factory function.
// Refresh picks its behaviour from it at compile time, and positions without a branch only log
// Init and Dispose.
template <int Position>
class Probe final : public GameSystem {
public:
    void Init(GlobalState&) override { g_log->Calls.push_back("Init " + std::to_string(Position)); }
    void Dispose(GlobalState& state) override {
        g_log->Calls.push_back("Dispose " + std::to_string(Position));
        // The resources container stands for the whole state: if it is gone, the state was
        // released before this system was disposed.
        if (!state.BattleState.Resources.IsCreated()) g_log->StateAliveAtEveryDispose = false;
    }
    void Refresh(GlobalState&) override {
        if constexpr (Position == 2) {
            // Position 2 runs before the scheduling probe at 5, so a job queued in one frame is
            // first looked at here in the next.
            g_log->JobDoneAtFrameStart.push_back(g_log->JobFinished.load());
            g_log->EarlySawLateEvent.push_back(
                ChannelHelper::Pull(ChannelBus<Events::ForceViewAtPointEvent>::Channel).HasValue);
        } else if constexpr (Position == 5) {
            if (g_log->QueueJob) {
                g_log->QueueJob = false;
                g_log->Job = Engine::Jobs::Schedule(SlowJob{});
                // Queuing the handle is what asks for completion at the next frame start;
                // scheduling alone would leave the job free to run on.
                ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel +=
                    Events::CompleteJobAtFrameStartEvent(g_log->Job);
            }
        } else if constexpr (Position == 14) {
            if (g_log->PushUIUpdate) {
                g_log->PushUIUpdate = false;
                Engine::JobArray<Systems::CurrencyType> types(1, Engine::Allocator::Temp);
                types[0] = Systems::CurrencyType::Gems;
                ChannelBus<Events::ResourcesUpdateUIEvent>::Channel += Events::ResourcesUpdateUIEvent{types};
            }
        } else if constexpr (Position == 20) {
            ChannelBus<Events::ForceViewAtPointEvent>::Channel += Events::ForceViewAtPointEvent{};
        } else if constexpr (Position == 21) {
            // CanDrain only looks, so the event stays in the channel for position 2 to find in the
            // following frame.
            g_log->LateSawEarlyEvent.push_back(
                ChannelHelper::CanDrain(ChannelBus<Events::ForceViewAtPointEvent>::Channel));
        } else if constexpr (Position == 23) {
            // The HUD's place in the frame; it looks but does not take, so only the frame clear empties it.
            g_log->ConsumerSawUIUpdate.push_back(
                ChannelHelper::CanDrain(ChannelBus<Events::ResourcesUpdateUIEvent>::Channel));
        }
    }
};

// Gives a function pointer of the type the system list entries store; a capturing lambda would not
// convert to one.
template <int Position>
std::unique_ptr<GameSystem> MakeProbe() {
    return std::make_unique<Probe<Position>>();
}

class CoreInitializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &_log;
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        _db = DbLoader::LoadConfiguration(_scene, _prefabs, _problems);
        ASSERT_NE(_db, nullptr) << _problems.ToString();
        // Counted after the configuration has loaded, so what the configuration itself holds is
        // not mistaken for a leak by the shutdown test.
        _baseline = Engine::Memory::LiveAllocations(Engine::Allocator::Persistent);
    }
    void TearDown() override { g_log = nullptr; }

    // The host's way in: a configured template, then a live copy whose Awake starts the game.
    CoreInitializer& StartGame(std::vector<SystemListEntry> probes = {}) {
        auto& model = _scene.CreateTemplate("GameRoot").AddComponent<CoreInitializer>();
        // Both setters must run on the template before Instantiate, because Awake runs during it
        // and reads them; a root without a DbManager never builds its state.
        model.SetDbManager(_db.get());
        model.SetAdditionalSystems(std::move(probes));
        return _scene.Instantiate(model);
    }
    // Steps by a fixed sixtieth of a second, so frames do not depend on the real clock.
    void Frame() { Engine::FrameLoop::Step(_scene, 1.0f / 60.0f); }

    ProbeLog _log;
    Engine::Scene _scene;
    Engine::PrefabLoader _prefabs{_scene};
    Engine::Problems _problems;
    std::unique_ptr<DbManager> _db;
    int _baseline = 0;
};

// With no probes added, the running systems must match the table in count, name and order, and
// each entry must have an instance.
TEST_F(CoreInitializerTest, StartsInBattleWaitWithTheSystemsOfTheTableInOrder) {
    CoreInitializer& root = StartGame();
    ASSERT_NE(root.State(), nullptr);
    EXPECT_EQ(root.State()->Phase, GamePhase::BattleWait);
    EXPECT_EQ(&root.State()->DbManager(), _db.get());

    const auto table = Systems::SystemList::Entries();
    ASSERT_EQ(root.GameSystems().Count(), static_cast<int>(table.size()));
    for (int i = 0; i < root.GameSystems().Count(); ++i) {
        EXPECT_EQ(root.GameSystems().EntryAt(i).Name, table[static_cast<size_t>(i)].Name);
        EXPECT_NE(root.GameSystems().At(i), nullptr);
    }
    _scene.Destroy(&root.GetGameObject());
}

// Adding the component straight to a live object leaves no chance to set the DbManager first. The
// root then logs, keeps a null state and must still survive a frame.
TEST_F(CoreInitializerTest, WithoutConfigurationItSaysSoAndStaysIdle) {
    Engine::LogCapture log;
    CoreInitializer& root = _scene.CreateGameObject("GameRoot").AddComponent<CoreInitializer>();
    EXPECT_EQ(root.State(), nullptr);
    EXPECT_FALSE(log.Lines().empty());
    Frame();
    _scene.Destroy(&root.GetGameObject());
}

// The producer sits at 20, between the two observers. Position 21 sees the event in both frames,
// while position 2 has already run in frame one and first sees it in frame two.
TEST_F(CoreInitializerTest, EventsReachLaterSystemsThisFrameAndEarlierOnesNextFrame) {
    CoreInitializer& root = StartGame({{2, "EarlyProbe", &MakeProbe<2>},
                                       {20, "ProducerProbe", &MakeProbe<20>},
                                       {21, "LateProbe", &MakeProbe<21>}});
    Frame();
    Frame();
    ASSERT_EQ(_log.EarlySawLateEvent.size(), 2u);
    EXPECT_FALSE(_log.EarlySawLateEvent[0]);
    EXPECT_TRUE(_log.EarlySawLateEvent[1]);
    EXPECT_TRUE(_log.LateSawEarlyEvent[0]);
    EXPECT_TRUE(_log.LateSawEarlyEvent[1]);
    _scene.Destroy(&root.GetGameObject());
}

// Unlike the event in the previous test, this kind does not outlive its frame. It is pushed once
// at 14, seen at 23 in the same frame, and must be gone when 23 looks again.
TEST_F(CoreInitializerTest, OneFrameEventNotTakenInItsFrameIsGoneInTheNext) {
    CoreInitializer& root =
        StartGame({{14, "ProducerProbe", &MakeProbe<14>}, {23, "ConsumerProbe", &MakeProbe<23>}});
    _log.PushUIUpdate = true;
    Frame();
    Frame();
    ASSERT_EQ(_log.ConsumerSawUIUpdate.size(), 2u);
    EXPECT_TRUE(_log.ConsumerSawUIUpdate[0]);
    EXPECT_FALSE(_log.ConsumerSawUIUpdate[1]);
    _scene.Destroy(&root.GetGameObject());
}

TEST_F(CoreInitializerTest, QueuedJobIsCompleteBeforeTheNextFramesSystemsRun) {
    // Completion must hold both with no worker threads and with two running in parallel.
    for (int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        Engine::JobScheduler::Init(workers);
        // The log outlives each pass of the loop, so results of the first worker count would
        // otherwise satisfy the checks of the second.
        _log.JobFinished = false;
        _log.JobDoneAtFrameStart.clear();
        CoreInitializer& root =
            StartGame({{2, "CheckProbe", &MakeProbe<2>}, {5, "SchedulerProbe", &MakeProbe<5>}});
        _log.QueueJob = true;
        Frame();
        // Whatever the phase: the frame-start completion does not look at it.
        root.State()->Phase = GamePhase::SleepAnimation;
        Frame();
        ASSERT_EQ(_log.JobDoneAtFrameStart.size(), 2u);
        // Only the second entry matters: in the first frame position 2 ran before the job was even
        // scheduled.
        EXPECT_TRUE(_log.JobDoneAtFrameStart[1]);
        EXPECT_TRUE(_log.Job.IsCompleted());
        _scene.Destroy(&root.GetGameObject());
    }
    // The scheduler is shared by the whole process, so the worker count is put back to zero for
    // the tests that follow.
    Engine::JobScheduler::Init(0);
}

// The entry with a null factory must be skipped without upsetting its neighbours, so it leaves no
// trace in the expected calls.
TEST_F(CoreInitializerTest, ShutdownDisposesSystemsInOrderThenTheStateAndLeavesNothingAllocated) {
    CoreInitializer& root = StartGame({{3, "A", &MakeProbe<3>},
                                       {10, "Absent", nullptr},
                                       {19, "B", &MakeProbe<19>},
                                       {28, "C", &MakeProbe<28>}});
    Frame();
    // A job still queued at shutdown is finished before anything is released.
    ChannelBus<Events::CompleteJobAtFrameStartEvent>::Channel +=
        Events::CompleteJobAtFrameStartEvent(Engine::Jobs::Schedule(SlowJob{}));

    _scene.Destroy(&root.GetGameObject());

    EXPECT_TRUE(_log.JobFinished);
    // Systems are disposed in the order they were started, not in reverse.
    const std::vector<std::string> expected{"Init 3",    "Init 19",    "Init 28",
                                            "Dispose 3", "Dispose 19", "Dispose 28"};
    EXPECT_EQ(_log.Calls, expected);
    EXPECT_TRUE(_log.StateAliveAtEveryDispose);
    EXPECT_EQ(root.State(), nullptr);
    // Compared with the count from SetUp, so persistent memory taken by the state, the systems or
    // the job and not given back would show here.
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Persistent), _baseline);
}

}  // namespace
