/*
 * Steps a small state machine, held in state.ObserveState.Phase, once per frame while the game
 * phase is FieldObserve. The fly-over runs SetupIn, MoveIn, StartHighlightBuildings,
 * HighlightBuildings, SetupOut and MoveOut; the show runs SetupTinyShow and TinyShow. Setup steps
 * only record times, fields of view and the two end poses, and the steps after them interpolate
 * between those records, so a setup must have run before its move. The end of a move, or a tap,
 * returns the game to BattleProgress.
 */
#include "game/systems/camera/FieldObserveSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/pools/EnginePoolAllocator.h"
#include "core/pools/EnginePoolAllocatorHelper.h"
#include "core/pools/PoolFactory.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "game/db/DbManager.h"
#include "game/events/ForcePlaceCameraEvent.h"
#include "game/events/UIIngameClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/systems/camera/CameraMath.h"
#include "game/view/RectHighlight.h"

namespace Tessel::Pellow::Systems {

using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

// Reads the transform first because BlendCamera moves only the transform; state.CameraPosition
// lags behind until the move ends.
glm::vec3 CameraPositionNow(const GlobalState& state) {
    const Engine::Gfx::Camera* camera = state.Camera().Get();
    return camera != nullptr ? camera->GetTransform().Position() : state.CameraPosition;
}

// Only the pitch is recorded: the blended rotation is built from x alone, so a yaw or roll the
// camera had is gone from the first blended frame on.
float CameraPitchNow(const GlobalState& state) {
    const Engine::Gfx::Camera* camera = state.Camera().Get();
    return camera != nullptr ? camera->GetTransform().EulerAngles().x : 0.0f;
}

float FovNow(const GlobalState& state) {
    const Engine::Gfx::Camera* camera = state.Camera().Get();
    return camera != nullptr ? camera->FieldOfView : 0.0f;
}

// The time a move at the fly-over speed takes; a zero speed makes the move end at once.
float TravelTime(const GlobalState& state, glm::vec3 from, glm::vec3 to) {
    return glm::length(to - from) / state.DbManager().ObserveSettings().CameraSpeed;
}

}  // namespace

bool FieldObserveSystem::InField(const GlobalState& state) {
    const BattleState& battle = state.BattleState;
    // Answers for an empty player list before the active player is read.
    if (battle.Player.Length() == 0) return false;
    // Strictly greater, so a player exactly on the entrance edge still counts as outside.
    return glm::dot(battle.ActivePlayerPtr().Position - battle.CollisionInfo.GridStart,
                    battle.CollisionInfo.GridMask) > 0.0f;
}

void FieldObserveSystem::StartFlyOverOnFieldEntry(GlobalState& state) {
    const int32_t level = state.BattleState.IslandId;
    // An empty optional equals no level, so the first level qualifies too. Only the latest level
    // is remembered: playing 1, 2 and 1 again flies over level 1 twice, while staying on 1 does
    // not repeat it.
    if (_flownOverLevel == level || !InField(state)) return;
    _flownOverLevel = level;
    // Clears the stored stick deflection so that it does not stay set from the last step of play.
    state.BattleState.ActivePlayerPtr().Velocity = 0.0f;
    state.Phase = GamePhase::FieldObserve;
    state.ObserveState.Phase = ObservePhase::SetupIn;
}

void FieldObserveSystem::Skip(GlobalState& state) {
    // Highlights on screen go back to their pool; after their phase they are back already.
    if (state.ObserveState.Phase == ObservePhase::HighlightBuildings) FreeHighlights(state);
    const CameraSetup* camp = state.DbManager().CameraSetup().CampSetup;
    Engine::Gfx::Camera* camera = state.Camera().Get();
    // The follow camera never writes the field of view, so a move cut short has to restore it here
    // or play would go on with a half-blended one.
    if (camera != nullptr && camp != nullptr) camera->FieldOfView = camp->RegularFov();
    // The follow camera lands on its framing in its next step instead of gliding from the sky.
    ChannelBus<Events::ForcePlaceCameraEvent>::Channel += Events::ForcePlaceCameraEvent{};
    state.Phase = GamePhase::BattleProgress;
}

