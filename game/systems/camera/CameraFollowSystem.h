// Keeps the camera behind the player while a level is played, blending from the camp framing to the
// field framing as the player walks into the snow, with the shadow distance following the blend (left in
// WorldRenderState.ShadowDistance for the renderer).
// A ForcePlaceCameraEvent snaps it onto its target; so does the first frame of every new level.
#pragma once

#include <cstdint>
#include <optional>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class CameraFollowSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // 0 at the field's start (camp framing), 1 at the blend distance into it and beyond.
    static float BlendFactor(const GlobalState& state);

private:
    // The level the camera last followed in: a new level puts the player back at the camp, and a
    // camera gliding there from the old field would sweep across the whole map.
    std::optional<int32_t> _followedLevel;
};

}  // namespace Tessel::Pellow::Systems
