/*
 * Checks the delivery of collected keys at the end of a level: one key at a time, only near the
 * end point and only after a delay, with the teleport starting once the fourth is in. A delivery
 * shows up as a bag exchange animation event for Keys whose mutation carries the key's slot.
 * UsedKeyGems counts the deliveries, while the Keys count stays as it was. The delay runs from
 * LastProcessDataTime, which the exchange step stamps as well, so a trade also holds back a
 * delivery.
 */
#include "game/systems/keys/KeyApplySystem.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/StartTeleportAnimationEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/systems/exchange/ExchangeSystem.h"
#include "game/systems/keys/KeyCollectSystem.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Events::StartBagExchangeAnimationEvent;
using Testing::CampFixture;
using Testing::Drain;

const glm::vec3 LevelEnd{-1.0f, 1.0f, 70.0f};

// Adds a known end point to the camp and gathers deliveries across calls.
struct TeleportCamp : CampFixture {
    TeleportCamp() { Battle.LevelEndPoint = LevelEnd; }

    // The slot of every key delivered so far, in order.
    std::vector<int> Delivered() {
        // Draining empties the channel, so the slots are kept in _slots and every call returns the
        // whole history. That makes it usable both as a progress check inside a loop and as the
        // final result.
        for (const StartBagExchangeAnimationEvent& e : Drain<StartBagExchangeAnimationEvent>()) {
            if (e.Currency != CurrencyType::Keys) continue;  // a trade's payment
            EXPECT_EQ(e.Mutation.Reason, ResourceMutationReason::Key);
            _slots.push_back(e.Mutation.Data.x);
        }
        return _slots;
    }

private:
    std::vector<int> _slots;
};

