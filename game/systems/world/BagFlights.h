// The world sync's flights of small objects around the player's bag: gems flying from a heap into
// their bag slots, gems and coins leaving the bag for an exchanger, keys flying to the teleport's
// slots, and gems leaving the bag view when the simulation takes them out. Presentation only: the
// counts were already changed; everything runs on the main thread, driven by game time.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/GlobalState.h"
#include "game/systems/world/BagExchangeAnimationState.h"
#include "game/systems/world/LevelViewState.h"

namespace Tessel::Pellow::Systems {

struct BagFlights {
    static constexpr float BagFlyDuration = 0.55f;
    static constexpr float BagFlyHeight = 15.75f;  // peak 15.75 / 4 above the straight line
    static constexpr float BagRotationSpeed = 2.5f;
    static constexpr float ExchangeFlyDuration = 0.55f;
    static constexpr float KeyFlyDuration = 0.85f;
    static constexpr float KeyFlyHeight = 24.75f;
    static constexpr float AboveBag = 1.2f;
    // How a gem rests in the bag relative to the player's facing.
    static inline const glm::quat BagItemRest{0.5f, -0.5f, -0.5f, 0.5f};  // (w, x, y, z)

    // Flights into the bag: follow the moving slot, land and become children of the player view.
    static void UpdateFlyingResources(GlobalState& state);
    // Bag removals: every queued removal takes its gems out of the bag view at once.
    static void ProcessFlyingBagItems(GlobalState& state);
    // Bag fills: one loot transfer per frame moves gems from the heap into flights toward the bag.
    static void ProcessPushBagItems(GlobalState& state);
    // Exchange requests: one per frame starts a gem, coin or key flight out of the bag.
    static void HandleBagExchangeAnimation(GlobalState& state);
    // Gem flights, then coin flights, toward exchangers.
    static void ProcessBagExchangeItems(GlobalState& state);
    static void ProcessLevelEndKeyAnimations(GlobalState& state);

    template <class TKey>
    static void PushBagExchangeItem(BagExchangeAnimationState& exchange, glm::vec3 from, glm::vec3 to);
    template <class TKey>
    static void ProcessBagExchangeItem(BagExchangeAnimationState& exchange);
    static void PushLevelEndKey(LevelViewState& viewState, glm::vec3 from, int keyId);
    // Drops `item` from the flights into the bag, if it is still flying.
    static void RemoveFlyingItem(LevelViewState& viewState, const Engine::Transform* item);

    // The straight line from `from` to `to` at `factor`, raised by height * (b * f + a * f^2).
    static glm::vec3 CalculateFlyCurve(glm::vec3 from, glm::vec3 to, float height, float factor, float aCoeff,
                                       float bCoeff);
    // Spherical interpolation the shorter way; nearly equal rotations blend linearly instead.
    static glm::quat Slerp(glm::quat from, glm::quat to, float t);
};

}  // namespace Tessel::Pellow::Systems
