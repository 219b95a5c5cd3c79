/*
 * Builds small meshes in code and returns handles to them. The cube, plane and quad collect
 * flat-shaded faces in a Builder, whose Build uploads them as one sub-mesh. The bumpy grid goes
 * the longer way through the raw vertex and index buffer calls, which needs the buffer sizes
 * declared before the data and the sub-mesh set last.
 */
#include "engine/gfx/Primitives.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/gfx/Mesh.h"

namespace Engine::Gfx {
namespace {

// Each face adds four corners of its own, so neighbouring faces share no vertices and edges keep
// hard normals.
struct Builder {
    std::vector<glm::vec3> Positions, Normals;
    std::vector<glm::vec2> Uvs;
    std::vector<uint16_t> Indices;

    // A face with outward normal cross(u, v); corners -u-v, +u-v, +u+v, -u+v come out clockwise
    // when seen from outside in this left-handed world.
    void Face(const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v) {
        // u and v are half extents and must not be parallel or zero, or the normal cannot be
        // normalised.
        const glm::vec3 n = glm::normalize(glm::cross(u, v));
        const uint16_t b = static_cast<uint16_t>(Positions.size());
        const glm::vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
        // The first coordinate runs along v and the second along u. The quad passes y as u and x
        // as v, so its uvs follow x and y.
        const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            Positions.push_back(corners[i]);
            Normals.push_back(n);
            Uvs.push_back(uv[i]);
        }
        // Indices are relative to the face's first vertex: the third face starts at 8 and gives 8,
        // 9, 10, 8, 10, 11.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            Indices.push_back(static_cast<uint16_t>(b + i));
    }

    MeshHandle Build(const char* name) {
        MeshHandle h = Mesh::Create(name);
        Mesh& m = *Mesh::Get(h);
        m.SetVertices(Positions, Normals, {}, Uvs);
        SubMeshDescriptor sub;
        sub.IndexCount = static_cast<int>(Indices.size());
        m.SetIndices(Indices, std::span<const SubMeshDescriptor>(&sub, 1));
        return h;
    }
};

}  // namespace

MeshHandle Primitives::Cube() {
    Builder b;
    const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    b.Face(x, y, z);   // +x
    b.Face(-x, z, y);  // -x
    b.Face(y, z, x);   // +y
    b.Face(-y, x, z);  // -y
    b.Face(z, x, y);   // +z
    b.Face(-z, y, x);  // -z
    return b.Build("Cube");
}

MeshHandle Primitives::Plane(float size) {
    Builder b;
    const float h = size * 0.5f;
    b.Face(glm::vec3(0.f), glm::vec3(0, 0, h), glm::vec3(h, 0, 0));
    return b.Build("Plane");
}

MeshHandle Primitives::Quad() {
    Builder b;
    b.Face(glm::vec3(0.f), glm::vec3(0, 0.5f, 0), glm::vec3(0.5f, 0, 0));
    return b.Build("Quad");
}

MeshHandle Primitives::BumpyGrid(float size, int cells, float bump, glm::vec2 frequency) {
    const MeshHandle h = Mesh::Create("BumpyGrid");
    Mesh& m = *Mesh::Get(h);
    std::vector<glm::vec3> positions;
    std::vector<uint16_t> indices;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            // Maps 0..cells to -size/2..size/2, so cells must be at least 1. With size 10 and
            // cells 4, x = 1 lands on -2.5.
            const float fx = (float(x) / float(cells) - 0.5f) * size,
                        fz = (float(z) / float(cells) - 0.5f) * size;
            positions.push_back({fx, bump * std::sin(fx * frequency.x) * std::cos(fz * frequency.y), fz});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row holds cells + 1 vertices. With cells 2, the square at x 0, z 1 has i = 3 and
            // up = 6. The 16-bit indices reach up to cells = 255, which makes 65536 vertices.
            const auto i = static_cast<uint16_t>(z * (cells + 1) + x);
            const auto up = static_cast<uint16_t>(i + cells + 1);
            // Clockwise seen from above, the device's front faces.
            indices.insert(indices.end(), {i, up, static_cast<uint16_t>(i + 1)});
            indices.insert(indices.end(), {static_cast<uint16_t>(i + 1), up, static_cast<uint16_t>(up + 1)});
        }
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
    m.SetVertexBufferParams(static_cast<int>(positions.size()), layout);
    m.SetVertexBufferData<glm::vec3>(positions, 0, 0, static_cast<int>(positions.size()), 0,
                                     MeshUpdateFlags::NoChecks);
    m.SetIndexBufferParams(static_cast<int>(indices.size()));
    m.SetIndexBufferData(indices, 0, 0, static_cast<int>(indices.size()), MeshUpdateFlags::NoChecks);
    m.SetSubMeshCount(1);
    SubMeshDescriptor sub;
    sub.IndexCount = static_cast<int>(indices.size());
    m.SetSubMesh(0, sub, MeshUpdateFlags::DontRecalculateBounds);
    // Set by hand because the sub-mesh call above was told not to compute bounds.
    m.SetBounds({{0.f, 0.f, 0.f}, {size * 0.5f, 0.3f, size * 0.5f}});
    return h;
}

}  // namespace Engine::Gfx
