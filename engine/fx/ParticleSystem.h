// ParticleSystem: CPU particles as a scene component, drawn as camera-facing billboards in one dynamic
// mesh per system (the system is its own renderer, drawn by the pipeline's world pass).
//
// What it does: emits over time (`_rateOverTime` per second) and in bursts (at set times of each cycle
// of `_duration` seconds, looping or once) from a sphere, a cone or a circle; each particle gets a start
// lifetime, speed, size and colour picked in authored ranges, falls with `_gravityModifier` times 9.81,
// and scales its size and colour by curves over its life. Storage for `_maxParticles` is made once when
// the component wakes; emission beyond it is dropped.
// What it does not: collisions, sub-emitters, noise, per-particle sorting (use soft or additive looks).
// Usage:
//   ps.Play();                 // this system and every particle system below it (withChildren)
//   ps.Stop();                 // stop emitting; live particles finish their lives
//   ps.Stop(true, true);       // ... and clear them
// Play on a system that is emitting does nothing; on a stopped one it starts a new cycle.
// Shapes, in the system's local space: Sphere (from inside a ball of `_radius`, moving outward), Cone
// (from a disc of `_radius` in the XY plane, moving along +z within `_angle` degrees of it), Circle
// (from a ring of `_radius` in the XZ plane, moving outward along the ground).
// Simulation space: Local particles move with the object; World particles stay where they were born.
// The system steps in Update with the game's frame time; Simulate(dt) steps it by hand (tests, tools).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

enum class ParticleShape : uint8_t { Sphere, Cone, Circle };
enum class ParticleSpace : uint8_t { Local, World };

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::pair<const char*, ParticleShape> Values[] = {
        {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}, {"Circle", ParticleShape::Circle}};
};
template <>
struct EnumNames<ParticleSpace> {
    static constexpr std::pair<const char*, ParticleSpace> Values[] = {{"Local", ParticleSpace::Local},
                                                                       {"World", ParticleSpace::World}};
};

// `Count` particles at `Time` seconds into each cycle, repeated `Cycles` times `Interval` apart.
struct ParticleBurst {
    float Time = 0.f;
    int Count = 10;
    int Cycles = 1;
    float Interval = 0.1f;

    template <class V>
    void Reflect(V& v) {
        v.Field("Time", Time);
        v.Field("Count", Count);
        v.Field("Cycles", Cycles);
        v.Field("Interval", Interval);
    }
};

// A key of a curve over a particle's life: Time 0 at birth, 1 at death. Between keys values are
// interpolated linearly; before the first and after the last they hold.
struct ParticleKey {
    float Time = 0.f;
    float Value = 1.f;
    template <class V>
    void Reflect(V& v) {
        v.Field("Time", Time);
        v.Field("Value", Value);
    }
};
struct ParticleColorKey {
    float Time = 0.f;
    glm::vec4 Color{1.f};
    template <class V>
    void Reflect(V& v) {
        v.Field("Time", Time);
        v.Field("Color", Color);
    }
};

class ParticleSystem : public Component, public Gfx::Renderer {
public:
    using Component::Enabled;
    static constexpr int MaxCapacity = 65536 / 4;  // 16-bit indices, four vertices per billboard
    static constexpr float Gravity = 9.81f;
    static constexpr const char* ShaderPath = "engine/Particle.shader";

    // Makes the type known to prefab files under the name "ParticleSystem".
    static void RegisterComponent();

    struct Particle {
        glm::vec3 Position{0.f};
        glm::vec3 Velocity{0.f};
        glm::vec4 StartColor{1.f};
        float StartSize = 1.f;
        float Age = 0.f;
        float Lifetime = 1.f;
    };

