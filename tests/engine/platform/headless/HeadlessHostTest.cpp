/*
 * Runs a HeadlessHost without a window and checks its fixed clock, its scripted pointer input and
 * the reset of frame memory. Scripted events reach the fixture's handler, which parks them in a
 * pending list; a probe component in the scene then empties that list in Update and notes the
 * frame number. That shows which frame first saw each event.
 */
#include "engine/platform/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Time.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/Memory.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace {

// Records, in its frame step, which pointer events the UI received before the frame.
struct FrameProbe : Engine::Component {
    // Static because AddComponent creates the probe without arguments; SetUp points both at the
    // running fixture's vectors before any frame can call Update.
    static inline std::vector<std::pair<int, int>>* Seen = nullptr;  // (frame, pointer id)
    static inline std::vector<Engine::PointerEvent>* Pending = nullptr;
    void Update() override {
        for (const auto& e : *Pending)
            Seen->emplace_back(Engine::Time::FrameCount(), e.PointerId);
        // Emptied so that an event is noted for one frame only.
        Pending->clear();
    }
};

class HeadlessHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameProbe::Seen = &seen;
        FrameProbe::Pending = &pending;
        Engine::PointerQueue::SetHandler([this](const Engine::PointerEvent& e) { pending.push_back(e); });
    }
    void TearDown() override {
        // The handler captures this, so it has to be removed before the fixture goes away.
        Engine::PointerQueue::SetHandler({});
        Engine::PointerQueue::Clear();
    }
    std::vector<std::pair<int, int>> seen;
    std::vector<Engine::PointerEvent> pending;
};

}  // namespace

TEST_F(HeadlessHostTest, FixedStepAdvancesGameAndRealTimeEqually) {
    Engine::Scene scene;
    Engine::HeadlessHost host(scene);
    host.Run(120);
    EXPECT_EQ(host.FramesRun(), 120);
    EXPECT_EQ(Engine::Time::FrameCount(), 120);
    // 120 steps of 1/60 second add up to 2 seconds, however long the run really takes.
    EXPECT_NEAR(Engine::Time::GameTime(), 2.f, 1e-4f);
    EXPECT_NEAR(Engine::Time::RealTimeSinceStartup(), 2.f, 1e-4f);
    EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), 1.f / 60.f);
}

TEST_F(HeadlessHostTest, ScriptedPointersArriveBetweenFramesInOrder) {
    Engine::Scene scene;
    scene.CreateGameObject("probe").AddComponent<FrameProbe>();
    Engine::HeadlessHost host(scene);
    // Scripted out of order on purpose: frame 2 must still come first, and the two events of frame
    // 3 must keep the order they were added in, 7 before 8.
    host.Script(3, {Engine::PointerEventType::Up, 7, {1, 1}});
    host.Script(2, {Engine::PointerEventType::Down, 5, {1, 1}});
    host.Script(3, {Engine::PointerEventType::Drag, 8, {2, 2}});
    host.Run(4);
    const std::vector<std::pair<int, int>> expected = {{2, 5}, {3, 7}, {3, 8}};
    EXPECT_EQ(seen, expected);
}

TEST_F(HeadlessHostTest, FrameArenaIsResetAfterEveryFrame) {
    Engine::Scene scene;
    Engine::HeadlessHost host(scene);
    const uint32_t epoch = Engine::Memory::FrameEpoch();
    // Allocated before the frame and still counted, so the zero below can only come from the reset
    // at the frame's end.
    Engine::JobArray<int> temp(16, Engine::Allocator::Temp);
    EXPECT_GT(Engine::Memory::LiveAllocations(Engine::Allocator::Temp), 0);
    host.RunFrame();
    EXPECT_NE(Engine::Memory::FrameEpoch(), epoch);
    EXPECT_EQ(Engine::Memory::LiveAllocations(Engine::Allocator::Temp), 0);
}
