#include "game/systems/SystemList.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/FieldKind.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;

namespace {

// The frame order of the whole game, written out here independently of the root's table.
constexpr std::array<std::string_view, 28> FrameOrder{
    "FinalizeJobAtNewFrameSystem",
    "InputSystem",
    "BattleSystem",
    "CameraFollowSystem",
    "SnowMeltingSystem",
    "PlayerProcessSystem",
    "ExchangeSystem",
    "ResourceMachineSystem",
    "LootPointSystem",
    "SleepPointActivationSystem",
    "ShopActivationSystem",
    "KeyCollectSystem",
    "KeyApplySystem",
    "LifeCycleSystem",
    "CameraShakeSystem",
    "FrustumRecalculateSystem",
    "FieldObserveSystem",
    "ResourceToUIAnimationSystem",
    "WorldSyncSystem",
    "AudioSystem",
    "StreamingSystem",
    "VibrationSystem",
    "UISystem",
    "SleepDreamAnimationSystem",
    "TeleportAnimationSystem",
    "AnalyticsSystem",
    "FrameClearSystem",
    "GarbageClearSystem",
};

// The name a row carries is only a label; what runs is the system its factory makes. Each of the 28
// places must make the class that belongs there, so a swapped or copied factory fails here even when
// the names are in order.
TEST(SystemListTest, EachPlaceMakesTheSystemOfThatPlace) {
    SystemList list = SystemList::Create();
    ASSERT_EQ(list.Count(), static_cast<int>(FrameOrder.size()));
    for (int i = 0; i < list.Count(); ++i) {
        const std::string_view expected = FrameOrder[static_cast<size_t>(i)];
        EXPECT_EQ(list.EntryAt(i).Position, i + 1) << expected;
        ASSERT_NE(list.At(i), nullptr) << expected;
        GameSystem& system = *list.At(i);
        const std::string made = Engine::FieldReadContext::TypeName(typeid(system));
        EXPECT_EQ(made, "Tessel::Pellow::Systems::" + std::string(expected)) << "place " << i + 1;
    }
}

class Idle final : public GameSystem {
    void Init(GlobalState&) override {}
    void Refresh(GlobalState&) override {}
    void Dispose(GlobalState&) override {}
};
std::unique_ptr<GameSystem> MakeIdle() {
    return std::make_unique<Idle>();
}

TEST(SystemListTest, ExtraRowsJoinAtTheirPositions) {
    const SystemListEntry extra[] = {
        {28, "c", &MakeIdle},  // shares the last place: runs after the table's own row
        {2, "a", &MakeIdle},
        {14, "absent", nullptr},
        {14, "b", &MakeIdle},
    };
    SystemList list = SystemList::Create(extra);
    ASSERT_EQ(list.Count(), static_cast<int>(SystemList::Entries().size() + std::size(extra)));

    auto indexOf = [&](std::string_view name) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.EntryAt(i).Name == name) return i;
        return -1;
    };
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.EntryAt(i - 1).Position, list.EntryAt(i).Position);
    EXPECT_EQ(indexOf("FinalizeJobAtNewFrameSystem"), 0);
    EXPECT_EQ(indexOf("a"), indexOf("InputSystem") + 1);  // after the table's own row of that place
    EXPECT_EQ(indexOf("b"), indexOf("absent") + 1);       // rows of one place keep the order they came in
    EXPECT_EQ(indexOf("c"), list.Count() - 1);
    EXPECT_EQ(indexOf("GarbageClearSystem"), list.Count() - 2);
    EXPECT_EQ(list.At(indexOf("absent")), nullptr);
    EXPECT_NE(dynamic_cast<Idle*>(list.At(indexOf("c"))), nullptr);
}

}  // namespace
