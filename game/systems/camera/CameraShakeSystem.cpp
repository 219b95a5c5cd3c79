#include "game/systems/camera/CameraShakeSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "game/db/DbManager.h"
#include "game/events/PlayCameraShakeEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/camera/CameraMath.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

void CameraShakeSystem::InitShake(CameraShake& shake, const CameraSetup& setup) {
    const glm::vec3 direction = Engine::Random::OnUnitSphere();
    const glm::vec2 range = setup.ShakeDuration();
    const float duration = range.x + (range.y - range.x) * Engine::Random::Value();
    if (shake.LocalTime > 0.0f) {
        const float q = 2.0f * shake.LocalTime / shake.Duration;
        shake.LocalTime = duration * (q - std::floor(q));
    } else {
        shake.LocalTime = 0.0f;
    }
    shake.Offset = direction * setup.ShakeAmount();
    shake.Duration = duration;
    shake.Active = true;
}

void CameraShakeSystem::Refresh(GlobalState& state) {
    // The teleport has no event of its own left by the time this runs: the life cycle took it and
    // switched the phase, so the switch is what starts its shake.
    const bool teleporting = state.Phase == GamePhase::TeleportAwait;
    if (teleporting && !_wasTeleporting)
        ChannelBus<Events::PlayCameraShakeEvent>::Channel += Events::PlayCameraShakeEvent{};
    _wasTeleporting = teleporting;

    const CameraSetup* setup = state.DbManager().CameraSetup().BattleSetup;
    if (setup == nullptr) return;
    CameraShake shake = state.CameraShake;
    // Left in the channel: the frame clear empties it, so any number of requests in one frame make
    // one shake.
    if (ChannelHelper::CanDrain(ChannelBus<Events::PlayCameraShakeEvent>::Channel)) InitShake(shake, *setup);
    if (!shake.Active) return;

    float t = shake.LocalTime / shake.Duration;
    if (std::isnan(t)) t = 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float weight = CameraMath::Evaluate(setup->ShakeCurve(), t);
    if (Engine::Gfx::Camera* camera = state.Camera().Get())
        camera->GetTransform().SetPosition(state.CameraPosition + shake.Offset * weight);

    // The shake runs on real time, but behind a screen that holds play it stands still with the rest
    // of the level, and goes on from there after the resume.
    if (!state.PlayHold()->Held()) shake.LocalTime += Engine::Time::UnscaledDeltaTime();
    if (shake.Duration <= shake.LocalTime) shake.Active = false;
    state.CameraShake = shake;
}

}  // namespace Tessel::Pellow::Systems
