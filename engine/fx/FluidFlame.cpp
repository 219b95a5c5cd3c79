/*
 * Simulates a flame on a grid and shows it as a textured quad. Update finishes the step scheduled
 * a frame earlier, uploads its result, gathers the emitters inside the volume and schedules the
 * next step, so the picture trails the simulation by one frame. When no emitter feeds it and
 * nothing visible is left, the grid is cleared and sleeps. A scheduled step may still be working
 * on the grid, so Complete has to come before its fields are read or its storage is released.
 */
#include "engine/fx/FluidFlame.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/fx/FluidEmitter.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

void FluidFlame::RegisterComponent() {
    ComponentRegistry::Register<FluidFlame>("FluidFlame");
}

namespace {

std::shared_ptr<Gfx::Material> SharedMaterial() {
    static std::shared_ptr<Gfx::Material> material;
    // One material serves all flames and is remade when its shader no longer exists. What differs
    // per flame, the texture and the smoke amount, goes through the property block instead.
    if (!material || !Gfx::Shader::Get(material->GetShader())) {
        material = std::make_shared<Gfx::Material>(EngineShaders::Load(FluidFlame::ShaderPath), "Flame");
        material->SetRenderQueue(Gfx::RenderQueue::Transparent);
    }
    return material;
}

// Below this much smoke in the whole grid the flame is not drawn at all.
constexpr float VisibleDensity = 1e-3f;

}  // namespace

FluidFlame::FluidFlame() {
    ShadowCasting = Gfx::ShadowCastingMode::Off;
    ReceiveShadows = false;
}

FluidFlame::~FluidFlame() {
    ReleaseResources();
}

// Runs from both OnDestroy and the destructor, so the handles are cleared to make a second call
// harmless. Complete comes first so that no job outlives the resources.
void FluidFlame::ReleaseResources() {
    _grid.Complete();
    if (_quad) Gfx::Mesh::Destroy(_quad);
    if (_texture) Gfx::Texture::Destroy(_texture);
    _quad = {};
    _texture = {};
}

void FluidFlame::Awake() {
    Allocate();
    SetMaterial(SharedMaterial());
}

void FluidFlame::Allocate() {
    _grid.Resize(_gridWidth, _gridHeight);
    // Read back from the grid rather than the fields, so the pixels and texture match the size it
    // really has.
    const int w = _grid.Width(), h = _grid.Height();
    _pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    // Allocate can run again, so the old texture goes first; the quad does not depend on the grid
    // size and is kept.
    if (_texture) Gfx::Texture::Destroy(_texture);
    Gfx::TextureDesc desc;
    desc.Width = w;
    desc.Height = h;
    desc.Sampler = {Gfx::FilterMode::Bilinear, Gfx::WrapMode::Clamp};
    desc.Name = "Flame";
    _texture = Gfx::Texture::Create(desc);
    Gfx::Texture::Get(_texture)->SetPixels(_pixels);
    Gfx::MaterialPropertyBlock block;
    block.SetTexture("_MainTex", _texture);
    block.SetFloat("_Smoke", std::clamp(_smoke, 0.f, 1.f));
    SetPropertyBlock(block);

    if (!Gfx::Mesh::Get(_quad)) {
        _quad = Gfx::Mesh::Create("FlameQuad");
        // A unit square: LocalToWorld stretches it to `_size`, so a new size needs no new mesh.
        const glm::vec3 positions[] = {
            {-0.5f, -0.5f, 0.f}, {-0.5f, 0.5f, 0.f}, {0.5f, 0.5f, 0.f}, {0.5f, -0.5f, 0.f}};
        const glm::vec2 uvs[] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Gfx::Mesh& mesh = *Gfx::Mesh::Get(_quad);
        mesh.SetVertices(positions, {}, {}, uvs);
        const Gfx::SubMeshDescriptor sub{.IndexStart = 0, .IndexCount = 6};
        mesh.SetIndices(indices, {&sub, 1});
        // A little depth so culling never sees a flat box as empty.
        mesh.SetBounds({{0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.05f}});
    }
}

