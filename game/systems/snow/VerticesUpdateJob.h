// The worker job that turns one patch's snow levels into vertex heights: each vertex blends the
// levels of its four snow cells (own cells or ring links) with the shared weights, and lies
// between the ground and the full snow height plus its noise.
#pragma once

#include <cstdint>

#include "engine/jobs/JobArray.h"
#include "game/systems/snow/SnowSimulationHelper.h"
#include "game/systems/snow/SnowVertex.h"
#include "game/systems/snow/SnowVertexWeights.h"

namespace Tessel::Pellow::Systems {

// Scheduled in batches over the patch's vertices; reads levels, links, weights and noise (of this
// and, through the links, the neighbouring patches) and writes only this patch's vertices.
struct VerticesUpdateJob {
    Engine::JobArray<SnowVertex> Vertices;
    Engine::JobArray<uint16_t> SnowLevel;
    Engine::JobArray<SnowVertexWeights> SnowWeights;
    Engine::JobArray<SnowLevelLink> BoundLinks;
    Engine::JobArray<uint8_t> HeightNoise;
    float LowHeight = 0.0f;  // ground, where melted snow lies
    float Height = 0.0f;     // full snow, before the noise

    void Execute(int startIndex, int count) const;
};

}  // namespace Tessel::Pellow::Systems
