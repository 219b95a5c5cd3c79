/*
 * Exercises mesh handles, vertex layout, partial uploads, range checks and bounds on CPU-side mesh
 * data, then the geometry of the built-in cube. Meshes are reached through handles that Mesh::Get
 * resolves, and a destroyed mesh resolves to null. Most tests hold their mesh in Owned, declare a
 * layout first, since that sizes the streams, then write data and read it back. Rejected writes
 * are observed through captured log lines and unchanged contents.
 */
#include "engine/gfx/Mesh.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/gfx/Primitives.h"

namespace Engine::Gfx {
namespace {

// Ties a mesh to a test's scope, so it is destroyed even when a fatal assertion returns early. The
// pointer is looked up through the handle on each access and not stored. The name "Test" is what
// the log count further down searches for.
struct Owned {
    MeshHandle H = Mesh::Create("Test");
    ~Owned() { Mesh::Destroy(H); }
    Mesh& operator*() const { return *Mesh::Get(H); }
    Mesh* operator->() const { return Mesh::Get(H); }
};

TEST(MeshHandles, StaleHandleReadsAbsentAndSlotReuseGetsNewGeneration) {
    const MeshHandle a = Mesh::Create("A");
    ASSERT_NE(Mesh::Get(a), nullptr);
    Mesh::Destroy(a);
    EXPECT_EQ(Mesh::Get(a), nullptr);
    // Must follow the destruction of A, since the test relies on the freed slot being handed out
    // next. The index is then equal while the generation differs, which makes the handles unequal
    // and keeps the old one from reaching B.
    const MeshHandle b = Mesh::Create("B");
    EXPECT_EQ(b.Index(), a.Index());
    EXPECT_NE(b, a);
    EXPECT_EQ(Mesh::Get(a), nullptr);
    EXPECT_EQ(Mesh::Get(b)->Name(), "B");
    EXPECT_EQ(Mesh::Get(MeshHandle{}), nullptr);
    Mesh::Destroy(b);
    Mesh::Destroy(b);  // twice is harmless
}

TEST(Mesh, LayoutPacksStreamsWithAlignedOffsets) {
    Owned m;
    // Each entry gives the attribute, its format, the component count and the stream it lives in.
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0},
        {VertexAttribute::Color, VertexAttributeFormat::UNorm8, 3, 0},  // 3 bytes, padded to 4
        {VertexAttribute::TexCoord0, VertexAttributeFormat::Float16, 2, 0},
        {VertexAttribute::Normal, VertexAttributeFormat::Float32, 3, 1},
    };
    m->SetVertexBufferParams(5, layout);
    EXPECT_EQ(m->StreamCount(), 2);
    // Position fills bytes 0 to 11, colour 12 to 14 plus one byte of padding, and the two half
    // floats 16 to 19, so the stride is 20. Offsets start again at 0 in the second stream.
    EXPECT_EQ(m->StreamStride(0), 12 + 4 + 4);
    EXPECT_EQ(m->StreamStride(1), 12);
    EXPECT_EQ(m->Attribute(VertexAttribute::Color).Offset, 12);
    EXPECT_EQ(m->Attribute(VertexAttribute::TexCoord0).Offset, 16);
    EXPECT_EQ(m->Attribute(VertexAttribute::Normal).Offset, 0);
    EXPECT_FALSE(m->Attribute(VertexAttribute::Tangent).Present);
    EXPECT_EQ(m->StreamData(0).size(), 5u * 20);
}

TEST(Mesh, DynamicUploadWritesTheRangeAndLeavesBoundsAlone) {
    Owned m;
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
    m->SetVertexBufferParams(4, layout);
    const Bounds authored{{0, 1, 0}, {2, 1, 2}};
    m->SetBounds(authored);
    const uint32_t layoutVersion = m->LayoutVersion();
    // Declared after the layout call on purpose: clearing here means the dirty range read later
    // comes from the upload alone.
    m->ClearDirty();

    const std::vector<glm::vec3> data = {{9, 9, 9}, {1, 2, 3}, {4, 5, 6}};
    // Reads from data element 1 and writes two elements starting at vertex 2, so {9, 9, 9} is
    // skipped and vertices 0 and 1 stay zero.
    m->SetVertexBufferData(data, 1, 2, 2, 0, MeshUpdateFlags::NoChecks);
    EXPECT_EQ(m->Position(2), glm::vec3(1, 2, 3));
    EXPECT_EQ(m->Position(3), glm::vec3(4, 5, 6));
    EXPECT_EQ(m->Position(0), glm::vec3(0));
    // Only the written bytes are marked for the device, and the layout did not change.
    EXPECT_EQ(m->StreamDirty(0).Begin, 2u * 12);
    EXPECT_EQ(m->StreamDirty(0).End, 4u * 12);
    EXPECT_EQ(m->LayoutVersion(), layoutVersion);
    EXPECT_EQ(m->GetBounds(), authored);

    m->RecalculateBounds();
    // The minimum is zero because the two unwritten vertices count towards the bounds as well.
    EXPECT_EQ(m->GetBounds().Min(), glm::vec3(0));
    EXPECT_EQ(m->GetBounds().Max(), glm::vec3(4, 5, 6));
}