void FieldObserveSystem::Refresh(GlobalState& state) {
    // Runs ahead of the phase check, so a fly-over started here also does its SetupIn step in this
    // frame.
    if (state.Phase == GamePhase::BattleProgress) StartFlyOverOnFieldEntry(state);
    if (state.Phase != GamePhase::FieldObserve) return;
    // Pulled only while a move is running, so taps made during play are not taken here. A tap in
    // the entry frame skips the fly-over before its setup, and it does not come back because the
    // level is already marked.
    if (ChannelHelper::Pull(ChannelBus<Events::UIIngameClickEvent>::Channel).HasValue) {
        Skip(state);
        return;
    }
    // One step per frame: a phase set inside a case is acted on in the next Refresh.
    switch (state.ObserveState.Phase) {
        case ObservePhase::SetupIn:
            SetupCameraIn(state);
            break;
        case ObservePhase::MoveIn:
        case ObservePhase::MoveOut:
        case ObservePhase::TinyShow:
            BlendCamera(state);
            break;
        case ObservePhase::StartHighlightBuildings:
            SpawnBuildingHighlights(state);
            break;
        case ObservePhase::HighlightBuildings:
            UpdateHighlits(state);
            break;
        case ObservePhase::SetupOut:
            SetupCameraOut(state);
            break;
        case ObservePhase::SetupTinyShow:
            SetupTinyShow(state);
            break;
    }
}

void FieldObserveSystem::SetupCameraIn(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    // The vector packs two things: x, y and z are the offset from the field position, and w is the
    // field of view at the end of the move.
    const glm::vec4 offset = state.DbManager().ObserveSettings().CameraOffset;
    const float now = Engine::Time::GameTime();
    const glm::vec3 from = CameraPositionNow(state);
    const glm::vec3 to = state.BattleState.Field.FieldPosition + glm::vec3(offset);
    observe.PhaseStartTime = now;
    observe.PhaseEndTime = now + TravelTime(state, from, to);
    observe.FovFromTo = {FovNow(state), offset.w};
    // Both poses keep the position in x, y and z and the pitch in degrees in w.
    observe.CameraStart = glm::vec4(from, CameraPitchNow(state));
    observe.CameraEnd = glm::vec4(to, state.DbManager().ObserveSettings().ObserveAngle);
    observe.Phase = ObservePhase::MoveIn;
}

void FieldObserveSystem::BlendCamera(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    // Linear progress: a move from 10 s to 14 s stands at 0.25 when the clock shows 11 s, which
    // takes a field of view going from 60 to 40 to 55.
    const float t =
        (Engine::Time::GameTime() - observe.PhaseStartTime) / (observe.PhaseEndTime - observe.PhaseStartTime);
    if (t >= 1.0f) {
        EndCameraMovement(state);
        return;
    }
    // Before the start time t is negative and the camera holds at the start; an undefined t (a move
    // of no length at its start instant) places it at the end.
    const float d = std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
    Engine::Gfx::Camera* camera = state.Camera().Get();
    if (camera == nullptr) return;
    camera->FieldOfView = observe.FovFromTo.x + (observe.FovFromTo.y - observe.FovFromTo.x) * d;
    const glm::vec3 position =
        glm::vec3(observe.CameraStart) + (glm::vec3(observe.CameraEnd) - glm::vec3(observe.CameraStart)) * d;
    const float pitch = observe.CameraStart.w + (observe.CameraEnd.w - observe.CameraStart.w) * d;
    camera->GetTransform().SetPositionAndRotation(position, CameraMath::Pitch(pitch));
}

void FieldObserveSystem::EndCameraMovement(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    // Lands exactly on the final field of view, which the last blended frame usually stops just
    // short of.
    if (Engine::Gfx::Camera* camera = state.Camera().Get()) camera->FieldOfView = observe.FovFromTo.y;
    // Hands the camera's actual place to the follow camera, which then glides on from there
    // instead of jumping back to where it stood before the move.
    state.CameraPosition = CameraPositionNow(state);
    // Both ways of returning to the player give the game back to play; only the move in goes on to
    // the highlights.
    if (observe.Phase == ObservePhase::TinyShow || observe.Phase == ObservePhase::MoveOut)
        state.Phase = GamePhase::BattleProgress;
    else if (observe.Phase == ObservePhase::MoveIn)
        observe.Phase = ObservePhase::StartHighlightBuildings;
}

void FieldObserveSystem::SpawnBuildingHighlights(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    const BattleState& battle = state.BattleState;
    observe.Highlights.clear();
    // With nothing to mark, the highlight time is skipped and the camera heads back from the next
    // frame on.
    if (battle.Exchangers.Length() == 0 && battle.ResourceMachines.Length() == 0) {
        observe.Phase = ObservePhase::SetupOut;
        return;
    }
    using Allocator = Corvane::Core::EnginePoolAllocator<View::RectHighlight>;
    // Building positions lie in the ground plane, so the y of the pair becomes world z and the
    // height is 0.
    const auto place = [&observe](glm::vec2 ground) {
        Engine::Ref<View::RectHighlight> highlight =
            Corvane::Core::EnginePoolAllocatorHelper::NextOrNew(Allocator::Default);
        // No bound template: the allocator has logged it, and the building just goes unmarked.
        if (!highlight) return;
        highlight->GetTransform().SetPosition({ground.x, 0.0f, ground.y});
        // Starts at factor 0; the curve takes over with the first update, one frame later.
        highlight->Setup(0.0f, observe.PropertyBlock);
        observe.Highlights.push_back(Engine::Ref<View::PointHighlightBase>(highlight));
    };
    for (int i = 0; i < battle.Exchangers.Length(); ++i)
        place(battle.Exchangers[i].Position);
    for (int i = 0; i < battle.ResourceMachines.Length(); ++i)
        place(battle.ResourceMachines[i].Position);
    const float now = Engine::Time::GameTime();
    observe.PhaseStartTime = now;
    observe.PhaseEndTime = now + state.DbManager().ObserveSettings().BuildingsHighlithTime;
    observe.Phase = ObservePhase::HighlightBuildings;
}

