/*
 * Checks how the garbage clearing system works through a list of scene objects waiting to be
 * destroyed: a few per pass, with a minimum real time between passes and a start given in game
 * time. The fixture fills the list with nine objects named "0" to "8", each carrying a component
 * that records its name on destruction. Pass advances the clock and then runs the system, so the
 * tests can compare the order of destruction with what is left in the list.
 */
#include "game/systems/frame/GarbageClearSystem.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Time.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"

using namespace Tessel::Pellow;

namespace {

// Points at the running test's record. It is null outside a test, which lets objects be destroyed
// then without writing to a record.
std::vector<std::string>* g_destroyed = nullptr;

class DestroyRecorder final : public Engine::Component {
protected:
    void OnDestroy() override {
        if (g_destroyed != nullptr) g_destroyed->push_back(GetGameObject().Name());
    }
};

class GarbageClearSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_destroyed = &_destroyed;
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        _db = DbLoader::LoadConfiguration(_scene, _prefabs, _problems);
        ASSERT_NE(_db, nullptr) << _problems.ToString();
        _state = std::make_unique<GlobalState>(
            Engine::Ref<Engine::Gfx::Camera>{}, Engine::Ref<Engine::Transform>{}, *_db,
            Engine::Ref<Engine::AudioSource>{}, Engine::Ref<Engine::AudioSource>{});
        for (int i = 0; i < 9; ++i) {
            Engine::GameObject& object = _scene.CreateGameObject(std::to_string(i));
            object.AddComponent<DestroyRecorder>();
            // List position equals the object's name at the start, so the expected names can be
            // read as original indices.
            _state->LevelViewState.Garbage.push_back(&object);
        }
    }
    void TearDown() override {
        if (_state) _state->Dispose();
        // Cleared before the fixture's members go away, so objects still in the scene at that
        // point are not recorded.
        g_destroyed = nullptr;
    }

    // One frame of `realDelta` seconds, then the system's pass.
    void Pass(float realDelta) {
        Engine::Time::Advance(realDelta);
        _system.Refresh(*_state);
    }
    std::vector<std::string> Remaining() const {
        std::vector<std::string> names;
        for (const auto& object : _state->LevelViewState.Garbage)
            names.push_back(object->Name());
        return names;
    }

    std::vector<std::string> _destroyed;
    // The loader below is built from the scene, so the scene must be declared first; members are
    // initialised in declaration order and destroyed in reverse.
    Engine::Scene _scene;
    Engine::PrefabLoader _prefabs{_scene};
    Engine::Problems _problems;
    std::unique_ptr<DbManager> _db;
    std::unique_ptr<GlobalState> _state;
    Systems::GarbageClearSystem _system;
};

using Names = std::vector<std::string>;

TEST_F(GarbageClearSystemTest, DestroysFourPerPassWithPassesMoreThanAThirdOfASecondApart) {
    Pass(0.31f);
    EXPECT_EQ(_destroyed, (Names{"0", "8", "7", "6"}));  // index 0, then whatever was moved into it
    // Removing index 0 moves the last entry into its place: "0" goes and "8" takes its slot, then
    // "8", "7" and "6" go the same way, which leaves "5" in front of "1" to "4".
    EXPECT_EQ(Remaining(), (Names{"5", "1", "2", "3", "4"}));

    Pass(0.0f);
    Pass(0.2f);  // 0.2 s since the last pass: too soon
    EXPECT_EQ(_destroyed.size(), 4u);

    // Together with the 0.2 s before it, 0.35 s have now passed since the last pass that destroyed
    // anything, which is enough.
    Pass(0.15f);
    EXPECT_EQ(_destroyed, (Names{"0", "8", "7", "6", "5", "4", "3", "2"}));

    // Just one object is left, so the pass ends with the list and not after four removals.
    Pass(0.31f);
    EXPECT_EQ(_destroyed.size(), 9u);
    EXPECT_EQ(_destroyed.back(), "1");
    EXPECT_TRUE(_state->LevelViewState.Garbage.empty());

    Pass(0.31f);  // an empty list is left alone
    EXPECT_EQ(_destroyed.size(), 9u);
}

TEST_F(GarbageClearSystemTest, WaitsForItsStartInGameTimeAndForgetsObjectsDestroyedElsewhere) {
    _state->GarbageClearStartTime = 1.0f;
    // The list keeps its entry for the object destroyed here, so it still has nine entries when
    // the first pass runs.
    _scene.Destroy(_state->LevelViewState.Garbage[0].Get());
    ASSERT_EQ(_destroyed, (Names{"0"}));

    // Real time runs well ahead of game time here (each frame's game step is capped).
    do {
        // Half a second of real time per step is more than the spacing needs, so the game-time
        // start is the only thing holding the system back.
        Pass(0.5f);
        if (Engine::Time::GameTime() < _state->GarbageClearStartTime) {
            ASSERT_EQ(_destroyed.size(), 1u) << "game time " << Engine::Time::GameTime();
        }
    } while (Engine::Time::GameTime() < _state->GarbageClearStartTime);

    // The already destroyed object took one of the four places of the pass.
    EXPECT_EQ(_destroyed, (Names{"0", "8", "7", "6"}));
    // Four of nine entries are gone, although the pass itself destroyed only three objects.
    EXPECT_EQ(_state->LevelViewState.Garbage.size(), 5u);
}

}  // namespace
