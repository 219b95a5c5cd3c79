#include "game/systems/SystemList.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/systems/frame/FinalizeJobAtNewFrameSystem.h"
#include "game/systems/frame/FrameClearSystem.h"
#include "game/systems/frame/GarbageClearSystem.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;

namespace {

// The frame order of the whole game; systems join the root's table as they are written, each at its
// own place, so every row the table has must sit here at the same position.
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

TEST(SystemListTest, EveryRowSitsAtItsPlaceInTheFrameOrder) {
    const auto table = SystemList::Entries();
    int previous = 0;
    for (const SystemListEntry& entry : table) {
        ASSERT_GE(entry.Position, 1);
        ASSERT_LE(entry.Position, 28);
        EXPECT_EQ(entry.Name, FrameOrder[static_cast<size_t>(entry.Position - 1)])
            << "position " << entry.Position;
        EXPECT_GT(entry.Position, previous) << entry.Name;
        previous = entry.Position;
    }

    // The three systems that frame the loop, made as what they claim to be.
    SystemList list = SystemList::Create();
    ASSERT_EQ(list.Count(), static_cast<int>(table.size()));
    auto find = [&](std::string_view name) -> GameSystem* {
        for (int i = 0; i < list.Count(); ++i)
            if (list.EntryAt(i).Name == name) return list.At(i);
        return nullptr;
    };
    EXPECT_NE(dynamic_cast<FinalizeJobAtNewFrameSystem*>(find("FinalizeJobAtNewFrameSystem")), nullptr);
    EXPECT_NE(dynamic_cast<FrameClearSystem*>(find("FrameClearSystem")), nullptr);
    EXPECT_NE(dynamic_cast<GarbageClearSystem*>(find("GarbageClearSystem")), nullptr);
    EXPECT_EQ(list.EntryAt(0).Name, "FinalizeJobAtNewFrameSystem");
    EXPECT_EQ(list.EntryAt(list.Count() - 1).Name, "GarbageClearSystem");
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
    EXPECT_EQ(indexOf("b"), indexOf("absent") + 1);  // rows of one place keep the order they came in
    EXPECT_EQ(indexOf("c"), list.Count() - 1);
    EXPECT_EQ(indexOf("GarbageClearSystem"), list.Count() - 2);
    EXPECT_EQ(list.At(indexOf("absent")), nullptr);
    EXPECT_NE(dynamic_cast<Idle*>(list.At(indexOf("c"))), nullptr);
}

}  // namespace
