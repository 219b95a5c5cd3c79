/*
 * Runs a fixed-size pool of particles on the CPU and turns the live ones into a billboard mesh.
 * Each frame Update hands the frame time to Simulate, which ages and moves particles, then walks
 * the cycle clock through EmitRange, where rate and bursts become calls to Emit. Live particles
 * fill the first _count slots of _particles, and simulation, emission and mesh building all rely
 * on that. A step only marks the mesh dirty; GetMesh rebuilds it on demand.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine {

void ParticleSystem::RegisterComponent() {
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

namespace {

// Keeps the emission loop in Simulate moving: with a cycle of zero length each step would be zero
// and a looping system would never use up its time.
constexpr float MinDuration = 0.01f;

// One cached material per blend mode, shared by the systems that use it and made again when its
// shader handle no longer resolves.
std::shared_ptr<Gfx::Material> SharedMaterial(bool additive) {
    static std::shared_ptr<Gfx::Material> materials[2];
    std::shared_ptr<Gfx::Material>& m = materials[additive ? 1 : 0];
    if (!m || !Gfx::Shader::Get(m->GetShader())) {
        m = std::make_shared<Gfx::Material>(EngineShaders::Load(ParticleSystem::ShaderPath),
                                            additive ? "ParticlesAdditive" : "ParticlesAlpha");
        m->SetFloat("_SrcBlend", static_cast<float>(Gfx::BlendFactor::SrcAlpha));
        m->SetFloat("_DstBlend", static_cast<float>(additive ? Gfx::BlendFactor::One
                                                             : Gfx::BlendFactor::OneMinusSrcAlpha));
        m->SetRenderQueue(Gfx::RenderQueue::Transparent);
    }
    return m;
}

// Keys must be in ascending Time. With keys (0, 1) and (1, 0), t = 0.25 gives 1 + (0 - 1) * 0.25 =
// 0.75. Two keys at the same time make a jump: the first holds at that time, the second just after
// it.
template <class Key, class T, class Get>
T Evaluate(const std::vector<Key>& keys, float t, T fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().Time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].Time) {
            const float span = keys[i].Time - keys[i - 1].Time;
            const float f = span > 0.f ? (t - keys[i - 1].Time) / span : 1.f;
            return get(keys[i - 1]) + (get(keys[i]) - get(keys[i - 1])) * f;
        }
    }
    return get(keys.back());
}

}  // namespace

ParticleSystem::ParticleSystem() {
    ShadowCasting = Gfx::ShadowCastingMode::Off;
    ReceiveShadows = false;
}

ParticleSystem::~ParticleSystem() {
    if (_mesh) Gfx::Mesh::Destroy(_mesh);
}

// The seed's low bit is set because NextRandom maps zero to zero, which would make every random
// value 0.
void ParticleSystem::Awake() {
    // Each live system draws its own random sequence, so copies of one effect do not move in lockstep.
    _random = Random::NextUInt() | 1u;
    Allocate();
    SetMaterial(SharedMaterial(_additive));
    if (_playOnAwake) PlaySelf();
}

// The handle is reset so that the destructor does not destroy the mesh a second time.
void ParticleSystem::OnDestroy() {
    if (_mesh) Gfx::Mesh::Destroy(_mesh);
    _mesh = {};
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

// Drops all live particles, and the mesh too, since its buffers were sized for the old capacity.
// The clamp leaves at least one slot, so an empty _particles means that storage was never made.
void ParticleSystem::Allocate() {
    const int capacity = std::clamp(_maxParticles, 1, MaxCapacity);
    _particles.assign(static_cast<size_t>(capacity), Particle{});
    _vertices.assign(static_cast<size_t>(capacity) * 4, BillboardVertex{});
    _count = 0;
    if (_mesh) Gfx::Mesh::Destroy(_mesh);
    _mesh = {};
    _meshDirty = true;
}

void ParticleSystem::SetMaxParticles(int count) {
    _maxParticles = count;
    Allocate();
}

// Without a material only the flag is stored, and Awake picks the material from it.
void ParticleSystem::SetAdditive(bool additive) {
    _additive = additive;
    if (GetMaterial()) SetMaterial(SharedMaterial(_additive));
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    // Calls PlaySelf rather than Play, so the hierarchy is not walked again from each child.
    for (ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>())
        ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    if (!withChildren) {
        StopSelf(clear);
        return;
    }
    for (ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        ps->StopSelf(clear);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        _count = 0;
        _meshDirty = true;
        return;
    }
    for (ParticleSystem* ps : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        ps->Clear(false);
}

// Particles left from an earlier run stay alive; only the clock and the fractional emission start
// over.
void ParticleSystem::PlaySelf() {
    if (_emitting) return;
    if (_particles.empty()) Allocate();
    _emitting = true;
    _time = 0.f;
    _rateAccumulator = 0.f;
}

void ParticleSystem::StopSelf(bool clear) {
    _emitting = false;
    if (clear) {
        _count = 0;
        _meshDirty = true;
    }
}

void ParticleSystem::Simulate(float dt) {
    // The negated comparison also rejects NaN. An infinite step would never be used up by the
    // emission loop of a looping system.
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    if (_particles.empty()) Allocate();

    // Velocities are kept in simulation space, so for Local particles world down is first turned
    // into the object's axes.
    const glm::vec3 down = _simulationSpace == ParticleSpace::World
                               ? glm::vec3(0.f, -1.f, 0.f)
                               : GetTransform().InverseTransformDirection(glm::vec3(0.f, -1.f, 0.f));
    const glm::vec3 gravity = down * (Gravity * _gravityModifier * dt);
    for (int i = 0; i < _count;) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.Age += dt;
        if (p.Age >= p.Lifetime) {
            // The last live particle fills the gap, and i stays put so that the moved one is aged
            // too. With _count 5 and slot 1 dying, slot 4 moves to slot 1 and _count becomes 4.
            // Order is not kept.
            p = _particles[static_cast<size_t>(--_count)];
            continue;
        }
        p.Velocity += gravity;
        p.Position += p.Velocity * dt;
        ++i;
    }

    // Emission comes after movement, so new particles start at age 0 and first move in the next
    // step. A step is split at the cycle's end: with a duration of 5, _time 4.9 and dt 0.3, a
    // looping system emits for 4.9 to 5, then for 0 to 0.2.
    const float duration = std::max(_duration, MinDuration);
    float remaining = dt;
    while (_emitting && remaining > 0.f) {
        const float step = std::min(remaining, duration - _time);
        EmitRange(_time, _time + step);
        _time += step;
        remaining -= step;
        if (_time >= duration) {
            if (_looping) {
                _time = 0.f;
            } else {
                _time = duration;
                _emitting = false;
            }
        }
    }
    _meshDirty = true;
}

// The range includes from but not to, so a burst on the border of two steps fires once. Fractions
// carry over: 10 per second over 0.16 s gives 1.6, which emits 1 and keeps 0.6.
void ParticleSystem::EmitRange(float from, float to) {
    _rateAccumulator += std::max(_rateOverTime, 0.f) * (to - from);
    // The small allowance keeps float sums such as 60 * (20 / 60) from landing just under a whole particle.
    const float whole = std::floor(_rateAccumulator + 1e-4f);
    if (whole >= 1.f) {
        // The allowance can make whole slightly larger than the accumulator, hence the floor at
        // zero.
        _rateAccumulator = std::max(0.f, _rateAccumulator - whole);
        // Capped before the cast, because converting a float beyond the range of int is undefined.
        Emit(static_cast<int>(std::min(whole, static_cast<float>(MaxCapacity))));
    }
    for (const ParticleBurst& b : _bursts) {
        const int cycles = std::max(b.Cycles, 1);
        for (int c = 0; c < cycles; ++c) {
            const float t = b.Time + static_cast<float>(c) * std::max(b.Interval, 0.f);
            if (t >= from && t < to) Emit(b.Count);
        }
    }
}

// Stops when the pool is full; the surplus is dropped, not postponed.
void ParticleSystem::Emit(int count) {
    const bool world = _simulationSpace == ParticleSpace::World;
    const Transform& transform = GetTransform();
    for (int k = 0; k < count && _count < Capacity(); ++k) {
        glm::vec3 position{0.f}, direction{0.f, 0.f, 1.f};
        switch (_shape) {
            case ParticleShape::Sphere: {
                const float z = RandomValue() * 2.f - 1.f;
                const float phi = RandomValue() * glm::two_pi<float>();
                const float r = std::sqrt(std::max(0.f, 1.f - z * z));
                direction = {r * std::cos(phi), r * std::sin(phi), z};
                // The cube root spreads particles evenly through the volume: a random value of
                // 0.125 lands at half the radius, which encloses an eighth of the ball.
                position = direction * (_radius * std::cbrt(RandomValue()));
                break;
            }
            case ParticleShape::Cone: {
                const float phi = RandomValue() * glm::two_pi<float>();
                // The square root does the same for the disc's area: 0.25 gives half the radius.
                const float u = std::sqrt(RandomValue());
                position = {_radius * u * std::cos(phi), _radius * u * std::sin(phi), 0.f};
                // Particles from the rim leave at the full angle, from the centre straight ahead.
                const float spread = glm::radians(std::clamp(_angle, 0.f, 90.f)) * u;
                direction = {std::sin(spread) * std::cos(phi), std::sin(spread) * std::sin(phi),
                             std::cos(spread)};
                break;
            }
            case ParticleShape::Circle: {
                const float phi = RandomValue() * glm::two_pi<float>();
                direction = {std::cos(phi), 0.f, std::sin(phi)};
                position = direction * _radius;
                break;
            }
        }
        // The slot may still hold a dead particle, so every field is written below.
        Particle& p = _particles[static_cast<size_t>(_count++)];
        const float speed = RandomIn(_startSpeed);
        if (world) {
            p.Position = transform.TransformPoint(position);
            p.Velocity = transform.TransformDirection(direction) * speed;
        } else {
            p.Position = position;
            p.Velocity = direction * speed;
        }
        // One random value serves all four channels, so the colour lies on the line between the
        // two.
        p.StartColor = _startColorA + (_startColorB - _startColorA) * RandomValue();
        p.StartSize = RandomIn(_startSize);
        // The lower limit keeps Age / Lifetime defined in the curve lookups.
        p.Lifetime = std::max(RandomIn(_startLifetime), 1e-3f);
        p.Age = 0.f;
    }
}

uint32_t ParticleSystem::NextRandom() {
    uint32_t x = _random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return _random = x;
}

float ParticleSystem::RandomValue() {
    // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
    // below 1.
    return static_cast<float>(NextRandom() >> 8) * (1.f / 16777216.f);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    const float t = p.Age / p.Lifetime;
    return p.StartSize * Evaluate(_sizeOverLifetime, t, 1.f, [](const ParticleKey& k) { return k.Value; });
}

glm::vec4 ParticleSystem::CurrentColor(const Particle& p) const {
    const float t = p.Age / p.Lifetime;
    return p.StartColor *
           Evaluate(_colorOverLifetime, t, glm::vec4(1.f), [](const ParticleColorKey& k) { return k.Color; });
}

void ParticleSystem::BuildMesh() const {
    _meshDirty = false;
    const int capacity = static_cast<int>(_particles.size());
    Gfx::Mesh* mesh = Gfx::Mesh::Get(_mesh);
    if (!mesh) {
        // Layout and indices are made once for the full capacity; a frame only rewrites the vertices
        // of the live particles and the sub-mesh's index count.
        _mesh = Gfx::Mesh::Create("Particles");
        mesh = Gfx::Mesh::Get(_mesh);
        mesh->MarkDynamic();
        static const Gfx::VertexAttributeDescriptor layout[] = {
            {Gfx::VertexAttribute::Position, Gfx::VertexAttributeFormat::Float32, 3, 0},
            {Gfx::VertexAttribute::Color, Gfx::VertexAttributeFormat::Float32, 4, 0},
            {Gfx::VertexAttribute::TexCoord0, Gfx::VertexAttributeFormat::Float32, 4, 0},
        };
        mesh->SetVertexBufferParams(capacity * 4, layout);
        std::vector<uint16_t> indices(static_cast<size_t>(capacity) * 6);
        for (int i = 0; i < capacity; ++i) {
            // At MaxCapacity the last base is 16383 * 4 = 65532, so the highest index, 65535,
            // still fits 16 bits.
            const auto base = static_cast<uint16_t>(i * 4);
            uint16_t* q = &indices[static_cast<size_t>(i) * 6];
            q[0] = base;
            q[1] = static_cast<uint16_t>(base + 1);
            q[2] = static_cast<uint16_t>(base + 2);
            q[3] = base;
            q[4] = static_cast<uint16_t>(base + 2);
            q[5] = static_cast<uint16_t>(base + 3);
        }
        mesh->SetIndexBufferParams(capacity * 6);
        mesh->SetIndexBufferData(indices, 0, 0, capacity * 6, Gfx::MeshUpdateFlags::NoChecks);
        mesh->SetSubMeshCount(1);
    }
    static const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    glm::vec3 lo{0.f}, hi{0.f};
    float maxSize = 0.f;
    // All four vertices carry the particle's centre; corner offset and size travel in TexCoord0,
    // so the mesh does not depend on the camera.
    for (int i = 0; i < _count; ++i) {
        const Particle& p = _particles[static_cast<size_t>(i)];
        const float size = CurrentSize(p);
        const glm::vec4 color = CurrentColor(p);
        for (int c = 0; c < 4; ++c)
            _vertices[static_cast<size_t>(i) * 4 + c] = {
                p.Position, color, {corners[c].x, corners[c].y, size, 0.f}};
        // The first particle starts the box; otherwise it would always include the origin.
        lo = i == 0 ? p.Position : glm::min(lo, p.Position);
        hi = i == 0 ? p.Position : glm::max(hi, p.Position);
        maxSize = std::max(maxSize, std::abs(size));
    }
    if (_count > 0) mesh->SetVertexBufferData(_vertices, 0, 0, _count * 4, 0, Gfx::MeshUpdateFlags::NoChecks);
    const Gfx::Bounds bounds =
        Gfx::Bounds::FromMinMax(lo - glm::vec3(maxSize * 0.5f), hi + glm::vec3(maxSize * 0.5f));
    Gfx::SubMeshDescriptor sub;
    // With no live particles the old vertices stay in the buffer, but an index count of 0 draws
    // none of them.
    sub.IndexCount = _count * 6;
    sub.SubBounds = bounds;
    mesh->SetSubMesh(0, sub, Gfx::MeshUpdateFlags::NoChecks);
    mesh->SetBounds(bounds);
}

Gfx::MeshHandle ParticleSystem::GetMesh() const {
    if (_meshDirty || !Gfx::Mesh::Get(_mesh)) BuildMesh();
    return _mesh;
}

glm::mat4 ParticleSystem::LocalToWorld() const {
    // World particles were transformed at birth, so the object's matrix must not be applied again.
    return _simulationSpace == ParticleSpace::World ? glm::mat4(1.f) : GetTransform().LocalToWorldMatrix();
}

bool ParticleSystem::IsRenderable() const {
    // Renderer's flag is named in full because plain Enabled means Component's here.
    return Gfx::Renderer::Enabled && _count > 0 && IsActiveAndEnabled() && GetMaterial() != nullptr;
}

}  // namespace Engine
