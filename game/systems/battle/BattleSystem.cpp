#include "game/systems/battle/BattleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Time.h"
#include "engine/math/MathUtil.h"
#include "game/GamePhase.h"
#include "game/events/ForceViewAtPointEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/battle/CollisionHelper.h"
#include "game/systems/snow/Field.h"
#include "game/systems/snow/FieldOffsetInfo.h"
#include "game/view/PlayerViewBase.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};

// The player record starts as zero-filled memory, whose rotation is the zero quaternion: no facing at
// all, which slerp would keep and a transform would turn into a zero scale. Read it as facing +z.
glm::quat Facing(glm::quat rotation) {
    return glm::dot(rotation, rotation) > Engine::Math::MinNormal ? rotation
                                                                  : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

bool InField(const CollisionInfo& info, glm::vec3 p) {
    for (int axis = 0; axis < 3; ++axis) {
        const bool above = info.GridMask[axis] * p[axis] >= info.GridStart[axis] * info.GridMask[axis];
        if (above != info.GridCondition[axis]) return false;
    }
    return true;
}

}  // namespace

void BattleSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    HandleMovement(state.BattleState, Engine::Time::DeltaTime());
    HandleForcePlayerRotationEvent(state.BattleState);
    RefreshFireParams(state.BattleState, state.LevelViewState);
}

void BattleSystem::HandleMovement(BattleState& battleState, float deltaTime) {
    Player& player = battleState.ActivePlayerPtr();
    PlayerParams& params = battleState.ActivePlayerParamsPtr();
    const glm::vec3 input = battleState.PlayerMovementInfo[0];
    const glm::vec2 direction(input.x, input.y);
    const float deflectionSq = input.z;

    params.BonusSpeed = std::max(params.BonusSpeed + deltaTime * BattleState::SpeedBurnoutSpeed, 0.0f);
    const float distance = deltaTime * (params.MoveSpeed + params.BonusSpeed);
    // The stick's y runs along world z.
    const glm::vec3 step(direction.x * distance, 0.0f, direction.y * distance);
    const glm::vec3 position = player.Position;
    const glm::vec3 target = position + step;
    const glm::vec3 lookAhead(direction.x * LookAheadDistance, 0.0f, direction.y * LookAheadDistance);

    if (IsWalkable(battleState, position, target, lookAhead)) {
        player.Position = target;
    } else if (IsWalkable(battleState, position, position, step)) {
        // The target is fine but the ground ends just past it: stop short of the edge.
    } else {
        // Even the target is off the walkable area (the player stands outside it): back off the step.
        player.Position = target + (position - target) * (deltaTime * PushBackRate);
    }

    player.Velocity = deflectionSq;

    float rate = SettleTurnRate;
    if (deflectionSq > Engine::Math::MinNormal) {
        player.RawRotation = Engine::Math::LookRotation(glm::vec3(direction.x, 0.0f, direction.y), Up);
        rate = SteerTurnRate;
    } else {
        player.RawRotation = Facing(player.RawRotation);
    }
    player.Rotation = Engine::Math::Slerp(Facing(player.Rotation), player.RawRotation, rate * deltaTime);
}

void BattleSystem::HandleForcePlayerRotationEvent(BattleState& battleState) {
    const auto event = ChannelHelper::Pull(ChannelBus<Events::ForceViewAtPointEvent>::Channel);
    if (!event.HasValue) return;
    Player& player = battleState.ActivePlayerPtr();
    const glm::vec3 direction(event.Value.Point.x, 0.0f, event.Value.Point.y);
    const float lengthSq = glm::dot(direction, direction);
    if (!(lengthSq > Engine::Math::MinNormal)) {
        // A target under the player's feet has no direction: keep facing the way the figure faces now
        // rather than snapping to an arbitrary default.
        player.RawRotation = Facing(player.Rotation);
        return;
    }
    player.RawRotation = Engine::Math::LookRotation(direction / std::sqrt(lengthSq), Up);
}

void BattleSystem::RefreshFireParams(BattleState& battleState, const LevelViewState& viewState) {
    battleState.FireStartPositions.Clear();
    battleState.FireDirections.Clear();
    // Without a figure there is no gun: empty lists melt nothing, where a stale line would keep burning.
    const View::PlayerViewBase* view = viewState.PlayerView.Get();
    if (view == nullptr) return;
    const auto [start, direction] = view->ShootData();
    battleState.FireStartPositions.Add(start);
    battleState.FireDirections.Add(direction);
}

bool BattleSystem::IsWalkable(const BattleState& battleState, glm::vec3 player, glm::vec3 position,
                              glm::vec3 deltaOffset) {
    const CollisionInfo& collision = battleState.CollisionInfo;
    const glm::vec3 probe = position + deltaOffset;
    const bool playerInField = InField(collision, player);
    const bool probeInField = InField(collision, probe);
    const bool fromBridge = probeInField && CollisionHelper::Contains(collision.Bridge, {player.x, player.z});
    const bool onBridge = CollisionHelper::Contains(
        collision.Bridge, {probe.x + 0.5f * deltaOffset.x, probe.z + 0.5f * deltaOffset.z});

    if (!playerInField || onBridge || fromBridge)
        return onBridge || CollisionHelper::Contains(collision.Camp, {probe.x, probe.z}) || fromBridge;

    const Field& field = battleState.Field;
    const FieldOffsetInfo offset(field.FieldPosition, field.Size, field.CellSize);
    const glm::ivec2 cell = FieldOffsetInfo::PositionToGridCoord(probe, offset);
    if (cell.y >= field.Size.y || cell.x >= field.Size.x || cell.x < 0) return false;
    const int index = Field::Flatten(cell, field.Size);
    if (index < 0) return false;
    return index < static_cast<int>(battleState.SnowGrid.size()) &&
           battleState.SnowGrid[static_cast<size_t>(index)] != nullptr;
}

}  // namespace Tessel::Pellow::Systems
