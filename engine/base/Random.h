// The shared random source of the game (xorshift128, seedable) and fresh unique ids whose hash
// seeds a level. Not the field generator's own seeded generator: that one lives with the field
// generation and must stay bit-exact.
//
// Usage: Engine::Random::Range(0, 4) -> 0..3; Engine::Random::Value() -> [0, 1];
//        Engine::Random::InitState(seed) makes a run reproducible (the host does this for --seed).
// Main thread only.
#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Engine {

class Random {
public:
    static void InitState(uint32_t seed);

    // Integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max] inclusive.
    static float Range(float min, float max);
    // Float in [0, 1] inclusive.
    static float Value();
    // Uniform point inside the unit disc.
    static glm::vec2 InsideUnitCircle();
    // Uniform point on the unit sphere.
    static glm::vec3 OnUnitSphere();
    // Uniformly distributed rotation.
    static glm::quat Rotation();

    static uint32_t NextUInt();

private:
    static inline uint32_t s_x = 123456789u, s_y = 362436069u, s_z = 521288629u, s_w = 88675123u;
};

// A fresh 128-bit random identifier, drawn from a generator of its own (seeded with the host's
// seed, so a seeded run is reproducible) and reduced to a 32-bit hash.
struct Guid {
    uint32_t Parts[4];
    int32_t GetHashCode() const;
};

Guid NewGuid();
int32_t NewGuidHash();
void SeedGuids(uint64_t seed);

}  // namespace Engine
