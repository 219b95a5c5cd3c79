/*
 * Pulls one joystick event and overwrites entry 0 of PlayerMovementInfo, which BattleSystem reads
 * for the step, the facing and the velocity, so that buffer must be allocated first.
 */
#include "game/systems/battle/InputSystem.h"

#include <cmath>

#include "engine/math/MathUtil.h"
#include "game/events/UIJoystickInputEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

void InputSystem::HandleInput(BattleState& battleState) {
    const auto event = ChannelHelper::Pull(ChannelBus<Events::UIJoystickInputEvent>::Channel);
    const glm::vec2 direction = event.HasValue ? event.Value.Direction : glm::vec2(0.0f);
    const float deflectionSq = direction.x * direction.x + direction.y * direction.y;
    // A denormal deflection has no usable direction: dividing by its root would blow up.
    const glm::vec2 unit =
        deflectionSq > Engine::Math::MinNormal ? direction / std::sqrt(deflectionSq) : glm::vec2(0.0f);
    // A stick at (0.3, 0.4) has squared deflection 0.25 and root 0.5, so (0.6, 0.8, 0.25) is
    // stored.
    battleState.PlayerMovementInfo[0] = glm::vec3(unit.x, unit.y, deflectionSq);
}

}  // namespace Tessel::Pellow::Systems
