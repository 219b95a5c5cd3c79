/*
 * Keeps two separate generators: the xorshift state behind Random, and a 64-bit Mersenne Twister
 * for ids. Drawing ids therefore does not shift the Random sequence, and each has to be seeded on
 * its own. The shaped draws are all built on NextUInt, so their order affects later results.
 */
#include "engine/base/Random.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Engine {

void Random::InitState(uint32_t seed) {
    // Same seeding scheme as the classic xorshift128 initialisation by a 32-bit LCG.
    s_x = seed;
    s_y = s_x * 1812433253u + 1u;
    s_z = s_y * 1812433253u + 1u;
    s_w = s_z * 1812433253u + 1u;
    // Xorshift cannot leave an all-zero state, so one word must be nonzero.
    if ((s_x | s_y | s_z | s_w) == 0) s_w = 1;
}

uint32_t Random::NextUInt() {
    uint32_t t = s_x ^ (s_x << 11);
    s_x = s_y;
    s_y = s_z;
    s_z = s_w;
    s_w = s_w ^ (s_w >> 19) ^ t ^ (t >> 8);
    return s_w;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits because max - min can overflow int: INT_MIN to INT_MAX spans 4294967295.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(NextUInt() % span));
}

float Random::Value() {
    // A float holds 23 bits exactly, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

glm::vec2 Random::InsideUnitCircle() {
    const float angle = Value() * 2.f * std::numbers::pi_v<float>;
    // The square root evens out the area: half the points belong within radius 0.707, not 0.5.
    const float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

glm::vec3 Random::OnUnitSphere() {
    const float z = Range(-1.f, 1.f);
    const float angle = Value() * 2.f * std::numbers::pi_v<float>;
    // Uniform z gives equal areas on a sphere. The max keeps rounding from passing a negative to
    // sqrt.
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

glm::quat Random::Rotation() {
    // Shoemake's method: uniform over SO(3).
    const float u1 = Value(), u2 = Value() * 2.f * std::numbers::pi_v<float>,
                u3 = Value() * 2.f * std::numbers::pi_v<float>;
    const float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
    return glm::normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

namespace {
std::mt19937_64& GuidEngine() {
    static std::mt19937_64 engine{std::random_device{}()};
    return engine;
}
}  // namespace

void SeedGuids(uint64_t seed) {
    GuidEngine().seed(seed);
}

Guid NewGuid() {
    Guid guid{};
    const uint64_t a = GuidEngine()(), b = GuidEngine()();
    guid.Parts[0] = static_cast<uint32_t>(a);
    guid.Parts[1] = static_cast<uint32_t>(a >> 32);
    guid.Parts[2] = static_cast<uint32_t>(b);
    guid.Parts[3] = static_cast<uint32_t>(b >> 32);
    return guid;
}

int32_t Guid::GetHashCode() const {
    return static_cast<int32_t>(Parts[0] ^ Parts[1] ^ Parts[2] ^ Parts[3]);
}

int32_t NewGuidHash() {
    return NewGuid().GetHashCode();
}

}  // namespace Engine
