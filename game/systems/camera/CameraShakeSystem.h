// Adds a short random shake on top of the camera's resting position when a PlayCameraShakeEvent is
// pushed; the level-end teleport asks for one as it starts. Works in every game phase.
#pragma once

#include "game/CameraShake.h"
#include "game/GlobalState.h"
#include "game/db/CameraSetup.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class CameraShakeSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Starts a new shake in a random direction; a request during or after a shake starts part-way in.
    static void InitShake(CameraShake& shake, const CameraSetup& setup);

private:
    bool _wasTeleporting = false;
};

}  // namespace Tessel::Pellow::Systems
