/*
 * Checks when a shop opens and closes around the player. The activation system only announces
 * entering or leaving through an event; the life cycle system acts on it by changing the active
 * shop, the phase and the popups. The first tests call the activation alone and read its event,
 * while the last one runs both in order and plays through a whole visit, with a close, a reopening
 * by button, a departure and a return.
 */
#include "game/systems/shops/ShopActivationSystem.h"

#include <vector>

#include <gtest/gtest.h>

#include "game/events/SwapShopTypeEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/framework/ChannelBus.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;
using Testing::Drain;

// The point where a customer of the bonus shop stands, and the square of its use radius (2).
constexpr glm::vec2 Counter{6.0f, 18.0f};
constexpr float RadiusSq = 4.0f;

glm::vec3 AtCounter(float dx, float dz = 0.0f) {
    return {Counter.x + dx, 0.0f, Counter.y + dz};
}

// A camp with one shop, which has index 0 in the list; that index is the shop id in the events.
struct ShopCamp : CampFixture {
    ShopCamp() { Battle.Shops.Add(Shop{ShopType::Bonuses, Counter, RadiusSq}); }

    // The speed a player must at least have to enter. It is read from the state, so the tests
    // follow the configured value.
    float Walking() const { return State.MaxProcessVelocity; }
    // The shop activation and, later in the same frame, the life cycle that acts on it.
    void Step() {
        Frame([&] {
            ShopActivationSystem().Refresh(State);
            LifeCycleSystem().Refresh(State);
        });
    }
    // How many times a frame's popup requests opened a shop.
    static int ShopsShown() {
        // The drain empties the channel, so each call counts only the shops opened since the call
        // before. Requests for other popups are dropped along with them.
        int shown = 0;
        for (const UIPopupActionEvent& e : Drain<UIPopupActionEvent>())
            if (e.Action == UI::PopupAction::Show &&
                (e.Type == UI::PopupType::BonusShop || e.Type == UI::PopupType::GunShop))
                ++shown;
        return shown;
    }
};

TEST(ShopActivationSystem, EntersStrictlyInsideLeavesStrictlyOutsideAndOnlyDuringPlay) {
    const struct {
        const char* Name;
        bool InShop;  // ActiveShop holds the shop before the frame
        glm::vec3 Position;
        float VelocityBelowLimit;  // how far below the walking limit the player moves
        GamePhase Phase;
        bool Announces;
    } cases[] = {
        {"walks in at the limit", false, AtCounter(1.9f), 0.0f, GamePhase::BattleProgress, true},
        {"walks in a little too slowly", false, AtCounter(0.0f), 0.01f, GamePhase::BattleProgress, false},
        {"walks onto the rim", false, AtCounter(2.0f), 0.0f, GamePhase::BattleProgress, false},
        {"walks past outside", false, AtCounter(1.5f, 1.5f), 0.0f, GamePhase::BattleProgress, false},
        {"walks in behind a paused screen", false, AtCounter(0.0f), 0.0f, GamePhase::BattlePause, false},
        {"stands on the rim of the open shop", true, AtCounter(0.0f, -2.0f), 1.0f, GamePhase::BattleProgress,
         false},
        {"steps just outside", true, AtCounter(0.0f, -2.01f), 1.0f, GamePhase::BattleProgress, true},
        {"stays inside", true, AtCounter(1.0f), 0.0f, GamePhase::BattleProgress, false},
        {"leaves behind a paused screen", true, AtCounter(5.0f), 0.0f, GamePhase::BattlePause, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ShopCamp camp;
        camp.State.Phase = c.Phase;
        if (c.InShop) camp.Battle.ActiveShop = Corvane::Core::Option<int32_t>(0);
        camp.MoveTo(c.Position, camp.Walking() - c.VelocityBelowLimit);

        // The life cycle does not run here, so ActiveShop keeps the value set above and only the
        // announcement is tested.
        ShopActivationSystem().Refresh(camp.State);

        const auto events = Drain<Events::SwapShopTypeEvent>();
        ASSERT_EQ(events.size(), c.Announces ? 1u : 0u);
        if (!c.Announces) continue;
        EXPECT_EQ(events[0].Type, c.InShop ? ShopType::None : ShopType::Bonuses);
        // Leaving carries no shop: the type is None and the id is -1.
        EXPECT_EQ(events[0].ShopId, c.InShop ? -1 : 0);
    }
}

TEST(ShopActivationSystem, OfOverlappingShopsTheEarlierInTheListOpens) {
    ShopCamp camp;
    camp.Battle.Shops.Add(Shop{ShopType::Guns, Counter + glm::vec2(1.0f, 0.0f), RadiusSq});
    // The player is 0.5 from both counters, so neither shop is nearer and only the list order can
    // decide.
    camp.MoveTo(AtCounter(0.5f), 1.0f);
    ShopActivationSystem().Refresh(camp.State);
    auto events = Drain<Events::SwapShopTypeEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ShopId, 0);
    EXPECT_EQ(events[0].Type, ShopType::Bonuses);

    // No life cycle step has set an active shop, so the second refresh looks for one to enter
    // again. The id is still 0 because it is the position in the list, which now holds the gun
    // shop.
    std::swap(camp.Battle.Shops[0], camp.Battle.Shops[1]);
    ShopActivationSystem().Refresh(camp.State);
    events = Drain<Events::SwapShopTypeEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ShopId, 0);
    EXPECT_EQ(events[0].Type, ShopType::Guns);
}

