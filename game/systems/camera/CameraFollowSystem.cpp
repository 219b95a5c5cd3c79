/*
 * While a level is being played, each step turns the player's depth into the field into one blend
 * factor and uses it to mix the shadow distance, offset, angles and follow speed of the camp and
 * battle setups. The mixed target is taken at once when a force-place event is pulled, and
 * otherwise approached by a share of the remaining gap. state.CameraPosition carries the result
 * from frame to frame, and the camera's transform is written from it.
 */
#include "game/systems/camera/CameraFollowSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/base/Time.h"
#include "engine/math/MathUtil.h"
#include "game/db/DbManager.h"
#include "game/events/ForcePlaceCameraEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/camera/CameraMath.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

float CameraFollowSystem::BlendFactor(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    const float distance = state.DbManager().CameraSetup().BlendDistance;
    const glm::vec3 position = battle.ActivePlayerPtr().Position;
    // The dot product keeps only the distance along GridMask: with a mask of (0, 0, 1), a start at
    // z 10 and a blend distance of 5, a player at z 12 gives 0.4.
    const float h =
        glm::dot(position - battle.CollisionInfo.GridStart, battle.CollisionInfo.GridMask) / distance;
    return std::isnan(h) ? 1.0f : std::clamp(h, 0.0f, 1.0f);
}

void CameraFollowSystem::Refresh(GlobalState& state) {
    if (state.Phase != GamePhase::BattleProgress) return;
    const CameraSettings& settings = state.DbManager().CameraSetup();
    if (settings.CampSetup == nullptr || settings.BattleSetup == nullptr) return;
    const CameraSetup& camp = *settings.CampSetup;
    const CameraSetup& battle = *settings.BattleSetup;

    const int32_t level = state.BattleState.IslandId;
    if (_followedLevel != level) {
        _followedLevel = level;
        // Pushed ahead of the pull below, so the snap happens in this same step.
        ChannelBus<Events::ForcePlaceCameraEvent>::Channel += Events::ForcePlaceCameraEvent{};
    }

    const float h = BlendFactor(state);
    const auto blend = [h](auto a, auto b) { return a + (b - a) * h; };

    state.WorldRenderState.ShadowDistance = blend(camp.ShadowDistance(), battle.ShadowDistance());

    const glm::vec3 target =
        state.BattleState.ActivePlayerPtr().Position + blend(camp.CameraOffset(), battle.CameraOffset());
    const glm::quat rotation =
        CameraMath::EulerToRotation(blend(camp.CameraRotation(), battle.CameraRotation()));

    if (ChannelHelper::Pull(ChannelBus<Events::ForcePlaceCameraEvent>::Channel).HasValue) {
        state.CameraPosition = target;
    } else {
        // Not clamped: a follow rate above the frame rate overshoots, as authored.
        const float k = Engine::Time::DeltaTime() * blend(camp.CameraSpeed(), battle.CameraSpeed());
        state.CameraPosition += k * (target - state.CameraPosition);
    }

    if (Engine::Gfx::Camera* camera = state.Camera().Get())
        camera->GetTransform().SetPositionAndRotation(state.CameraPosition, rotation);
}

}  // namespace Tessel::Pellow::Systems
