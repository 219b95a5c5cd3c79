// The resource and bag half of the life cycle: every gain and payment arrives as an AddResourcesEvent
// and is applied here, once per frame, together with the bag events the presentation follows.
#include <algorithm>
#include <cstdlib>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/PlayerBagFlyEvent.h"
#include "game/events/PlayerBagSwapEvent.h"
#include "game/events/PushPlayerBagEvent.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/SpawnWorldToUIAnimationEvent.h"
#include "game/events/StartBagExchangeAnimationEvent.h"
#include "game/events/SyncPlayerBagHideEvent.h"
#include "game/events/SyncPlayerBagShowEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/resources/CurrencyTypeHelper.h"

namespace Tessel::Pellow::Systems {

namespace {

using Framework::ChannelBus;
using Framework::ChannelHelper;

// The reference is writable although the state is const: constness covers the array's handle, not
// its elements, so += here changes the game's own counts.
int& Count(const BattleState& battleState, CurrencyType currency) {
    return battleState.Resources[static_cast<int>(currency)];
}

// One event: payments, then the holes they left, then gains, then the HUD notice.
void ApplyEvent(BattleState& battleState, const Events::AddResourcesEvent& event, int bagCapacity) {
    const Engine::JobList<CurrencyType>& bag = battleState.PlayerBag;
    const int paymentCount = event.ToDequeue.IsCreated() ? event.ToDequeue.Length() : 0;
    const int gainCount = event.ToEnqueue.IsCreated() ? event.ToEnqueue.Length() : 0;

    bool animatedPayment = false;
    for (int i = 0; i < paymentCount; ++i) {
        const ResourceValue payment = event.ToDequeue[i];
        // The amount is added as it stands, so a payment carries a negative one: -3 turns a count
        // of 10 into 7, and abs below makes it 3 elements to take from the bag.
        Count(battleState, payment.Currency) += payment.Amount;
        ChannelBus<Events::StartBagExchangeAnimationEvent>::Channel +=
            Events::StartBagExchangeAnimationEvent{payment.Currency, event.Mutation};
        if (CurrencyTypeHelper::Wearable(payment.Currency))
            LifeCycleSystem::RemoveBagElements(bag, payment.Currency, event.Mutation,
                                               std::abs(payment.Amount));
        animatedPayment = animatedPayment || CurrencyTypeHelper::Animated(payment.Currency);
    }

    // Has to run between payments and gains: the holes left by RemoveBagElements still count in
    // bag.Length(), and the room for gains is worked out from that length.
    LifeCycleSystem::FillBagHoles(bag);

    const float delay = animatedPayment ? LifeCycleSystem::AnimatedPaymentFlyDelay : 0.0f;
    for (int i = 0; i < gainCount; ++i) {
        const ResourceValue gain = event.ToEnqueue[i];
        // Only a wearable gain is limited by the bag. With a capacity of 70 and 68 elements
        // carried, a gain of 5 adds min(2, 5) = 2; a bag already over capacity gives 0, not a
        // negative number.
        const bool wearable = CurrencyTypeHelper::Wearable(gain.Currency);
        // Gems that do not fit are lost, neither counted nor carried.
        const int added =
            wearable ? std::max(0, std::min(bagCapacity - bag.Length(), gain.Amount)) : gain.Amount;
        Count(battleState, gain.Currency) += added;
        if (CurrencyTypeHelper::ShouldFlyToUI(gain.Currency))
            ChannelBus<Events::SpawnWorldToUIAnimationEvent>::Channel +=
                Events::SpawnWorldToUIAnimationEvent(event.Mutation, gain.Currency, delay);
        if (wearable && added != 0) {
            // Pushed before the elements are added, while bag.Length() is still the index of the
            // first new one.
            ChannelBus<Events::PushPlayerBagEvent>::Channel +=
                Events::PushPlayerBagEvent{bag.Length(), added, gain.Currency, event.Mutation};
            for (int n = 0; n < added; ++n)
                bag.Add(gain.Currency);
        }
    }

    // The memory starts uninitialised, so the two loops must fill every slot: payments first,
    // gains behind them. A currency found in both lists appears twice.
    Engine::JobArray<CurrencyType> updated(paymentCount + gainCount, Engine::Allocator::Temp,
                                           Engine::ClearOption::UninitializedMemory,
                                           "ResourcesUpdateUI.Types");
    for (int i = 0; i < paymentCount; ++i)
        updated[i] = event.ToDequeue[i].Currency;
    for (int i = 0; i < gainCount; ++i)
        updated[paymentCount + i] = event.ToEnqueue[i].Currency;
    ChannelBus<Events::ResourcesUpdateUIEvent>::Channel += Events::ResourcesUpdateUIEvent{updated};
}

}  // namespace

void LifeCycleSystem::UpdateResources(GlobalState& state) {
    UpdateResources(state.BattleState);
}

void LifeCycleSystem::UpdateResources(BattleState& battleState) {
    const auto& channel = ChannelBus<Events::AddResourcesEvent>::Channel;
    if (!ChannelHelper::CanDrain(channel)) return;

    const Engine::JobList<CurrencyType>& bag = battleState.PlayerBag;
    // Taken before the first event, so the show and hide notices follow the net change of the
    // whole call: a bag that goes from 3 to 0 and back to 2 raises neither.
    const int lengthBefore = bag.Length();
    // Read once: a bag boost bought in this frame applies to the next call.
    const int capacity = battleState.BagCapacity;
    while (true) {
        auto event = ChannelHelper::Pull(channel);
        if (!event.HasValue) break;
        ApplyEvent(battleState, event.Value, capacity);
    }

    if (lengthBefore > 0 && bag.Length() == 0) {
        ChannelBus<Events::SyncPlayerBagHideEvent>::Channel += Events::SyncPlayerBagHideEvent{};
    } else if (lengthBefore == 0 && bag.Length() > 0) {
        ChannelBus<Events::SyncPlayerBagShowEvent>::Channel += Events::SyncPlayerBagShowEvent{};
    }
}

// Overwrites matches with None but keeps the bag's length, so FillBagHoles must follow. For a bag
// of A, B, A, A and an amount of 2 it queues the indices 3 and 2 and leaves A, B, None, None.
void LifeCycleSystem::RemoveBagElements(const Engine::JobList<CurrencyType>& bag, CurrencyType currency,
                                        const ResourceMutation& mutation, int amount) {
    const int capacity = std::max(amount, 1);
    Engine::JobList<int32_t> flyingQueue(capacity, Engine::Allocator::Temp, "PlayerBagFly.Queue");
    int emptied = 0;
    for (int i = bag.Length() - 1; i >= 0 && emptied < amount; --i) {
        if (bag[i] != currency) continue;
        bag[i] = CurrencyType::None;
        flyingQueue.Add(i);
        ++emptied;
    }
    ChannelBus<Events::PlayerBagFlyEvent>::Channel += Events::PlayerBagFlyEvent{flyingQueue, mutation};
}

// Everything below k is already closed up. In None, None, A, B, C the 2 holes at k = 0 take A and
// B; at k = 2, C moves from 4 to 2; at k = 3 only holes remain and the bag is cut to 3. The chain
// then reads (2,0), (3,1), (4,2), each a source and its target.
void LifeCycleSystem::FillBagHoles(const Engine::JobList<CurrencyType>& bag) {
    Engine::JobList<glm::ivec2> swapChain(bag.Capacity() / 2, Engine::Allocator::Temp, "PlayerBagSwap.Chain");
    int k = 0;
    while (k < bag.Length()) {
        if (bag[k] != CurrencyType::None) {
            ++k;
            continue;
        }
        const int length = bag.Length();
        int holes = 1;
        while (k + holes < length && bag[k + holes] == CurrencyType::None)
            ++holes;
        if (k + holes == length) {
            bag.Resize(k);
            break;
        }
        // Moves the next run of elements down over the holes; whatever holes the run itself held are
        // closed when the walk reaches them.
        const int moved = std::min(holes, length - k - holes);
        for (int t = 0; t < moved; ++t) {
            bag[k + t] = bag[k + holes + t];
            swapChain.Add(glm::ivec2(k + holes + t, k + t));
        }
        // moved is at most holes, so the sources lie wholly above the targets and clearing them
        // cannot erase an element just placed.
        for (int t = 0; t < moved; ++t)
            bag[k + holes + t] = CurrencyType::None;
        // One step only: slot k now holds the element that ended the run of holes, but the slots
        // after it may still be None.
        ++k;
    }
    if (swapChain.Length() > 0) {
        ChannelBus<Events::PlayerBagSwapEvent>::Channel +=
            Events::PlayerBagSwapEvent{swapChain, bag.Length()};
    } else {
        swapChain.Dispose();
    }
}

}  // namespace Tessel::Pellow::Systems
