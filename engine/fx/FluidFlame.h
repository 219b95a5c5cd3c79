// FluidFlame: the gun's flame: a 2D fluid container (see FluidGrid) in the XY plane of its object,
// fed by the FluidEmitters inside its volume, stepped through the job scheduler (the guns' grid is
// small enough to step where it is scheduled, see FluidGrid::InlineStepWork) and drawn as one quad
// with a fire colour ramp (dark red, orange, yellow, white as the gas gets hotter).
//
// What it does, every frame (Update): waits for the step scheduled last frame and shows it (the
// texture trails the simulation by one frame, which no one can see); turns to copy the orientation of
// its projection source (the camera) when that mode is on, so the flat flame always faces the viewer;
// collects the emitters inside its volume; schedules the next step with the frame time. With no
// emitter inside and no visible smoke left it sleeps: the grid is cleared and no step runs until an
// emitter comes back.
// Volume: centred on the object, `_size` wide and high in its local XY plane and `_depth` deep along z.
// Emitters outside it add nothing, so the flame fades away (dissipation) and rises out of the top.
// While it faces a projection source, an emitter is placed where it appears from the source (along
// the line of sight onto the quad), so the drawn fire starts at the nozzle and not beside it.
// Usage:
//   flame.SetProjectionSource(&camera.GetTransform());
//   flame.SetProjectionMode(FluidProjectionMode::CopySourceOrientation);
// Step(dt) runs one step now on the calling thread (tests, tools); Grid() reads the simulation after
// waiting for any step in flight.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/fx/FluidGrid.h"
#include "engine/gfx/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "engine/scene/Ref.h"

namespace Engine {

enum class FluidProjectionMode : uint8_t { None, CopySourceOrientation };

template <>
struct EnumNames<FluidProjectionMode> {
    static constexpr std::pair<const char*, FluidProjectionMode> Values[] = {
        {"None", FluidProjectionMode::None},
        {"CopySourceOrientation", FluidProjectionMode::CopySourceOrientation}};
};

class FluidFlame : public Component, public Gfx::Renderer {
public:
    using Component::Enabled;
    static constexpr const char* ShaderPath = "engine/Flame.shader";

    // Makes the type known to prefab files under the name "FluidFlame".
    static void RegisterComponent();

    FluidFlame();
    ~FluidFlame() override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_gridWidth", _gridWidth);
        v.Field("_gridHeight", _gridHeight);
        v.Field("_size", _size);
        v.Field("_depth", _depth);
        v.Field("_settings", _settings);
        v.Field("_heatScale", _heatScale);
        v.Field("_opacity", _opacity);
        v.Field("_intensity", _intensity);
        v.Field("_flicker", _flicker);
        v.Field("_smoke", _smoke);
        v.Field("_projectionSource", _projectionSource);
        v.Field("_projectionMode", _projectionMode);
    }

    void SetProjectionSource(Ref<Transform> source) { _projectionSource = source; }
    Ref<Transform> ProjectionSource() const { return _projectionSource; }
    void SetProjectionMode(FluidProjectionMode mode) { _projectionMode = mode; }
    FluidProjectionMode ProjectionMode() const { return _projectionMode; }

    glm::vec2 Size() const { return _size; }
    void SetVolume(glm::vec2 size, float depth) {
        _size = size;
        _depth = depth;
    }
    FluidSettings& Settings() { return _settings; }

    // Whether a world point lies inside the container's volume.
    bool Contains(const glm::vec3& world) const;
    // A world point in grid cell coordinates (cell centres at integers, y up).
    glm::vec2 WorldToCell(const glm::vec3& world) const;

    // Runs one step now with the emitters as they are (waits for a scheduled step first).
    void Step(float dt);
    // Schedules one step on the workers (what Update does after its bookkeeping).
    JobHandle ScheduleStep(float dt);
    // The simulation, after any step in flight has finished.
    const FluidGrid& Grid();
    // The emitter sources the last step was given.
    int SourceCount() const { return _sourceCount; }
    // Resting: no emitter feeds it and its smoke has faded, so Update runs no step.
    bool Asleep() const { return _asleep; }

    // The fire ramp: heat 0 is dark red, then orange, yellow and white at 1. Alpha is 1.
    static glm::vec4 FireColor(float heat);
    // The RGBA8 picture of the flame (row 0 at the top), refreshed from the simulation by Update.
    Gfx::TextureHandle FlameTexture() const { return _texture; }
    void RefreshTexture();

    // Renderer: the quad, scaled to the volume.
    Gfx::MeshHandle GetMesh() const override { return _quad; }
    glm::mat4 LocalToWorld() const override;
    bool IsRenderable() const override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Allocate();
    void CopyOrientation();
    void GatherSources(float dt);
    glm::vec3 ProjectOntoQuad(const glm::vec3& local) const;
    void ReleaseResources();
    void BuildRamp();

    int _gridWidth = 48;
    int _gridHeight = 64;
    glm::vec2 _size{0.6f, 0.8f};
    float _depth = 1.f;
    FluidSettings _settings;
    float _heatScale = 2.f;   // temperature shown as white
    float _opacity = 1.5f;    // alpha per unit of density
    float _intensity = 1.2f;  // brightness of the ramp
    // How much the emitters waver (0 = steady): their push swells, fades and swings a little, so a
    // jet of fire licks and flickers instead of standing still.
    float _flicker = 0.f;
    float _flickerClock = 0.f;
    // How much the cooled gas at the tail dims what is behind it (0 = pure glow): a little dark smoke
    // keeps a faint red tail from reading as a pink veil over bright ground.
    float _smoke = 0.f;
    Ref<Transform> _projectionSource;
    FluidProjectionMode _projectionMode = FluidProjectionMode::None;

    FluidGrid _grid;
    std::array<FluidSource, FluidGrid::MaxSources> _sources{};
    int _sourceCount = 0;
    std::vector<uint8_t> _pixels;
    // The fire ramp times the intensity as RGB bytes, by heat step; rebuilt when the intensity changes.
    static constexpr int RampSteps = 1024;
    std::array<uint8_t, size_t{RampSteps} * 3> _ramp{};
    float _rampIntensity = -1.f;
    float _shownDensity = 0.f;
    float _peakDensity = 0.f;  // densest cell of the picture last shown
    bool _asleep = false;      // no emitter and nothing left to see: no steps until one comes back
    // Below this alpha every pixel of the picture rounds to fully transparent.
    static constexpr float FadedAlpha = 0.5f / 255.f;
    Gfx::TextureHandle _texture;
    Gfx::MeshHandle _quad;
};

}  // namespace Engine
