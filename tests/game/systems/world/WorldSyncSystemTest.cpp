/*
 * Runs the world sync and bag flight steps on a camp fixture and checks what they leave in the
 * view: figure, progress bar, effects, labels and gems. A test sets simulation state or adds an
 * event to a global ChannelBus channel, calls the steps on camp.State and reads the view objects
 * back. Game time moves through camp.Frame or Engine::Time::Advance, so a step called outside both
 * sees the same time as the code before it. The order of steps within a frame matters, because
 * later steps read what earlier ones left in the shared state.
 */
#include "game/systems/world/WorldSyncSystem.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "game/db/UIDb.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/EnableFlamerEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/events/SyncVfxStartEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/processes/PlayerProcessSystem.h"
#include "game/systems/world/BagFlights.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/ExchangerWorldUI.h"
#include "tests/game/systems/exchange/CampFixture.h"

namespace Tessel::Pellow::Systems {
namespace {

using Framework::ChannelBus;
using Testing::CampFixture;

// Adds a short name for the view state and two helpers to the camp. The reference can bind to
// State because the base class is constructed first.
struct SyncCamp : CampFixture {
    LevelViewState& View = State.LevelViewState;

    // Instantiates the template into the level's scene and looks up T on the new object. Callers
    // check for null, the result when the template lacks that component.
    template <class T>
    T* Spawn(const TemplateRef<T>& model) {
        return Level.Scene.Instantiate(*model.Template()).template GetComponent<T>();
    }
    // Puts a process straight into the battle state, centred on the player's x and z and lasting
    // from the current game time to duration seconds later. A process already there is replaced.
    void StartProcess(float duration) const {
        const float now = Engine::Time::GameTime();
        Battle.ActiveProcess = Corvane::Core::Option<PlayerProcessDescription>(
            PlayerProcessDescription({ThePlayer().Position.x, ThePlayer().Position.z}, 4.0f, now,
                                     now + duration, ProcessType::LootCollect));
    }
};

TEST(WorldSyncSystem, ThePlayerViewFollowsThePlayerAndShowsTheFlameOnlyInFlamingFrames) {
    SyncCamp camp;
    const glm::quat facing = glm::angleAxis(glm::radians(70.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camp.MoveTo({3.0f, 0.0f, -8.0f}, 0.4f);
    camp.ThePlayer().Rotation = facing;
    const Engine::Animator& animator = *camp.PlayerView->GetAnimator();
    using Props = View::PlayerViewBase::AnimatorProperties;

    // Two requests are queued for one frame. SyncPlayer must drain both: one left behind would
    // keep FlameOn set in the second call below.
    ChannelBus<Events::EnableFlamerEvent>::Channel += Events::EnableFlamerEvent{};
    ChannelBus<Events::EnableFlamerEvent>::Channel += Events::EnableFlamerEvent{};
    WorldSyncSystem::SyncPlayer(camp.State);
    const Engine::Transform& figure = camp.PlayerView->GetTransform();
    EXPECT_EQ(figure.Position(), glm::vec3(3.0f, 0.0f, -8.0f));
    // q and -q are the same rotation, so the absolute dot product is compared; it is 1 for equal
    // rotations whichever sign is stored.
    EXPECT_NEAR(glm::abs(glm::dot(figure.Rotation(), facing)), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(animator.GetFloat(Props::Velocity), 0.4f);
    EXPECT_TRUE(animator.GetBool(Props::FlameOn));
    EXPECT_FALSE(animator.GetBool(Props::Interact));

    // The flag channel was emptied: the next frame without fire puts the flame out.
    camp.StartProcess(1.0f);
    WorldSyncSystem::SyncPlayer(camp.State);
    EXPECT_FALSE(animator.GetBool(Props::FlameOn));
    EXPECT_TRUE(animator.GetBool(Props::Interact));
}

TEST(WorldSyncSystem, TheProgressBarFillsDuringAProcessAndHidesInTheFrameItCompletes) {
    SyncCamp camp;
    View::ActionProgressBar* bar = camp.Spawn(camp.Level.Db->UIDb().ActionProgressBar());
    ASSERT_NE(bar, nullptr);
    camp.View.ActionProgressBar = bar;
    camp.MoveTo({1.0f, 0.0f, 2.0f});
    // Ten frames long, so the fill after five frames should be 5 / 10 = 0.5.
    camp.StartProcess(10 * CampFixture::FrameTime);

    for (int frame = 1; frame <= 5; ++frame)
        camp.Frame([&] {
            // The process step runs before the bar, so the bar works from this frame's process
            // state and not the last one's.
            PlayerProcessSystem().Refresh(camp.State);
            WorldSyncSystem::SyncProgressBar(camp.State);
        });
    EXPECT_TRUE(bar->GetGameObject().ActiveSelf());
    EXPECT_EQ(bar->GetTransform().Position(), glm::vec3(1.0f, 0.0f, 2.0f));
    EXPECT_NEAR(camp.View.DefaultBlock.GetFloat(View::ActionProgressBar::ShaderProperties::Fill()), 0.5f,
                1e-4f);

    bool hiddenWhenDone = false;
    // Five frames remain; the limit of ten leaves room for rounding in the summed frame times and
    // ends the loop if the process does not finish.
    for (int frame = 0; frame < 10 && !hiddenWhenDone; ++frame)
        camp.Frame([&] {
            PlayerProcessSystem().Refresh(camp.State);
            WorldSyncSystem::SyncProgressBar(camp.State);
            if (!camp.Battle.ActiveProcess.HasValue) hiddenWhenDone = !bar->GetGameObject().ActiveSelf();
        });
    EXPECT_TRUE(hiddenWhenDone);
}

TEST(WorldSyncSystem, TheSleepEffectStartsAtOnceAndTheTeleportEffectAfterItsDelay) {
    SyncCamp camp;
    WorldSyncSystem().Init(camp.State);
    ASSERT_GE(camp.View.LevelEffects.size(), 2u);
    Engine::ParticleSystem* teleport = camp.View.LevelEffects[static_cast<size_t>(VfxType::Teleport)].Get();
    Engine::ParticleSystem* sleep = camp.View.LevelEffects[static_cast<size_t>(VfxType::Sleep)].Get();
    ASSERT_NE(teleport, nullptr);
    ASSERT_NE(sleep, nullptr);

    ChannelBus<Events::SyncVfxStartEvent>::Channel += Events::SyncVfxStartEvent(VfxType::Sleep, 4.0f, 0.0f);
    camp.Frame([&] { WorldSyncSystem::HandleVfxRequests(camp.State); });
    EXPECT_TRUE(sleep->IsEmitting());

    const float asked = Engine::Time::GameTime();
    ChannelBus<Events::SyncVfxStartEvent>::Channel +=
        Events::SyncVfxStartEvent(VfxType::Teleport, 1.0f, 0.75f);
    // Called without a frame so that the request is picked up at the time stored in asked. Left to
    // the loop, it would first be read a frame later, and the measured delay would grow by that
    // frame.
    WorldSyncSystem::HandleVfxRequests(camp.State);
    float startedAt = -1.0f;
    for (int frame = 0; frame < 120 && startedAt < 0.0f; ++frame)
        camp.Frame([&] {
            WorldSyncSystem::HandleVfxRequests(camp.State);
            if (teleport->IsEmitting()) startedAt = Engine::Time::GameTime();
        });
    // The effect may not start early and must start in the first frame at or past the delay, so
    // less than one frame late.
    EXPECT_GE(startedAt - asked, 0.75f - 1e-4f);
    EXPECT_LT(startedAt - asked, 0.75f + CampFixture::FrameTime);
    EXPECT_EQ(camp.View.PlayRequests.Length(), 0);
}

TEST(WorldSyncSystem, SleepLabelsSwitchOnlyWhenTheCooldownStateChanges) {
    SyncCamp camp;
    View::ExchangerWorldUI* first = camp.Spawn(camp.Level.Db->UIDb().ExchangerUI());
    View::ExchangerWorldUI* second = camp.Spawn(camp.Level.Db->UIDb().ExchangerUI());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    camp.View.SleepPointsUI = {first, second};
    auto shown = [&](const View::ExchangerWorldUI* ui) { return ui->GetGameObject().ActiveSelf(); };

    // The cooldown is over and the first label shows: a label switched off by hand stays off.
    first->GetGameObject().SetActive(true);
    second->GetGameObject().SetActive(false);
    // The first label already agrees with the finished cooldown, so this counts as no change and
    // the second label is left alone although it is off.
    WorldSyncSystem::SyncSleepPointLabels(camp.State);
    EXPECT_FALSE(shown(second));

    // A sleep starts the cooldown: every label hides.
    camp.Battle.LastSleepTime = Engine::Time::RealTimeSinceStartup();
    second->GetGameObject().SetActive(true);
    WorldSyncSystem::SyncSleepPointLabels(camp.State);
    EXPECT_FALSE(shown(first));
    EXPECT_FALSE(shown(second));

    // Exactly the cooldown later they are still hidden; just after it they show.
    camp.Battle.LastSleepTime = Engine::Time::RealTimeSinceStartup() - WorldSyncSystem::SleepLabelCooldown;
    WorldSyncSystem::SyncSleepPointLabels(camp.State);
    EXPECT_FALSE(shown(first));
    // The elapsed time is now the cooldown plus 0.01 s, strictly greater than the limit.
    camp.Battle.LastSleepTime -= 0.01f;
    WorldSyncSystem::SyncSleepPointLabels(camp.State);
    EXPECT_TRUE(shown(first));
    EXPECT_TRUE(shown(second));
}

TEST(WorldSyncSystem, ABagShowDuringAHideRestartsFromTheHiddenPoseAndEndsExactlyOnTheShownPose) {
    SyncCamp camp;
    View::PlayerViewBase& player = *camp.PlayerView;
    Engine::Transform& bag = *player.BagRoot();
    const float duration = player.BagAnimationDuration();
    ASSERT_GT(duration, 0.0f);
    // One bag frame: a running animation moves on first, then show and hide requests are read. A
    // new animation is thus not advanced in the frame that starts it, which is why the hidden pose
    // can be compared exactly below.
    auto frame = [&](float dt) {
        Engine::Time::Advance(dt);
        WorldSyncSystem::UpdateBagAnimation(camp.State);
        WorldSyncSystem::HandleBagShowRequest(camp.State);
        WorldSyncSystem::HandleBagHideRequest(camp.State);
    };

    ChannelBus<Events::SyncPlayerBagHideEvent>::Channel += Events::SyncPlayerBagHideEvent{};
    frame(CampFixture::FrameTime);
    ASSERT_TRUE(camp.View.BagAnimation.HasValue);
    EXPECT_EQ(camp.View.BagAnimation.Value.Hide, 1);
    frame(duration * 0.5f);
    ASSERT_TRUE(camp.View.BagAnimation.HasValue) << "the hide is still running";

    ChannelBus<Events::SyncPlayerBagShowEvent>::Channel += Events::SyncPlayerBagShowEvent{};
    frame(CampFixture::FrameTime);
    ASSERT_TRUE(camp.View.BagAnimation.HasValue);
    EXPECT_EQ(camp.View.BagAnimation.Value.Hide, 0);
    // The show begins at the hide pose itself, not at the half-way pose where the hide was
    // interrupted.
    EXPECT_EQ(bag.LocalPosition(), glm::vec3(player.BagHideData()));
    EXPECT_TRUE(bag.GetGameObject().ActiveSelf());

    // A second show while one runs changes nothing; uneven frames then land exactly.
    const float started = camp.View.BagAnimation.Value.StartTime;
    ChannelBus<Events::SyncPlayerBagShowEvent>::Channel += Events::SyncPlayerBagShowEvent{};
    frame(CampFixture::FrameTime);
    EXPECT_EQ(camp.View.BagAnimation.Value.StartTime, started);
    // Four steps of 0.37 ask for 1.48 durations, and no step ends exactly at 1. The exact
    // comparison below therefore needs the animation to stop on the stay pose instead of running
    // past it.
    for (int i = 0; i < 4; ++i)
        frame(duration * 0.37f);
    EXPECT_FALSE(camp.View.BagAnimation.HasValue);
    EXPECT_EQ(bag.LocalPosition(), glm::vec3(player.BagStayData()));
    EXPECT_EQ(bag.LocalScale(), glm::vec3(player.BagStayData().w));
}

TEST(WorldSyncSystem, ALootTransferFliesItsGemsFromTheHeapIntoTheirSlotsWhereverThePlayerWent) {
    SyncCamp camp;
    Engine::GameObject& heapRoot = camp.Level.Scene.CreateGameObject("Heap");
    Engine::TransformBatch heap(8);
    for (int i = 0; i < 6; ++i) {
        Engine::GameObject& gem = camp.Level.Scene.CreateGameObject("Gem", &heapRoot.GetTransform());
        gem.GetTransform().SetPosition({10.0f, 0.0f, 10.0f});
        heap.Add(&gem.GetTransform());
    }
    camp.View.LootPointsHolder.push_back(std::move(heap));

    // Not a heap's gems: nothing moves.
    ChannelBus<Events::PushPlayerBagEvent>::Channel += Events::PushPlayerBagEvent{
        0, 5, CurrencyType::Gems, ResourceMutation(ResourceMutationReason::Exchanger)};
    Engine::LogCapture log;
    BagFlights::ProcessPushBagItems(camp.State);
    EXPECT_TRUE(log.Contains("Invalid resource mutation!"));
    EXPECT_EQ(camp.View.LootPointsHolder[0].Length(), 6);

    // First slot 2 and five gems: slots 2 to 6 are to be filled, and the heap of six keeps one.
    ChannelBus<Events::PushPlayerBagEvent>::Channel += Events::PushPlayerBagEvent{
        2, 5, CurrencyType::Gems, ResourceMutation(ResourceMutationReason::Loot, {0, 0, 0})};
    BagFlights::ProcessPushBagItems(camp.State);
    EXPECT_EQ(camp.View.LootPointsHolder[0].Length(), 1);
    EXPECT_EQ(camp.View.BagAnimationItems.Length(), 5);
    // The gems join the view's bag when the flight starts, while BagAnimationItems lists those
    // still in the air.
    EXPECT_EQ(camp.PlayerView->Bag().Length(), 5);

    for (int frame = 0; frame < 40; ++frame) {
        // The player moves 0.2 units a frame along x, up to 39 * 0.2 = 7.8, so a flight aimed at
        // the player's starting place would miss.
        camp.MoveTo({frame * 0.2f, 0.0f, 0.0f});
        camp.Frame([&] {
            WorldSyncSystem::SyncPlayer(camp.State);
            BagFlights::UpdateFlyingResources(camp.State);
        });
    }
    EXPECT_EQ(camp.View.BagAnimationItems.Length(), 0);
    const Engine::Transform& figure = camp.PlayerView->GetTransform();
    std::vector<glm::vec3> landed;
    for (int i = 0; i < camp.PlayerView->Bag().Length(); ++i) {
        const Engine::Transform* gem = camp.PlayerView->Bag()[i];
        // Landed gems are children of the figure, so their local positions can be compared with
        // BagItemPosition wherever the player stands.
        EXPECT_EQ(gem->Parent(), &figure);
        landed.push_back(gem->LocalPosition());
    }
    for (int slot = 2; slot < 7; ++slot) {
        const glm::vec3 expected = camp.PlayerView->BagItemPosition(slot);
        const bool found = std::any_of(landed.begin(), landed.end(),
                                       [&](glm::vec3 p) { return glm::length(p - expected) < 1e-3f; });
        EXPECT_TRUE(found) << "slot " << slot;
    }
}

// A trade takes gems off the end of the simulation's bag; the view must give up the same slots, or the
// next fill lands on slots that still hold gems while the lowest ones stand empty.
TEST(WorldSyncSystem, AfterAPaymentAndARefillTheBagGemsHoldExactlyTheLowestSlots) {
    SyncCamp camp;
    Engine::TransformBatch heap(16);
    for (int i = 0; i < 12; ++i) {
        Engine::GameObject& gem = camp.Level.Scene.CreateGameObject("Gem");
        gem.GetTransform().SetPosition({4.0f, 0.0f, 4.0f});
        heap.Add(&gem.GetTransform());
    }
    camp.View.LootPointsHolder.push_back(std::move(heap));
    // The simulation gets a heap of twelve at the same spot as the view's twelve gems. The loot
    // calls below take 6 + 3 + 2 = 11, so neither side runs out.
    camp.PlaceHeap({4.0f, 4.0f}, 12);

    // Carries one signed change through simulation and view. A positive amount goes into gains, a
    // negative one keeps its sign in payments, and the other array stays empty. The amount must
    // not be 0: both arrays would then have length 0 and there would be no element 0 to write.
    const auto change = [&](int amount, ResourceMutation mutation) {
        Engine::JobArray<ResourceValue> gains(amount > 0 ? 1 : 0, Engine::Allocator::Temp);
        Engine::JobArray<ResourceValue> payments(amount < 0 ? 1 : 0, Engine::Allocator::Temp);
        (amount > 0 ? gains : payments)[0] = {amount, CurrencyType::Gems};
        ChannelBus<Events::AddResourcesEvent>::Channel +=
            Events::AddResourcesEvent{gains, payments, mutation};
        camp.Frame([] {});
        // The world sync's bag steps, in their order, for a second of flights.
        for (int frame = 0; frame < 60; ++frame) {
            camp.Frame([&] {
                BagFlights::UpdateFlyingResources(camp.State);
                BagFlights::ProcessFlyingBagItems(camp.State);
                BagFlights::ProcessPushBagItems(camp.State);
            });
        }
    };
    const ResourceMutation loot(ResourceMutationReason::Loot, {0, 0, 0});
    // The bag holds 6, 2, 5, 4 and 6 gems after the five changes. Paying 4 leaves slots 0 and 1,
    // the refill of 3 takes 2 to 4, paying 1 frees 4, and the last refill takes 4 and 5.
    change(6, loot);
    change(-4, ResourceMutation(ResourceMutationReason::Exchanger));
    change(3, loot);
    change(-1, ResourceMutation(ResourceMutationReason::Exchanger));
    change(2, loot);

    ASSERT_EQ(camp.Battle.PlayerBag.Length(), 6);
    const View::PlayerViewBase& player = *camp.PlayerView;
    ASSERT_EQ(player.Bag().Length(), 6);
    std::vector<int> slots;
    for (int i = 0; i < player.Bag().Length(); ++i) {
        const glm::vec3 local = player.Bag()[i]->LocalPosition();
        // Slots 6 and 7 are searched too, so a gem placed too high is listed by its slot. Two gems
        // in one slot would list it twice and a gem in no slot would shorten the list, so the
        // comparison fails in both cases.
        for (int slot = 0; slot < 8; ++slot)
            if (glm::length(local - player.BagItemPosition(slot)) < 1e-3f) slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