void FieldObserveSystem::UpdateHighlits(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    const float t =
        (Engine::Time::GameTime() - observe.PhaseStartTime) / (observe.PhaseEndTime - observe.PhaseStartTime);
    if (t >= 1.0f) {
        if (observe.Phase == ObservePhase::HighlightBuildings) {
            FreeHighlights(state);
            observe.Phase = ObservePhase::SetupOut;
        }
        return;
    }
    // The curve is evaluated once per frame and its value shared, so all highlights change in
    // step.
    const float factor = CameraMath::Evaluate(state.DbManager().ObserveSettings().Interpolator, t);
    for (const Engine::Ref<View::PointHighlightBase>& highlight : observe.Highlights)
        if (View::PointHighlightBase* h = highlight.Get()) h->Setup(factor, observe.PropertyBlock);
}

// Must run only once per spawn: because the entries stay in the list, a second call would push the
// same objects into the pool again. That is why Skip checks the phase first and UpdateHighlits
// leaves its phase right after the call.
void FieldObserveSystem::FreeHighlights(GlobalState& state) {
    // The list keeps its entries until the next spawn empties it.
    for (const Engine::Ref<View::PointHighlightBase>& highlight : state.ObserveState.Highlights) {
        // The list holds base references, while the pool takes the concrete type. The cast also
        // yields null for an empty reference, which is then skipped.
        auto* rect = dynamic_cast<View::RectHighlight*>(highlight.Get());
        if (rect == nullptr) continue;
        rect->GetGameObject().SetActive(false);
        Corvane::Core::PoolFactory::Push(rect);
    }
}

void FieldObserveSystem::SetupCameraOut(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    const CameraSetup* camp = state.DbManager().CameraSetup().CampSetup;
    const float now = Engine::Time::GameTime();
    const glm::vec3 from = CameraPositionNow(state);
    // The player's position is read once, so the move heads for where the player stands now.
    // Without a camp setup the camera flies to the player's own position and keeps its field of
    // view and pitch.
    const glm::vec3 to = state.BattleState.ActivePlayerPtr().Position +
                         (camp != nullptr ? camp->CameraOffset() : glm::vec3(0.0f));
    observe.PhaseStartTime = now;
    observe.PhaseEndTime = now + TravelTime(state, from, to);
    observe.FovFromTo = {FovNow(state), camp != nullptr ? camp->RegularFov() : FovNow(state)};
    observe.CameraStart = glm::vec4(from, CameraPitchNow(state));
    observe.CameraEnd = glm::vec4(to, camp != nullptr ? camp->CameraRotation().x : CameraPitchNow(state));
    observe.Phase = ObservePhase::MoveOut;
}

void FieldObserveSystem::SetupTinyShow(GlobalState& state) {
    ObserveState& observe = state.ObserveState;
    const ObserveSettings& settings = state.DbManager().ObserveSettings();
    const CameraSetup* camp = state.DbManager().CameraSetup().CampSetup;
    const glm::vec3 player = state.BattleState.ActivePlayerPtr().Position;
    // The start lies in the future to make the hold: at 20 s with a duration of 1.5 s, the move
    // runs from 20.5 s to 22 s. At 20.2 s progress is -0.2, which BlendCamera clamps to 0.
    observe.PhaseStartTime = Engine::Time::GameTime() + TinyShowHold;
    observe.PhaseEndTime = observe.PhaseStartTime + settings.TinyShowDuration;
    observe.FovFromTo = {settings.CameraOffset.w,
                         camp != nullptr ? camp->RegularFov() : settings.CameraOffset.w};
    // Starts from a fixed pose above the player instead of the camera's current one, so the first
    // blended frame cuts to it.
    observe.CameraStart = glm::vec4(player + glm::vec3(settings.CameraOffset), settings.ObserveAngle);
    // Without a camp setup both ends are equal, and the view stands still until the time is up.
    observe.CameraEnd = camp != nullptr ? glm::vec4(player + camp->CameraOffset(), camp->CameraRotation().x)
                                        : observe.CameraStart;
    observe.Phase = ObservePhase::TinyShow;
}

}  // namespace Tessel::Pellow::Systems
