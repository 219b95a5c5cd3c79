#include "game/systems/snow/VerticesUpdateJob.h"

#include <gtest/gtest.h>

namespace Tessel::Pellow::Systems {
namespace {

// Weights by their stored bytes, so a case can make them sum to exactly 255.
SnowVertexWeights Weights(int c0, int c1, int c2, int c3, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    SnowVertexWeights w(static_cast<uint8_t>(c0), static_cast<uint8_t>(c1), static_cast<uint8_t>(c2),
                        static_cast<uint8_t>(c3), glm::vec4(0.0f));
    w.Weight0 = b0;
    w.Weight1 = b1;
    w.Weight2 = b2;
    w.Weight3 = b3;
    return w;
}

TEST(VerticesUpdateJob, HeightsBlendTheFourCellLevels) {
    // One 2 x 1 patch: ids 0, 1 are its cells, 2.. its ring; ring id 2 + 4 (cell (2, 0)) links to a
    // melted level, every other ring cell to full snow.
    const uint16_t melted = 0, full = 65535;
    auto levels = Engine::JobArray<uint16_t>(2, Engine::Allocator::TempJob);
    auto links = Engine::JobArray<SnowLevelLink>(SnowSimulationHelper::RingCellCount({2, 1}),
                                                 Engine::Allocator::TempJob);
    for (SnowLevelLink& link : links)
        link = &full;
    links[SnowSimulationHelper::ConvertConstraintId({2, 0}, {2, 1}) - 2] = &melted;
    const int ringMelted = SnowSimulationHelper::ConvertConstraintId({2, 0}, {2, 1});
    const int ringFull = SnowSimulationHelper::ConvertConstraintId({-1, -1}, {2, 1});

    const struct {
        uint16_t Level0, Level1;  // the patch's two cells
        SnowVertexWeights Weights;
        uint8_t Noise;
        float Expected;
    } cases[] = {
        // Everything melted: on the ground whatever the noise.
        {0, 0, Weights(0, 1, 0, 1, 63, 64, 64, 64), 255, 0.1f},
        {0, 0, Weights(0, 0, 1, 1, 255, 0, 0, 0), 0, 0.1f},
        // Full snow, weights summing to 255, the highest noise: the full height plus 0.5.
        {full, full, Weights(0, 1, 0, 1, 255, 0, 0, 0), 255, 2.5f},
        {full, full, Weights(1, 0, 1, 0, 63, 64, 64, 64), 255, 2.5f},
        // Corner 0 reads a full ring cell, corner 1 a melted one, noise byte 0 (height - 0.5).
        {full, full, Weights(ringFull, ringMelted, 0, 0, 127, 128, 0, 0), 0,
         0.1f + (1.5f - 0.1f) * (127.0f / 255.0f)},
    };
    auto vertices = Engine::JobArray<SnowVertex>(1, Engine::Allocator::TempJob);
    auto weights = Engine::JobArray<SnowVertexWeights>(1, Engine::Allocator::TempJob);
    auto noise = Engine::JobArray<uint8_t>(1, Engine::Allocator::TempJob);
    for (const auto& c : cases) {
        levels[0] = c.Level0;
        levels[1] = c.Level1;
        weights[0] = c.Weights;
        noise[0] = c.Noise;
        vertices[0].Position = {0.25f, 9.0f, -0.75f};
        VerticesUpdateJob job{vertices, levels, weights, links, noise, 0.1f, 2.0f};
        job.Execute(0, 1);
        EXPECT_NEAR(vertices[0].Position.y, c.Expected, 1e-5f) << "case " << (&c - cases);
        EXPECT_EQ(vertices[0].Position.x, 0.25f);
        EXPECT_EQ(vertices[0].Position.z, -0.75f);
    }
    vertices.Dispose();
    weights.Dispose();
    noise.Dispose();
    links.Dispose();
    levels.Dispose();
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