TEST(KeyApplySystem, DeliversOneKeyWhenNearTheLevelEndAndPaced) {
    const struct {
        const char* Name;
        int Keys;
        int Used;
        // Here height counts, unlike at an exchanger: {1.5, 0, 2} is exactly 2.5 away and
        // delivers, but another 0.5 of height makes it about 2.55 and out of reach.
        glm::vec3 Offset;  // player from the level end
        float SinceLastTransfer;
        bool Delivers;
    } cases[] = {
        {"exactly 2.5 away in the plane", 1, 0, {1.5f, 0.0f, 2.0f}, 1.0f, true},
        {"exactly 2.5 above", 1, 0, {0.0f, 2.5f, 0.0f}, 1.0f, true},
        {"the height difference puts it out of reach", 1, 0, {1.5f, 0.5f, 2.0f}, 1.0f, false},
        {"no keys", 0, 0, {0.0f, 0.0f, 0.0f}, 1.0f, false},
        {"every key delivered", 2, 2, {0.0f, 0.0f, 0.0f}, 1.0f, false},
        {"exactly the key delay", 1, 0, {0.0f, 0.0f, 0.0f}, BattleState::KeyFlyDelay, true},
        {"just short of the key delay",
         1,
         0,
         {0.0f, 0.0f, 0.0f},
         std::nextafter(BattleState::KeyFlyDelay, 0.0f),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TeleportCamp camp;
        camp.Count(CurrencyType::Keys) = c.Keys;
        camp.Battle.UsedKeyGems = c.Used;
        camp.Battle.LastProcessDataTime = -c.SinceLastTransfer;  // real time is 0
        camp.MoveTo(LevelEnd + c.Offset);

        KeyApplySystem().Refresh(camp.State);

        // The slot is the number of keys used before the delivery, so the first key goes to slot
        // 0.
        EXPECT_EQ(camp.Delivered(), c.Delivers ? std::vector<int>{c.Used} : std::vector<int>{});
        EXPECT_EQ(camp.Battle.UsedKeyGems, c.Used + (c.Delivers ? 1 : 0));
        // Only a delivery moves the stamp; real time is 0, so the new stamp is 0 too.
        EXPECT_EQ(camp.Battle.LastProcessDataTime, c.Delivers ? 0.0f : -c.SinceLastTransfer);
        EXPECT_EQ(camp.Count(CurrencyType::Keys), c.Keys) << "delivering never lowers the count";
        EXPECT_TRUE(Drain<Events::StartTeleportAnimationEvent>().empty());
    }
}

TEST(KeyApplySystem, ThreeOfFourKeysWaitForTheFourthThenTheTeleportStarts) {
    TeleportCamp camp;
    camp.Count(CurrencyType::Keys) = 3;
    camp.Battle.LastProcessDataTime = -1.0f;
    camp.MoveTo(LevelEnd);
    // Collecting runs before applying, both inside one frame, and the frame then applies the
    // resource changes they asked for.
    const auto frame = [&] {
        camp.Frame([&] {
            KeyCollectSystem().Refresh(camp.State);
            KeyApplySystem().Refresh(camp.State);
        });
    };

    // One key every 0.1 s: 18 frames are 0.3 s, enough for three.
    std::vector<float> times;
    // Thirty frames are 0.5 s, longer than three deliveries need, so stopping at three shows that
    // the stock of keys is the limit and not the time.
    for (int i = 0; i < 30; ++i) {
        const size_t before = camp.Delivered().size();
        frame();
        if (camp.Delivered().size() != before) times.push_back(Engine::Time::RealTimeSinceStartup());
    }
    EXPECT_EQ(camp.Delivered(), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times[1] - times[0], BattleState::KeyFlyDelay);
    EXPECT_GE(times[2] - times[1], BattleState::KeyFlyDelay);
    // Three delivered keys must start neither the teleport nor its effect.
    EXPECT_TRUE(Drain<Events::StartTeleportAnimationEvent>().empty());
    EXPECT_TRUE(Drain<Events::SyncVfxStartEvent>().empty());

    // The fourth key lies away from the level end; the player fetches it and comes back.
    const glm::vec3 fourth = LevelEnd + glm::vec3(20.0f, 0.0f, 0.0f);
    camp.Battle.KeyGemsLoot.Add(fourth);
    camp.MoveTo(fourth);
    frame();
    EXPECT_EQ(camp.Count(CurrencyType::Keys), 4);
    // At 20 from the end point the new key is collected but cannot be delivered yet.
    EXPECT_EQ(camp.Delivered().size(), 3u);
    camp.MoveTo(LevelEnd);
    // One frame is enough, as the third delivery is much further back than the key delay.
    frame();

    EXPECT_EQ(camp.Delivered(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(camp.Battle.UsedKeyGems, 4);
    // The drain covers the whole run, so finding one effect means it started with the fourth key
    // and was not repeated.
    const auto effects = Drain<Events::SyncVfxStartEvent>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Type, VfxType::Teleport);
    EXPECT_EQ(effects[0].Duration, 4.0f);
    EXPECT_EQ(effects[0].Delay, 0.75f);
    EXPECT_EQ(Drain<Events::StartTeleportAnimationEvent>().size(), 1u);
}

TEST(KeyApplySystem, ATradeJustBeforeArrivingDelaysTheFirstDelivery) {
    TeleportCamp camp;
    const glm::vec2 post{LevelEnd.x + 4.0f, LevelEnd.z};  // 4 from the level end: out of its reach
    camp.PlaceExchanger(0, post);
    camp.GiveGems(1);
    camp.Count(CurrencyType::Keys) = 1;
    camp.Battle.LastProcessDataTime = -1.0f;
    camp.MoveTo({post.x, 0.0f, post.y});
    const auto frame = [&] {
        camp.Frame([&] {
            // The trade comes first and stamps the shared time, so the key step already sees it.
            ExchangeSystem().Refresh(camp.State);
            KeyApplySystem().Refresh(camp.State);
        });
    };

    frame();
    ASSERT_EQ(camp.Count(CurrencyType::Gold), 3);
    const float traded = Engine::Time::RealTimeSinceStartup();

    // Arrives one frame later; the delivery waits for the key delay counted from the trade.
    camp.MoveTo(LevelEnd);
    int frames = 0;
    // The cap of 20 frames ends the loop if no delivery comes; at 60 frames a second a delay of
    // 0.1 s needs about six.
    while (camp.Delivered().empty() && frames < 20) {
        frame();
        ++frames;
    }
    ASSERT_EQ(camp.Delivered().size(), 1u);
    EXPECT_GE(Engine::Time::RealTimeSinceStartup() - traded, BattleState::KeyFlyDelay);
    EXPECT_GT(frames, 1) << "an idle player would have delivered at once";
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