void FluidFlame::OnDisable() {
    // No step is left running while the component is disabled.
    _grid.Complete();
}

void FluidFlame::OnDestroy() {
    ReleaseResources();
}

void FluidFlame::Update() {
    _grid.Complete();
    // A sleeping grid does not change, so its texture needs no upload.
    if (!_asleep) RefreshTexture();
    // Must precede GatherSources, which uses this transform to decide which emitters are inside
    // and where they land.
    CopyOrientation();
    const float dt = Time::DeltaTime();
    if (_grid.Width() == 0) Allocate();
    GatherSources(dt);
    // Nothing feeds the flame and no pixel of it shows any more: the grid rests (cleared, so it
    // wakes from still air) until an emitter comes back.
    if (_sourceCount == 0 && (_asleep || _peakDensity * _opacity < FadedAlpha)) {
        if (!_asleep) {
            _grid.Clear();
            _asleep = true;
            _peakDensity = 0.f;
            // Makes IsRenderable false, so the last uploaded picture is no longer drawn.
            _shownDensity = 0.f;
        }
        return;
    }
    _asleep = false;
    _grid.ScheduleStep(dt, {_sources.data(), static_cast<size_t>(_sourceCount)}, _settings);
}

void FluidFlame::CopyOrientation() {
    if (_projectionMode != FluidProjectionMode::CopySourceOrientation) return;
    if (Transform* source = _projectionSource.Get()) GetTransform().SetRotation(source->Rotation());
}

// Tests in local space, edges included: a `_size.x` of 2 accepts x from -1 to 1.
bool FluidFlame::Contains(const glm::vec3& world) const {
    const glm::vec3 local = GetTransform().InverseTransformPoint(world);
    return std::abs(local.x) <= _size.x * 0.5f && std::abs(local.y) <= _size.y * 0.5f &&
           std::abs(local.z) <= _depth * 0.5f;
}

// Whole numbers are cell centres, hence the - 0.5. With size 2 and 64 cells, local x = 0 gives
// 31.5 and the left edge gives -0.5. The result is not clamped.
glm::vec2 FluidFlame::WorldToCell(const glm::vec3& world) const {
    const glm::vec3 local = GetTransform().InverseTransformPoint(world);
    return {(local.x / _size.x + 0.5f) * static_cast<float>(_grid.Width()) - 0.5f,
            (local.y / _size.y + 0.5f) * static_cast<float>(_grid.Height()) - 0.5f};
}

glm::vec3 FluidFlame::ProjectOntoQuad(const glm::vec3& local) const {
    if (_projectionMode != FluidProjectionMode::CopySourceOrientation) return local;
    const Transform* source = _projectionSource.Get();
    if (source == nullptr) return local;
    // The quad faces the source, so the source sits on the quad's -z axis; a point nearer or farther
    // than the quad slides along its line of sight onto z = 0. A source on or behind the plane (never
    // the case for a camera looking at the flame) keeps the plain projection.
    const glm::vec3 eye = GetTransform().InverseTransformPoint(source->Position());
    const float reach = local.z - eye.z;
    if (eye.z >= 0.f || reach <= 1e-4f) return local;
    // Scales the line of sight so that z becomes 0. With the eye at (0, 0, -4) and a point at x =
    // 1, z = 1, reach is 5 and the factor 0.8, so the point lands at x = 0.8.
    return eye + (local - eye) * (-eye.z / reach);
}

