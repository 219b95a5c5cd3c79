/*
 * Samples periodic noise once per vertex and uses it twice: as a float for the mesh's starting
 * heights, and squeezed into a byte for the buffer the vertex job reads later. All data is filled
 * in CPU buffers first and then uploaded, after which only the index buffer is freed. Positions
 * stay local to the patch; the noise lookup alone adds the world centre.
 */
#include "game/systems/snow/SnowMeshBuilder.h"

#include <algorithm>

#include <glm/gtc/noise.hpp>

#include "core/helpers/MemoryHelper.h"
#include "engine/gfx/Mesh.h"

namespace Tessel::Pellow::Systems {

using Corvane::Core::Helpers::MemoryHelper;
using namespace Engine::Gfx;

MeshHandle SnowMeshBuilder::BuildMesh(int resolution, glm::vec2 size, float height, float ground,
                                      glm::vec3 center, Engine::JobArray<SnowVertex>& vertices,
                                      Engine::JobArray<uint8_t>& heightNoise) {
    // The lower limit keeps `last` from being 0 in the divisions below; the upper one keeps the
    // highest index, 256 * 256 - 1 = 65535, within 16 bits.
    const int r = std::clamp(resolution, 2, MaxResolution);
    const float h = height * 0.5f;
    const int vertexCount = r * r;
    const int indexCount = (r - 1) * (r - 1) * 6;

    vertices = MemoryHelper::Persistent<SnowVertex>(vertexCount, Engine::ClearOption::UninitializedMemory);
    heightNoise = MemoryHelper::Persistent<uint8_t>(vertexCount, Engine::ClearOption::UninitializedMemory);
    auto indices = MemoryHelper::Persistent<uint16_t>(indexCount, Engine::ClearOption::UninitializedMemory);

    const float last = static_cast<float>(r - 1);
    for (int i = 0; i < r; ++i) {
        const float t = static_cast<float>(i) / last;
        for (int j = 0; j < r; ++j) {
            const float v = static_cast<float>(j) / last;
            const float x = size.x * v - size.x / 2.0f;
            const float z = size.y * t - size.y / 2.0f;
            // The pattern repeats every NoisePeriod / NoiseScale = 40 / 0.45, about 89 world
            // units.
            const float n = glm::perlin(glm::vec2((x + center.x) * NoiseScale, (z + center.z) * NoiseScale),
                                        glm::vec2(NoisePeriod, NoisePeriod));
            // Classic noise can overshoot 1 by a hair; a byte must not wrap.
            const float byte = std::clamp((0.5f * n + 0.5f) * 255.0f, 0.0f, 255.0f);
            // The cast truncates: noise -1 gives 0, 0 gives 127 (from 127.5) and 1 gives 255.
            heightNoise[i * r + j] = static_cast<uint8_t>(byte);
            // h is half the height, so y is height + 0.5 * n; a height of 1 gives roughly 0.5 to
            // 1.5.
            vertices[i * r + j].Position = glm::vec3(x, h + h + 0.5f * n, z);
        }
    }

    int k = 0;
    for (int i = 0; i < r - 1; ++i) {
        for (int j = 0; j < r - 1; ++j) {
            const int a = i * r + j;
            // Both triangles wind the same way, with their normals up by the right-hand rule. For
            // r = 3 the first quad is 0, 3, 1 and 1, 3, 4.
            const uint16_t quad[6] = {static_cast<uint16_t>(a),     static_cast<uint16_t>(a + r),
                                      static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(a + r), static_cast<uint16_t>(a + r + 1)};
            for (uint16_t index : quad)
                indices[k++] = index;
        }
    }

    const MeshHandle handle = Mesh::Create("SnowPatch");
    Mesh& mesh = *Mesh::Get(handle);
    mesh.MarkDynamic();
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
    mesh.SetVertexBufferParams(vertexCount, layout);
    mesh.SetVertexBufferData<SnowVertex>(vertices.AsSpan(), 0, 0, vertexCount, 0, MeshUpdateFlags::NoChecks);
    mesh.SetIndexBufferParams(indexCount);
    mesh.SetIndexBufferData(indices.AsSpan(), 0, 0, indexCount, MeshUpdateFlags::NoChecks);
    mesh.SetSubMeshCount(1);
    SubMeshDescriptor subMesh;
    subMesh.IndexStart = 0;
    subMesh.IndexCount = indexCount;
    subMesh.Topology = MeshTopology::Triangles;
    mesh.SetSubMesh(0, subMesh, MeshUpdateFlags::DontRecalculateBounds);
    // The heights the vertex job can produce run from the ground (melted) to the full height with
    // its noise of +-0.5 (full snow). The box covers all of that so culling never drops a patch
    // whose snow top is still on screen; a box reaching only half the snow height would.
    const float low = std::min(ground, height - 0.5f);
    const float top = std::max(ground, height + 0.5f);
    // Centre and half extents: ground 0 and height 1 give low 0 and top 1.5, so both y values are
    // 0.75.
    mesh.SetBounds(Bounds{glm::vec3(0.0f, (low + top) * 0.5f, 0.0f),
                          glm::vec3(size.x * 0.5f, (top - low) * 0.5f, size.y * 0.5f)});

    indices.Dispose();
    return handle;
}

}  // namespace Tessel::Pellow::Systems
