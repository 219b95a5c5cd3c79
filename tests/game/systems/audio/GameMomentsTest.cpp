// Which game moments sound and vibrate: each moment asks once, in the frame it happens, and what it
// asks for really reaches the haptics in that frame's order of systems.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/haptics/HeadlessHaptics.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/PlayVibrationEvent.h"
#include "game/systems/audio/VibrationSystem.h"
#include "game/systems/exchange/ExchangeSystem.h"
#include "game/systems/frame/FrameClearSystem.h"
#include "game/systems/keys/KeyApplySystem.h"
#include "game/systems/keys/KeyCollectSystem.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/loot/LootPointSystem.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Call = Engine::HeadlessHaptics::Call;
using Kind = Engine::HeadlessHaptics::CallKind;
using Testing::CampFixture;
using Testing::Drain;

const glm::vec3 Spot{-2.0f, 0.0f, 40.0f};

struct Moment {
    const char* Name;
    std::function<void(CampFixture&)> Arrange;  // puts the player where the moment happens at once
    std::optional<AudioEffectType> Sound;
    std::optional<Call> Vibration;  // as the device sees it (it supports shaped vibrations)
};

struct Heard {
    std::vector<AudioEffectType> Sounds;
    std::vector<Call> Vibrations;
};

// One frame of the systems involved, in the game's order, ending with the frame clear.
Heard Frame(CampFixture& camp, VibrationSystem& vibration, Engine::HeadlessHaptics& haptics) {
    haptics.ClearCalls();
    Engine::Time::Advance(CampFixture::FrameTime);
    ExchangeSystem().Refresh(camp.State);
    LootPointSystem().Refresh(camp.State);
    KeyCollectSystem().Refresh(camp.State);
    KeyApplySystem().Refresh(camp.State);
    LifeCycleSystem().Refresh(camp.State);
    vibration.Refresh(camp.State);
    Heard heard;
    for (const Events::PlaySoundEffectEvent& e : Drain<Events::PlaySoundEffectEvent>())
        heard.Sounds.push_back(e.Type);
    heard.Vibrations = haptics.Calls();
    FrameClearSystem().Refresh(camp.State);
    return heard;
}

TEST(GameMoments, EachMomentSoundsAndVibratesOnceInItsFrameAndNeverInAPausedGame) {
    const Moment moments[] = {
        {"key pickup",
         [](CampFixture& camp) { camp.Battle.KeyGemsLoot.Add(Spot + glm::vec3(0.0f, 0.5f, 2.0f)); },
         AudioEffectType::GemPickup, Call{Kind::Vibrate, 100, 80}},
        {"key delivery",
         [](CampFixture& camp) {
             camp.Count(CurrencyType::Keys) = 2;
             camp.Battle.LevelEndPoint = Spot;
         },
         std::nullopt, Call{Kind::Vibrate, 150, 140}},
        // The last key starts the teleport, whose phase the life cycle enters before the vibration
        // system runs.
        {"teleport start",
         [](CampFixture& camp) {
             camp.Count(CurrencyType::Keys) = 4;
             camp.Battle.UsedKeyGems = 3;
             camp.Battle.LevelEndPoint = Spot;
         },
         AudioEffectType::Teleport, Call{Kind::Vibrate, 300, 220}},
        {"loot transfer",
         [](CampFixture& camp) {
             camp.PlaceHeap({Spot.x + 1.0f, Spot.z}, 5);
         },
         AudioEffectType::GemPickup, std::nullopt},
        {"trade step",
         [](CampFixture& camp) {
             camp.PlaceExchanger(0, {Spot.x, Spot.z});
             camp.GiveGems(3);
         },
         AudioEffectType::Coins, std::nullopt},
    };
    for (const Moment& m : moments) {
        for (const GamePhase phase : {GamePhase::BattleProgress, GamePhase::BattlePause}) {
            SCOPED_TRACE(::testing::Message() << m.Name << " in " << ToString(phase));
            CampFixture camp;
            auto* haptics = new Engine::HeadlessHaptics(true);
            Engine::Haptics::SetCurrent(std::unique_ptr<Engine::Haptics>(haptics));
            VibrationSystem vibration;
            vibration.Init(camp.State);
            camp.Battle.LastProcessDataTime = -1.0f;  // nothing paced holds the moment back
            camp.MoveTo(Spot);
            m.Arrange(camp);
            camp.State.Phase = phase;

            const Heard first = Frame(camp, vibration, *haptics);
            const bool plays = phase == GamePhase::BattleProgress;
            const auto expectedSounds =
                plays && m.Sound ? std::vector<AudioEffectType>{*m.Sound} : std::vector<AudioEffectType>{};
            const auto expectedVibrations =
                plays && m.Vibration ? std::vector<Call>{*m.Vibration} : std::vector<Call>{};
            EXPECT_EQ(first.Sounds, expectedSounds);
            EXPECT_EQ(first.Vibrations, expectedVibrations);

            // The moment is over: standing on in the same place asks for nothing more.
            const Heard second = Frame(camp, vibration, *haptics);
            EXPECT_TRUE(second.Sounds.empty());
            EXPECT_TRUE(second.Vibrations.empty());
            Engine::Haptics::SetCurrent(nullptr);
        }
    }
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