void FluidFlame::GatherSources(float dt) {
    _sourceCount = 0;
    if (_grid.Width() == 0) return;
    const Transform& self = GetTransform();
    // Turns emitter lengths into cells: size 2 over 64 cells gives 0.03125, so a radius of 0.0625
    // becomes 2 cells.
    const float cellSize = _size.x / static_cast<float>(_grid.Width());
    // Wrapping keeps the sine arguments small enough for float precision. The flicker rates are
    // multiples of 0.1 per second, so 1000 s holds whole cycles (7.3 gives 7300) and the wrap
    // causes no jump. A NaN let in here would stay in the clock.
    if (std::isfinite(dt) && dt > 0.f) _flickerClock = std::fmod(_flickerClock + dt, 1000.f);
    for (const FluidEmitter* e : FluidEmitter::Active()) {
        // The source array is full; emitters further down the list are ignored this frame.
        if (_sourceCount == FluidGrid::MaxSources) break;
        if (!e->IsActiveAndEnabled()) continue;
        const Transform& t = e->GetTransform();
        const glm::vec3 position = t.Position();
        if (!Contains(position)) continue;
        const int index = _sourceCount++;
        FluidSource& s = _sources[static_cast<size_t>(index)];
        const glm::vec3 local = ProjectOntoQuad(self.InverseTransformPoint(position));
        s.Cell = {(local.x / _size.x + 0.5f) * static_cast<float>(_grid.Width()) - 0.5f,
                  (local.y / _size.y + 0.5f) * static_cast<float>(_grid.Height()) - 0.5f};
        s.Radius = e->Radius() / cellSize;
        s.Density = e->DensityRate();
        s.Temperature = e->TemperatureRate();
        const glm::vec3 push = self.InverseTransformDirection(t.Up());
        // Only the part of the push lying in the quad's plane counts; an emitter aimed straight
        // along local z adds no force.
        glm::vec2 force = glm::vec2(push.x, push.y) * (e->Force() / cellSize);
        if (_flicker > 0.f) {
            // A few incommensurate sines per emitter: smooth, never repeating soon, and the same
            // on every run for the same frame times.
            const float time = _flickerClock * 6.2831853f, phase = static_cast<float>(index) * 1.7f;
            // The weights sum to 1, so swell stays within -1 and 1. The phase offset keeps several
            // emitters from flickering in unison.
            const float swell =
                0.6f * std::sin(time * 7.3f + phase) + 0.4f * std::sin(time * 13.1f + 2.f * phase);
            const float swing = _flicker * 0.22f * std::sin(time * 5.1f + 3.f * phase);
            // At flicker 0.5 the gain runs from 0.5 to 1.5. The floor of 0 keeps a flicker above 1
            // from reversing the push.
            const float gain = std::max(1.f + _flicker * swell, 0.f);
            const float c = std::cos(swing), sn = std::sin(swing);
            force = glm::vec2(c * force.x - sn * force.y, sn * force.x + c * force.y) * gain;
            s.Temperature *= std::max(1.f + 0.5f * _flicker * swell, 0.f);
        }
        s.Force = force;
    }
}

// Advances the grid without the sleep test or texture upload of Update, so the picture does not
// change by this call alone.
void FluidFlame::Step(float dt) {
    if (_grid.Width() == 0) Allocate();
    GatherSources(dt);
    _grid.Step(dt, {_sources.data(), static_cast<size_t>(_sourceCount)}, _settings);
}

JobHandle FluidFlame::ScheduleStep(float dt) {
    if (_grid.Width() == 0) Allocate();
    GatherSources(dt);
    return _grid.ScheduleStep(dt, {_sources.data(), static_cast<size_t>(_sourceCount)}, _settings);
}

// Waits for a scheduled step, so the caller sees finished values; read them before scheduling
// another.
const FluidGrid& FluidFlame::Grid() {
    _grid.Complete();
    return _grid;
}

glm::vec4 FluidFlame::FireColor(float heat) {
    struct Key {
        float At;
        glm::vec3 Color;
    };
    // Keys must ascend from 0, because each segment interpolates from the key before it.
    static constexpr Key ramp[] = {
        {0.00f, {0.25f, 0.02f, 0.00f}},  // dark red
        {0.35f, {0.85f, 0.18f, 0.02f}},  // red-orange
        {0.60f, {1.00f, 0.55f, 0.08f}},  // orange
        {0.80f, {1.00f, 0.88f, 0.30f}},  // yellow
        {1.00f, {1.00f, 1.00f, 0.95f}},  // white
    };
    const float h = std::isfinite(heat) ? std::clamp(heat, 0.f, 1.f) : 0.f;
    for (size_t i = 1; i < std::size(ramp); ++i)
        if (h <= ramp[i].At) {
            // Heat 0.7 lies halfway between the keys 0.6 and 0.8, so f is 0.5 and the colour (1,
            // 0.715, 0.19).
            const float f = (h - ramp[i - 1].At) / (ramp[i].At - ramp[i - 1].At);
            return glm::vec4(ramp[i - 1].Color + (ramp[i].Color - ramp[i - 1].Color) * f, 1.f);
        }
    return glm::vec4(ramp[std::size(ramp) - 1].Color, 1.f);
}

