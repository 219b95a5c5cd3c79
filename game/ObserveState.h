// Where the camera fly-over is: its step, the highlight markers on screen and the current camera move.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/scene/Ref.h"
#include "game/ObservePhase.h"

namespace Tessel::Pellow::View {
class PointHighlightBase;
}  // namespace Tessel::Pellow::View

namespace Tessel::Pellow {

class ObserveState {
public:
    ObservePhase Phase = ObservePhase::SetupIn;
    std::vector<Engine::Ref<View::PointHighlightBase>> Highlights;
    Engine::Gfx::MaterialPropertyBlock PropertyBlock;  // shared by the highlights
    float PhaseStartTime = 0.0f;                       // game time
    float PhaseEndTime = 0.0f;                         // game time
    glm::vec2 FovFromTo{0.0f};                         // field of view at the start and end of the move
    glm::vec4 CameraStart{0.0f};                       // position x, y, z and pitch in degrees in w
    glm::vec4 CameraEnd{0.0f};
};

}  // namespace Tessel::Pellow
