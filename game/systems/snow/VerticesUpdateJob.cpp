#include "game/systems/snow/VerticesUpdateJob.h"

namespace Tessel::Pellow::Systems {

void VerticesUpdateJob::Execute(int startIndex, int count) const {
    constexpr float ByteScale = 1.0f / 255.0f;
    constexpr float LevelScale = 1.0f / 65535.0f;
    const uint16_t* levels = SnowLevel.GetUnsafePtr();
    const SnowLevelLink* links = BoundLinks.GetUnsafePtr();
    const int ownCells = SnowLevel.Length();
    const auto level = [&](uint8_t id) -> float {
        const int c = id;
        const uint16_t raw = c < ownCells ? levels[c] : *links[c - ownCells];
        return static_cast<float>(raw) * LevelScale;
    };

    for (int i = startIndex, end = startIndex + count; i < end; ++i) {
        const SnowVertexWeights& w = SnowWeights[i];
        const float w0 = static_cast<float>(w.Weight0) * ByteScale;
        const float w1 = static_cast<float>(w.Weight1) * ByteScale;
        const float w2 = static_cast<float>(w.Weight2) * ByteScale;
        const float w3 = static_cast<float>(w.Weight3) * ByteScale;
        const float l0 = level(w.Constraint0);
        const float l1 = level(w.Constraint1);
        const float l2 = level(w.Constraint2);
        const float l3 = level(w.Constraint3);
        const float n = static_cast<float>(HeightNoise[i]);
        const float blend = (l1 * w1 + l0 * w0) + (l3 * w3 + l2 * w2);
        Vertices[i].Position.y = LowHeight + (Height + (n * ByteScale - 0.5f) - LowHeight) * blend;
    }
}

}  // namespace Tessel::Pellow::Systems