TEST(Mesh, RejectsWritesThatWouldLeaveTheBuffers) {
    Owned m;
    const VertexAttributeDescriptor layout[] = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
    m->SetVertexBufferParams(2, layout);
    m->SetIndexBufferParams(3);
    const std::vector<glm::vec3> three(3, glm::vec3(7));
    // A vec4 is 16 bytes while the stream's stride is 12.
    const std::vector<glm::vec4> wrongSize(2, glm::vec4(7));
    const std::vector<uint16_t> badIndices = {0, 1, 2};
    LogCapture log;
    m->SetVertexBufferData(three, 0, 0, 3);      // more than the mesh holds
    // Start 2 plus count 2 needs four elements, and the source has three.
    m->SetVertexBufferData(three, 2, 0, 2);      // more than the data holds
    m->SetVertexBufferData(wrongSize, 0, 0, 2);  // element size is not the stride
    m->SetVertexBufferData(three, 0, 0, 1, 1);   // undeclared stream
    m->SetIndexBufferData(badIndices, 0, 0, 3);  // index 2 >= vertex count 2
    m->SetSubMeshCount(1);
    // Start 1 plus count 3 reaches 4, one more than the index buffer holds.
    m->SetSubMesh(0, SubMeshDescriptor{1, 3});  // past the index buffer
    // One message for each of the six refused calls; SetSubMeshCount is valid and logs nothing.
    // The checks below show that a refused write leaves the buffer as it was, not partly filled.
    EXPECT_EQ(log.Count("Mesh 'Test'"), 6);
    EXPECT_EQ(m->Position(0), glm::vec3(0));
    EXPECT_EQ(m->Indices(), (std::vector<uint16_t>{0, 0, 0}));
    // The unchecked path takes the same indices without complaint.
    m->SetIndexBufferData(badIndices, 0, 0, 3, MeshUpdateFlags::DontValidateIndices);
    // Index 2 is now stored although the mesh has two vertices; with this flag, keeping indices in
    // range is up to the caller.
    EXPECT_EQ(m->Indices(), badIndices);
}

TEST(Mesh, SubMeshBoundsFollowTheirIndices) {
    Owned m;
    const std::vector<glm::vec3> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    m->SetVertices(p);
    const std::vector<uint16_t> idx = {0, 1, 2, 3, 4, 5};
    // Only the index ranges are filled in. SetIndices works out each sub-mesh's bounds from the
    // vertices its indices refer to, so the two triangles get separate boxes while the mesh bounds
    // span both.
    SubMeshDescriptor subs[2];
    subs[0].IndexCount = 3;
    subs[1].IndexStart = 3;
    subs[1].IndexCount = 3;
    m->SetIndices(idx, subs);
    EXPECT_EQ(m->SubMeshCount(), 2);
    EXPECT_EQ(m->GetSubMesh(1).SubBounds.Min(), glm::vec3(5, 5, 5));
    EXPECT_EQ(m->GetSubMesh(0).SubBounds.Max(), glm::vec3(1, 1, 0));
    EXPECT_EQ(m->GetBounds().Max(), glm::vec3(6, 6, 5));
}

TEST(Primitives, CubeFacesPointOutwardAndWindClockwiseFromOutside) {
    const MeshHandle h = Primitives::Cube();
    const Mesh& m = *Mesh::Get(h);
    // Six faces with four vertices each, so corners are not shared between faces, and two
    // triangles per face give 6 * 2 * 3 = 36 indices.
    EXPECT_EQ(m.VertexCount(), 24);
    EXPECT_EQ(m.IndexCount(), 36);
    EXPECT_EQ(m.GetBounds().Extents, glm::vec3(0.5f));
    // In this left-handed world a triangle that is clockwise on screen when seen from outside has
    // its (coordinate-formula) cross product pointing outward, towards the viewer.
    for (int t = 0; t < 12; ++t) {
        const glm::vec3 a = m.Position(m.Indices()[t * 3]), b = m.Position(m.Indices()[t * 3 + 1]),
                        c = m.Position(m.Indices()[t * 3 + 2]);
        // The cube is centred on the origin, so a triangle's centre also serves as its outward
        // direction. On the x = 0.5 face an outward cross product of (1, 0, 0) gives a dot product
        // of 0.5; reversed winding would give -0.5.
        const glm::vec3 centre = (a + b + c) / 3.f;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), centre), 0.f) << "triangle " << t;
    }
    Mesh::Destroy(h);
}

}  // namespace
}  // namespace Engine::Gfx
