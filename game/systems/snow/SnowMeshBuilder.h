// Builds the mesh of one snow patch: a square grid of vertices with world-space periodic noise,
// positions only, marked for the per-frame height upload.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/gfx/Handles.h"
#include "engine/jobs/JobArray.h"
#include "game/systems/snow/SnowVertex.h"

namespace Tessel::Pellow::Systems {

struct SnowMeshBuilder {
    // Indices are 16-bit, so a side holds at most 256 vertices.
    static constexpr int MaxResolution = 256;
    static constexpr float NoiseScale = 0.45f;
    static constexpr float NoisePeriod = 40.0f;

    // A mesh of r x r vertices (r = resolution clamped to [2, MaxResolution]) spanning `size` around
    // the patch origin, row by row along z. `center` is the patch's world position: the noise is
    // sampled in world space so it runs on across patch borders. The caller owns the returned mesh
    // and the two persistent buffers: `vertices` (the mesh's positions) and `heightNoise` (one byte
    // per vertex, the noise mapped to 0..255).
    static Engine::Gfx::MeshHandle BuildMesh(int resolution, glm::vec2 size, float height, float ground,
                                             glm::vec3 center, Engine::JobArray<SnowVertex>& vertices,
                                             Engine::JobArray<uint8_t>& heightNoise);
};

}  // namespace Tessel::Pellow::Systems