namespace {

// A colour or alpha in [0, 1] as a byte; NaN reads as 0.
uint8_t ToByte(float v) {
    // Written as a comparison because NaN fails it and becomes 0; std::clamp would let NaN through
    // to the cast.
    v = v > 0.f ? v : 0.f;
    v = v < 1.f ? v : 1.f;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so + 0.5 rounds
    return static_cast<uint8_t>(v * 255.f + 0.5f);
}

}  // namespace

// Tabulates the colours so that a pixel costs one lookup. Intensity is baked in, with channels
// above 1 saturating at 255, so the table has to be rebuilt when `_intensity` changes.
void FluidFlame::BuildRamp() {
    for (int k = 0; k < RampSteps; ++k) {
        const glm::vec4 color = FireColor(static_cast<float>(k) / (RampSteps - 1)) * _intensity;
        for (int channel = 0; channel < 3; ++channel)
            _ramp[static_cast<size_t>(k) * 3 + channel] = ToByte(color[channel]);
    }
    _rampIntensity = _intensity;
}

void FluidFlame::RefreshTexture() {
    Gfx::Texture* texture = Gfx::Texture::Get(_texture);
    if (!texture) return;
    if (_rampIntensity != _intensity) BuildRamp();
    const int w = _grid.Width(), h = _grid.Height();
    const FluidFieldView density = _grid.DensityField();
    const FluidFieldView temperature = _grid.TemperatureField();
    // Heat to a ramp step: the ramp's 1024 steps are finer than a byte of any channel needs.
    const float heatScale = (_heatScale > 0.f ? 1.f / _heatScale : 1.f) * (RampSteps - 1);
    constexpr float LastStep = RampSteps - 1;
    float peak = 0.f;
    double total = 0.0;
    for (int j = 0; j < h; ++j) {
        // Image rows run top down; grid rows bottom up.
        uint8_t* row = &_pixels[static_cast<size_t>(h - 1 - j) * w * 4];
        const float* d = density.Row(j);
        const float* t = temperature.Row(j);
        for (int i = 0; i < w; ++i) {
            float step = t[i] * heatScale;  // NaN lands on the first step
            step = step > 0.f ? step : 0.f;
            // Both bounds must hold before the cast below, which indexes the ramp; infinite heat
            // ends on the last step.
            step = step < LastStep ? step : LastStep;
            // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so + 0.5 rounds
            const uint8_t* color = &_ramp[static_cast<size_t>(step + 0.5f) * 3];
            row[i * 4 + 0] = color[0];
            row[i * 4 + 1] = color[1];
            row[i * 4 + 2] = color[2];
            row[i * 4 + 3] = ToByte(d[i] * _opacity);
            peak = std::max(peak, d[i]);
            total += d[i];
        }
    }
    // The peak decides when Update may let the grid sleep, the total whether IsRenderable draws
    // the quad.
    _peakDensity = peak;
    _shownDensity = static_cast<float>(total);
    texture->SetPixels(_pixels);
    texture->Apply();
}

glm::mat4 FluidFlame::LocalToWorld() const {
    // The scale is on the right, so it applies in local space before the object's rotation.
    return glm::scale(GetTransform().LocalToWorldMatrix(), glm::vec3(_size.x, _size.y, 1.f));
}

bool FluidFlame::IsRenderable() const {
    return Gfx::Renderer::Enabled && _shownDensity > VisibleDensity && IsActiveAndEnabled() &&
           Gfx::Mesh::Get(_quad) != nullptr && GetMaterial() != nullptr;
}

}  // namespace Engine