TEST(ShopActivationSystem, AShopIdTheListNoLongerHoldsCountsAsLeft) {
    ShopCamp camp;
    camp.Battle.ActiveShop = Corvane::Core::Option<int32_t>(3);
    // At the very centre of the one shop in the list, so distance cannot be what causes the
    // leaving.
    camp.MoveTo(AtCounter(0.0f));
    ShopActivationSystem().Refresh(camp.State);
    const auto events = Drain<Events::SwapShopTypeEvent>();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Type, ShopType::None);
}

TEST(ShopActivationSystem, AClosedShopStaysClosedUntilTheStoreButtonOrANewVisit) {
    ShopCamp camp;
    camp.MoveTo(AtCounter(1.0f), camp.Walking());
    // One step is enough to open the shop, because the life cycle reads the announcement in the
    // same frame.
    camp.Step();
    EXPECT_EQ(camp.State.Phase, GamePhase::BattlePause);
    EXPECT_EQ(ShopCamp::ShopsShown(), 1);
    ASSERT_TRUE(camp.Battle.ActiveShop.HasValue);

    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
    camp.Step();
    EXPECT_EQ(camp.State.Phase, GamePhase::BattleProgress);
    // Standing still inside, and even walking about inside, shows nothing again.
    for (float velocity : {0.0f, 0.0f, 1.0f}) {
        // A speed of 1 is enough to enter, as the overlap test shows. The shop stays closed
        // because it is still the active one, and entering is not announced for a player already
        // in a shop.
        camp.MoveTo(AtCounter(0.5f), velocity);
        camp.Step();
    }
    // Covers the closing step and the three steps after it, since the last count was taken before
    // them.
    EXPECT_EQ(ShopCamp::ShopsShown(), 0);
    EXPECT_EQ(camp.State.Phase, GamePhase::BattleProgress);
    EXPECT_TRUE(camp.Battle.ActiveShop.HasValue);

    // The HUD's store button reopens the shop the player stands in.
    ChannelBus<Events::UIStoreClickEvent>::Channel += Events::UIStoreClickEvent{};
    camp.Step();
    EXPECT_EQ(camp.State.Phase, GamePhase::BattlePause);
    EXPECT_EQ(ShopCamp::ShopsShown(), 1);

    ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
    camp.Step();
    // Throws away the status updates of the visit so far, so that the one read below belongs to
    // the departure.
    Drain<Events::UIShopStatusUpdateEvent>();
    // 3 from the counter is outside the radius of 2.
    camp.MoveTo(AtCounter(3.0f), 1.0f);
    camp.Step();
    EXPECT_FALSE(camp.Battle.ActiveShop.HasValue);
    const auto status = Drain<Events::UIShopStatusUpdateEvent>();
    ASSERT_EQ(status.size(), 1u);
    EXPECT_FALSE(status[0].Active);

    camp.MoveTo(AtCounter(1.0f), camp.Walking());
    // The departure cleared the active shop, so walking in counts as entering once more.
    camp.Step();
    EXPECT_EQ(ShopCamp::ShopsShown(), 1) << "a new visit opens it again";
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
