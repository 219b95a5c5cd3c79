// The whole game, headless, with worker threads: a trade's gold flies from the exchanger to the HUD's
// gold counter and the coins go back to their pool as they arrive, bouncing the counter.
#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "core/pools/PoolFactory.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Time.h"
#include "engine/gfx/Camera.h"
#include "engine/input/PointerQueue.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EventSystem.h"
#include "game/GameBootstrap.h"
#include "game/GameComponents.h"
#include "game/GlobalState.h"
#include "game/events/AddResourcesEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/world/MoneyToUIAnimationSystemHelper.h"
#include "game/systems/world/WorldSyncSystem.h"
#include "game/ui/InGameUI.h"
#include "game/ui/UIComponents.h"
#include "game/view/ViewComponents.h"

namespace Tessel::Pellow {
namespace {

using Systems::CurrencyType;
using Systems::ResourceMutation;
using Systems::ResourceMutationReason;
using CoinPool = Corvane::Core::PoolFactory::Pool<Systems::FlyingCoinRoot, Engine::Ref<Engine::Transform>>;

// The game's own start-up and frame loop on the headless host, with two worker threads.
class HeadlessGame {
public:
    HeadlessGame() {
        RegisterGameComponents();
        View::RegisterViewComponents();
        UI::RegisterUIComponents();
        _previousRoot = Engine::AssetRoot::Root();
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        Engine::JobScheduler::Init(2);
        Engine::Problems problems;
        _loaded = Game.Load(problems);
        EXPECT_TRUE(_loaded) << problems.ToString();
        if (_loaded) Game.Start();
        // The opening screen holds the game until a touch anywhere, as a player gives it.
        Events.Install();
        Host.RunFrame();
        const glm::vec2 centre = glm::vec2(Engine::Gfx::Camera::ScreenSize()) * 0.5f;
        Engine::PointerQueue::Push({Engine::PointerEventType::Down, 1, centre});
        Engine::PointerQueue::Push({Engine::PointerEventType::Up, 1, centre});
    }
    ~HeadlessGame() {
        if (_loaded) Game.Stop();
        Scene.Clear();
        Engine::JobScheduler::Shutdown();
        if (!_previousRoot.empty()) Engine::AssetRoot::SetRoot(_previousRoot);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    bool Loaded() const { return _loaded && Game.State() != nullptr; }
    GlobalState& State() const { return *Game.State(); }
    Systems::LevelViewState& View() const { return State().LevelViewState; }

    // Runs a frame and waits for the flights' job, so the test reads finished positions.
    void Frame() {
        Host.RunFrame();
        View().WorldToTranslationUIJob.Complete();
    }
    glm::vec3 GoldCounter() const {
        const Engine::Gfx::Camera& camera = *State().Camera().Get();
        glm::vec3 point{0.0f};
        Systems::MoneyToUIAnimationSystemHelper::ScreenToWorldPosition(
            View().CurrencyUICoords[static_cast<int>(CurrencyType::Gold)], camera.WorldToCameraMatrix(),
            camera.ProjectionMatrix(), point);
        return point;
    }
    UI::InGameUI* Hud() const {
        Engine::Transform* canvas = State().CanvasRoot().Get();
        return canvas == nullptr ? nullptr
                                 : canvas->GetGameObject().GetComponentInChildren<UI::InGameUI>(true);
    }

    Engine::Scene Scene;
    GameBootstrap Game{Scene};
    Engine::HeadlessHost Host{Scene};
    Engine::UI::EventSystem Events;

private:
    std::filesystem::path _previousRoot;
    bool _loaded = false;
};

TEST(ResourceFlights, ATradesGoldFliesFromTheExchangerToTheGoldCounterAndIsPooledOnArrival) {
    HeadlessGame game;
    ASSERT_TRUE(game.Loaded());
    for (int frame = 0; frame < 900 && game.State().Phase != GamePhase::BattleProgress; ++frame)
        game.Frame();
    ASSERT_EQ(game.State().Phase, GamePhase::BattleProgress);
    ASSERT_FALSE(game.View().ExchangerViews.empty());
    // The HUD has written where its counters are: the gold counter sits in the upper half.
    EXPECT_GT(game.View().CurrencyUICoords[static_cast<int>(CurrencyType::Gold)].y, 0.0f);
    UI::InGameUI* hud = game.Hud();
    ASSERT_NE(hud, nullptr);

    // The exchanger takes a gem from the bag and pays 3 gold, applied by the level life cycle.
    Systems::BattleState& battle = game.State().BattleState;
    battle.Resources[static_cast<int>(CurrencyType::Gems)] += 1;
    battle.PlayerBag.Add(CurrencyType::Gems);
    const ResourceMutation trade(ResourceMutationReason::Exchanger, {0, 0, 0});
    game.Host.SetBeforeFrame([&](int) {
        Engine::JobArray<Systems::ResourceValue> gains(1, Engine::Allocator::Temp);
        gains[0] = {3, CurrencyType::Gold};
        Engine::JobArray<Systems::ResourceValue> payments(1, Engine::Allocator::Temp);
        payments[0] = {-1, CurrencyType::Gems};
        Framework::ChannelBus<Events::AddResourcesEvent>::Channel +=
            Events::AddResourcesEvent{gains, payments, trade};
        game.Host.SetBeforeFrame({});
    });
    game.Frame();
    const float tradeTime = Engine::Time::GameTime();
    EXPECT_EQ(battle.Resources[static_cast<int>(CurrencyType::Gold)], 3);

    const Systems::FlyingCurrencyState& money = game.View().FlyingMoney;
    for (int frame = 0; frame < 120 && money.Roots.Length() == 0; ++frame) {
        game.Frame();
    }
    const int coins = money.Roots.Length();
    ASSERT_GE(coins, 8);
    ASSERT_LE(coins, 12);
    // Taken from the pool (or made) when they appeared; none has arrived yet.
    const int pooledBefore = CoinPool::Count();
    EXPECT_GE(Engine::Time::GameTime(), tradeTime + 0.55f - 1e-4f);
    const glm::vec3 itemPoint =
        Systems::WorldSyncSystem::ResourceMutationToUISpawnPosition(game.View(), trade);
    float startDistance = 0.0f;
    for (int i = 0; i < coins; ++i) {
        const glm::vec3 p = money.Roots[i]->Position();
        EXPECT_LT(glm::length(glm::vec2(p.x - itemPoint.x, p.z - itemPoint.z)), 2.0f) << i;
        startDistance = std::max(startDistance, glm::distance(p, game.GoldCounter()));
    }
    ASSERT_GT(startDistance, 1.0f);

    // They home in: a few frames later every coin still flying is closer to the counter than any coin
    // was at the start; each frame with arrivals bounces the gold counter.
    bool bounced = false;
    int frames = 0;
    for (; frames < 600 && money.Roots.Length() > 0; ++frames) {
        const int before = money.Roots.Length();
        game.Frame();
        if (frames == 10) {
            for (int i = 0; i < money.Roots.Length(); ++i)
                EXPECT_LT(glm::distance(money.Roots[i]->Position(), game.GoldCounter()), startDistance) << i;
        }
        if (money.Roots.Length() < before) {
            const auto& bounces = hud->Bounces();
            bounced =
                bounced || std::any_of(bounces.begin(), bounces.end(), [](const UI::ResourceBounceState& b) {
                    return b.Currency == CurrencyType::Gold;
                });
        }
    }
    EXPECT_GT(frames, 10) << "the coins should take a while to get there";
    EXPECT_EQ(money.Roots.Length(), 0);
    EXPECT_EQ(money.Data.Length(), 0);
    EXPECT_EQ(CoinPool::Count(), pooledBefore + coins);
    EXPECT_TRUE(bounced);
}

}  // namespace
}  // namespace Tessel::Pellow
