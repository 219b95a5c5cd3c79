#include "game/systems/snow/VerticesUpdateJob.h"

#include <algorithm>

namespace Tessel::Pellow::Systems {

void VerticesUpdateJob::Execute(int startIndex, int count) const {
    constexpr float ByteScale = 1.0f / 255.0f;
    constexpr float LevelScale = 1.0f / 65535.0f;
    // Every level a vertex can name (a constraint is one byte: the patch's own cells first, then
    // its ring links), read once and scaled here, so the loop below takes four plain loads per
    // vertex instead of a test and a conversion for each.
    float levels[256];
    const uint16_t* own = SnowLevel.GetUnsafePtr();
    const SnowLevelLink* links = BoundLinks.GetUnsafePtr();
    const int ownCells = std::min(SnowLevel.Length(), 256);
    const int linked = std::min(BoundLinks.Length(), 256 - ownCells);
    for (int c = 0; c < ownCells; ++c)
        levels[c] = static_cast<float>(own[c]) * LevelScale;
    for (int c = 0; c < linked; ++c)
        levels[ownCells + c] = static_cast<float>(*links[c]) * LevelScale;
    std::fill(levels + ownCells + linked, levels + 256, 0.0f);

    for (int i = startIndex, end = startIndex + count; i < end; ++i) {
        const SnowVertexWeights& w = SnowWeights[i];
        const float w0 = static_cast<float>(w.Weight0) * ByteScale;
        const float w1 = static_cast<float>(w.Weight1) * ByteScale;
        const float w2 = static_cast<float>(w.Weight2) * ByteScale;
        const float w3 = static_cast<float>(w.Weight3) * ByteScale;
        const float l0 = levels[w.Constraint0];
        const float l1 = levels[w.Constraint1];
        const float l2 = levels[w.Constraint2];
        const float l3 = levels[w.Constraint3];
        const float n = static_cast<float>(HeightNoise[i]);
        const float blend = (l1 * w1 + l0 * w0) + (l3 * w3 + l2 * w2);
        Vertices[i].Position.y = LowHeight + (Height + (n * ByteScale - 0.5f) - LowHeight) * blend;
    }
}

}  // namespace Tessel::Pellow::Systems
