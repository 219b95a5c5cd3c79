/*
 * Fills a set of event channels, runs the frame clearing system once and checks which channels it
 * emptied. The two type lists are the contract: events in OneFrame must be gone after the pass,
 * and those in Lasting must still be waiting for their consumer. An event type that moves from one
 * group to the other has to move between these lists too.
 */
#include "game/systems/frame/FrameClearSystem.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/Events.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Events;
using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

template <class... E>
struct EventList {
    // The fold pushes one default-built event per listed type, as only its presence matters here.
    static void PushOneOfEach() { ((ChannelBus<E>::Channel += E{}), ...); }
    static int NonEmptyCount() {
        // A channel adds 1 however many events it holds, so two rounds of pushes still count as
        // 12.
        return (0 + ... + (ChannelHelper::CanDrain(ChannelBus<E>::Channel) ? 1 : 0));
    }
};

using OneFrame = EventList<PlayVibrationEvent, ResourcesUpdateUIEvent, UIIngameClickEvent,
                           PlayCameraShakeEvent, PlaySoundEffectEvent, StopAudioEffectsEvent,
                           StartBackgroundMusicEvent, StopBackgroundMusicEvent, UIStoreRefreshBoostEvent,
                           TrackGpuMemoryEvent, SetupLevelGpuDataEvent, PlayerBagSwapEvent>;
// Events that wait for their consumer across frames.
using Lasting = EventList<UIJoystickInputEvent, AddResourcesEvent, SpawnNextLevelEvent,
                          UIStoreRefreshGunsEvent, CompleteJobAtFrameStartEvent>;

TEST(FrameClearSystemTest, EmptiesExactlyTheOneFrameChannels) {
    Engine::Scene scene;
    Engine::PrefabLoader prefabs(scene);
    Engine::Problems problems;
    Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
    std::unique_ptr<DbManager> db = DbLoader::LoadConfiguration(scene, prefabs, problems);
    ASSERT_NE(db, nullptr) << problems.ToString();
    GlobalState state({}, {}, *db, {}, {});

    OneFrame::PushOneOfEach();
    // The second round catches a pass that removes just one event per channel.
    OneFrame::PushOneOfEach();
    Lasting::PushOneOfEach();
    ASSERT_EQ(OneFrame::NonEmptyCount(), 12);

    Systems::FrameClearSystem system;
    system.Refresh(state);

    EXPECT_EQ(OneFrame::NonEmptyCount(), 0);
    EXPECT_EQ(Lasting::NonEmptyCount(), 5);
    state.Dispose();
}

}  // namespace