    ParticleSystem();
    ~ParticleSystem() override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_duration", _duration);
        v.Field("_looping", _looping);
        v.Field("_playOnAwake", _playOnAwake);
        v.Field("_maxParticles", _maxParticles);
        v.Field("_simulationSpace", _simulationSpace);
        v.Field("_startLifetime", _startLifetime);
        v.Field("_startSpeed", _startSpeed);
        v.Field("_startSize", _startSize);
        v.Field("_startColorA", _startColorA);
        v.Field("_startColorB", _startColorB);
        v.Field("_gravityModifier", _gravityModifier);
        v.Field("_rateOverTime", _rateOverTime);
        v.Field("_bursts", _bursts);
        v.Field("_shape", _shape);
        v.Field("_radius", _radius);
        v.Field("_angle", _angle);
        v.Field("_sizeOverLifetime", _sizeOverLifetime);
        v.Field("_colorOverLifetime", _colorOverLifetime);
        v.Field("_additive", _additive);
    }

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emitting: between Play and Stop (or the end of a one-shot cycle).
    bool IsEmitting() const { return _emitting; }
    // Emitting or with particles still alive.
    bool IsAlive() const { return _emitting || _count > 0; }
    int ParticleCount() const { return _count; }
    int Capacity() const { return static_cast<int>(_particles.size()); }
    // Seconds into the current cycle.
    float CycleTime() const { return _time; }
    const Particle& GetParticle(int i) const { return _particles[static_cast<size_t>(i)]; }

    // Steps this system (not its children) by dt seconds: ages and moves particles, then emits.
    void Simulate(float dt);

    // Authoring from code (prefabs set the same fields by name).
    float Duration() const { return _duration; }
    void SetDuration(float seconds) { _duration = seconds; }
    void SetLooping(bool looping) { _looping = looping; }
    void SetRateOverTime(float perSecond) { _rateOverTime = perSecond; }
    void SetBursts(std::vector<ParticleBurst> bursts) { _bursts = std::move(bursts); }
    void SetStartLifetime(float min, float max) { _startLifetime = {min, max}; }
    void SetStartSpeed(float min, float max) { _startSpeed = {min, max}; }
    void SetStartSize(float min, float max) { _startSize = {min, max}; }
    void SetStartColor(const glm::vec4& a, const glm::vec4& b) {
        _startColorA = a;
        _startColorB = b;
    }
    void SetGravityModifier(float g) { _gravityModifier = g; }
    void SetShape(ParticleShape shape, float radius, float angleDegrees = 25.f) {
        _shape = shape;
        _radius = radius;
        _angle = angleDegrees;
    }
    void SetSimulationSpace(ParticleSpace space) { _simulationSpace = space; }
    void SetSizeOverLifetime(std::vector<ParticleKey> keys) { _sizeOverLifetime = std::move(keys); }
    void SetColorOverLifetime(std::vector<ParticleColorKey> keys) { _colorOverLifetime = std::move(keys); }
    void SetAdditive(bool additive);
    // Re-makes the particle storage for a new capacity (clears the particles). Not for every frame.
    void SetMaxParticles(int count);

    // The size and colour a particle has now, after its curves.
    float CurrentSize(const Particle& p) const;
    glm::vec4 CurrentColor(const Particle& p) const;

    // Renderer: the billboards of the live particles, rebuilt when first asked for after a step.
    Gfx::MeshHandle GetMesh() const override;
    glm::mat4 LocalToWorld() const override;
    bool IsRenderable() const override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void PlaySelf();
    void StopSelf(bool clear);
    void Allocate();
    void EmitRange(float from, float to);
    void Emit(int count);
    uint32_t NextRandom();
    float RandomValue();  // [0, 1)
    float RandomIn(glm::vec2 range) { return range.x + (range.y - range.x) * RandomValue(); }
    void BuildMesh() const;

    float _duration = 5.f;
    bool _looping = true;
    bool _playOnAwake = false;
    int _maxParticles = 256;
    ParticleSpace _simulationSpace = ParticleSpace::Local;
    glm::vec2 _startLifetime{1.f, 1.f};
    glm::vec2 _startSpeed{2.f, 2.f};
    glm::vec2 _startSize{0.3f, 0.3f};
    glm::vec4 _startColorA{1.f};
    glm::vec4 _startColorB{1.f};
    float _gravityModifier = 0.f;
    float _rateOverTime = 10.f;
    std::vector<ParticleBurst> _bursts;
    ParticleShape _shape = ParticleShape::Sphere;
    float _radius = 0.5f;
    float _angle = 25.f;
    std::vector<ParticleKey> _sizeOverLifetime;
    std::vector<ParticleColorKey> _colorOverLifetime;
    bool _additive = false;

    std::vector<Particle> _particles;  // capacity, live ones first
    int _count = 0;
    bool _emitting = false;
    float _time = 0.f;
    float _rateAccumulator = 0.f;
    uint32_t _random = 0x9E3779B9u;

    struct BillboardVertex {
        glm::vec3 Center;
        glm::vec4 Color;
        glm::vec4 Corner;  // corner offset (x, y in -0.5..0.5), size, unused
    };
    mutable std::vector<BillboardVertex> _vertices;
    mutable Gfx::MeshHandle _mesh;
    mutable bool _meshDirty = true;
};

}  // namespace Engine
