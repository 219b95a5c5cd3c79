// The scripted camera moves of the field-observe phase: the short show above the player at every
// level start, and the fly-over that lays highlights around the exchangers and resource machines.
// Runs only while the game phase is FieldObserve and hands back by switching it to BattleProgress.
#pragma once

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

private:
    static void SetupCameraIn(GlobalState& state);
    static void BlendCamera(GlobalState& state);
    static void EndCameraMovement(GlobalState& state);
    static void SpawnBuildingHighlights(GlobalState& state);
    static void UpdateHighlits(GlobalState& state);
    static void FreeHighlights(GlobalState& state);
    static void SetupCameraOut(GlobalState& state);
    static void SetupTinyShow(GlobalState& state);
};

}  // namespace Tessel::Pellow::Systems
