// The scripted camera moves of the field-observe phase: the short show above the player at every
// level start, and the fly-over that lays highlights around the exchangers and resource machines.
// The fly-over starts the first time the player steps into a level's field; a tap on the playing
// field (UIIngameClickEvent) skips whichever move is running. The moves run only while the game
// phase is FieldObserve and hand back by switching it to BattleProgress.
#pragma once

#include <optional>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"

namespace Tessel::Pellow::Systems {

class FieldObserveSystem final : public IGameSystem<GlobalState> {
public:
    // The show holds the observe view this long before it glides down to the camp framing.
    static constexpr float TinyShowHold = 0.5f;

    void Init(GlobalState&) override {}
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState&) override {}

    // Whether the player stands past the field's entrance edge, in the snow.
    static bool InField(const GlobalState& state);

private:
    // In play: starts the fly-over when the player first enters this level's field.
    void StartFlyOverOnFieldEntry(GlobalState& state);
    // Ends the running move at once and hands the camera back to the follow camera.
    static void Skip(GlobalState& state);
    static void SetupCameraIn(GlobalState& state);
    static void BlendCamera(GlobalState& state);
    static void EndCameraMovement(GlobalState& state);
    static void SpawnBuildingHighlights(GlobalState& state);
    static void UpdateHighlits(GlobalState& state);
    static void FreeHighlights(GlobalState& state);
    static void SetupCameraOut(GlobalState& state);
    static void SetupTinyShow(GlobalState& state);

    std::optional<int32_t> _flownOverLevel;  // the level whose field has had its fly-over
};

}  // namespace Tessel::Pellow::Systems
