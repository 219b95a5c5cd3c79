/*
 * Builds a tiny two-triangle glTF model in code and runs it through GltfLoader, both from memory
 * and from disk. TinyBuffer packs the vertex and index bytes, and TinyModel writes the JSON whose
 * views and accessors point into those bytes by fixed offsets, so the two must change together.
 * Base64 lets the buffer travel inside the JSON as a data URI, which the in-memory tests use. The
 * tests then check the mirrored geometry, which buffer paths are accepted, and the error text for
 * broken input.
 */
#include "engine/gfx/GltfLoader.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/gfx/Mesh.h"

namespace Engine::Gfx {
namespace {

// Packs three bytes into 24 bits and emits them as four 6-bit characters, highest bits first. A
// tail of one or two bytes is zero-filled and padded with '=': the single byte 0x4D becomes
// "TQ==", and empty input gives an empty string.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, because size() is unsigned and the
    // subtraction would wrap for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int k = 3; k >= 0; --k)
            out += t[(v >> (6 * k)) & 63];
    }
    if (i < bytes.size()) {
        const uint32_t v = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? t[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Copies the raw bytes of the values to the end of the buffer, in host byte order and without
// alignment padding, so T must be trivially copyable. Callers spell out T because it cannot be
// deduced from a braced list.
template <typename T>
void Append(std::vector<uint8_t>& buf, const std::vector<T>& values) {
    const size_t at = buf.size();
    buf.resize(at + values.size() * sizeof(T));
    std::memcpy(buf.data() + at, values.data(), values.size() * sizeof(T));
}

// Two triangles as two primitives of one mesh (positions, normals, the second with its own indices
// and material), and one node.
nlohmann::json TinyModel(const std::string& bufferUri) {
    using nlohmann::json;
    // View 0 holds the positions of both triangles, view 1 their normals and view 2 the three
    // 16-bit indices, 72 + 72 + 6 = 150 bytes. The second accessor of views 0 and 1 starts at 36,
    // past three 12-byte vectors. The json::array calls matter: nlohmann turns a braced list of
    // string-keyed pairs into an object, so lists of objects are marked as arrays explicitly.
    return json{
        {"asset", {{"version", "2.0"}}},
        {"buffers", json::array({{{"byteLength", 36 * 2 + 36 * 2 + 6}, {"uri", bufferUri}}})},
        {"bufferViews", json::array({{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 72}},
                                     {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 72}},
                                     {{"buffer", 0}, {"byteOffset", 144}, {"byteLength", 6}}})},
        {"accessors",
         json::array(
             {{{"bufferView", 0}, {"byteOffset", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 0},
               {"byteOffset", 36},
               {"componentType", 5126},
               {"count", 3},
               {"type", "VEC3"}},
              {{"bufferView", 1}, {"byteOffset", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 1},
               {"byteOffset", 36},
               {"componentType", 5126},
               {"count", 3},
               {"type", "VEC3"}},
              {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}})},
        {"materials",
         json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 0.5, 0.25, 1.0}}}}}})},
        {"meshes",
         json::array({{{"name", "Rock"},
                       {"primitives", json::array({{{"attributes", {{"POSITION", 0}, {"NORMAL", 2}}}},
                                                   {{"attributes", {{"POSITION", 1}, {"NORMAL", 3}}},
                                                    {"indices", 4},
                                                    {"material", 0}}})}}})},
        {"nodes", json::array({{{"name", "RockNode"}, {"mesh", 0}, {"translation", {1.0, 2.0, 3.0}}}})},
    };
}

// The append order fixes the byte offsets TinyModel declares: positions at 0 and 36, normals at 72
// and 108, indices at 144. Triangle B lists its indices backwards, so a loader that ignored them
// would give a different result.
std::vector<uint8_t> TinyBuffer() {
    std::vector<uint8_t> buf;
    Append<float>(buf, {0, 0, 0, 1, 0, 0, 0, 1, 0});  // triangle A
    Append<float>(buf, {2, 0, 0, 3, 0, 0, 2, 1, 0});  // triangle B
    Append<float>(buf, {0, 0, 1, 0, 0, 1, 0, 0, 1});
    Append<float>(buf, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    Append<uint16_t>(buf, {2, 1, 0});
    return buf;
}

TEST(GltfLoader, LoadsPrimitivesAsSubMeshesWithBaseColoursMirroredIntoThisWorld) {
    const std::string text = TinyModel("data:application/octet-stream;base64," + Base64(TinyBuffer())).dump();
    GltfModel model;
    std::string error;
    ASSERT_TRUE(GltfLoader::LoadFromMemory({reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                           "tiny.gltf", "", model, error))
        << error;
    // The fatal assertions on sizes guard the indexing after them; a wrong count ends the test
    // instead of reading past a vector.
    ASSERT_EQ(model.Meshes.size(), 1u);
    const GltfMesh& rock = model.Meshes[0];
    EXPECT_EQ(rock.Name, "Rock");
    ASSERT_EQ(rock.BaseColors.size(), 2u);
    EXPECT_EQ(rock.BaseColors[0], glm::vec4(1.f));  // no material
    EXPECT_EQ(rock.BaseColors[1], glm::vec4(1.f, 0.5f, 0.25f, 1.f));

    const Mesh& m = *Mesh::Get(rock.Mesh);
    // Both primitives share one vertex buffer: A takes vertices 0 to 2 and B takes 3 to 5, which
    // is why B's indices need an offset of 3.
    EXPECT_EQ(m.VertexCount(), 6);
    ASSERT_EQ(m.SubMeshCount(), 2);
    EXPECT_EQ(m.GetSubMesh(0).IndexCount, 3);
    EXPECT_EQ(m.GetSubMesh(1).IndexStart, 3);
    // Non-indexed primitive: sequential; indexed one: offset to its own vertices; both with two
    // corners swapped, since the mirrored world winds its front faces the other way.
    EXPECT_EQ(m.Indices(), (std::vector<uint16_t>{0, 2, 1, 5, 3, 4}));
    // x is mirrored for positions and normals.
    EXPECT_EQ(m.Position(1), glm::vec3(-1, 0, 0));
    EXPECT_EQ(m.Position(4), glm::vec3(-3, 0, 0));
    EXPECT_TRUE(m.Attribute(VertexAttribute::Normal).Present);
    // Mirroring negates x, so B's largest authored x, 3, becomes the minimum of the whole mesh,
    // and its smallest, 2, becomes the maximum of its own sub-mesh.
    EXPECT_EQ(m.GetBounds().Min(), glm::vec3(-3, 0, 0));
    EXPECT_EQ(m.GetSubMesh(1).SubBounds.Max(), glm::vec3(-2, 1, 0));

    ASSERT_EQ(model.Nodes.size(), 1u);
    EXPECT_EQ(model.Nodes[0].MeshIndex, 0);
    // The node's translation is mirrored like the vertices: x changes sign while y and z stay.
    EXPECT_EQ(model.Nodes[0].Position, glm::vec3(-1, 2, 3));
    model.DestroyMeshes();
    EXPECT_EQ(Mesh::Get(rock.Mesh), nullptr);
}

TEST(GltfLoader, ReadsNeighbouringBuffersButNothingOutsideTheFolder) {
    const std::filesystem::path dir = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "gfx" / "gltf";
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> buf = TinyBuffer();
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete on disk before Load reads them. Binary mode keeps the bytes untouched on platforms
    // that translate line endings.
    std::ofstream(dir / "tiny.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(buf.data()), buf.size());
    // This is a valid copy of the buffer, and it does exist. The later failure therefore comes
    // from where the file lies, not from a missing or malformed one.
    std::ofstream(dir.parent_path() / "outside.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(buf.data()), buf.size());
    std::ofstream(dir / "tiny.gltf") << TinyModel("tiny.bin").dump();
    std::ofstream(dir / "escape.gltf") << TinyModel("../outside.bin").dump();

    GltfModel model;
    std::string error;
    ASSERT_TRUE(GltfLoader::Load((dir / "tiny.gltf").string(), model, error)) << error;
    EXPECT_EQ(Mesh::Get(model.Meshes[0].Mesh)->VertexCount(), 6);
    model.DestroyMeshes();

    // Reuses the model and error from the successful load, so the checks below also show that a
    // failed load leaves no meshes in the output.
    EXPECT_FALSE(GltfLoader::Load((dir / "escape.gltf").string(), model, error));
    EXPECT_NE(error.find("escape.gltf"), std::string::npos) << error;
    EXPECT_TRUE(model.Meshes.empty());
}

TEST(GltfLoader, ReportsBadInputWithTheFileName) {
    // What labels the case in failure output, Text is the whole document to parse, and Expected is
    // a fragment the error must contain.
    struct Case {
        const char* What;
        std::string Text;
        const char* Expected;
    };
    nlohmann::json lines = TinyModel("data:application/octet-stream;base64," + Base64(TinyBuffer()));
    // Mode 1 is LINES in glTF. TinyModel leaves the mode out, which means triangles.
    lines["meshes"][0]["primitives"][1]["mode"] = 1;
    nlohmann::json badIndex = TinyModel("data:application/octet-stream;base64," + Base64(TinyBuffer()));
    badIndex["accessors"][4]["count"] = 3;
    std::vector<uint8_t> buf = TinyBuffer();
    // Offset 144 is the low byte of the first index on a little-endian host, so 2, 1, 0 turns into
    // 9, 1, 0.
    buf[144] = 9;  // index 9 of a 3-vertex primitive
    badIndex["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(buf);
    const Case cases[] = {
        {"not json", "{ nope", "bad.gltf: "},
        {"lines", lines.dump(), "is not a triangle list"},
        {"index out of range", badIndex.dump(), "has a bad index"},
    };
    for (const Case& c : cases) {
        GltfModel model;
        std::string error;
        EXPECT_FALSE(GltfLoader::LoadFromMemory(
            {reinterpret_cast<const uint8_t*>(c.Text.data()), c.Text.size()}, "bad.gltf", "", model, error))
            << c.What;
        // rfind with position 0 can match at the very start or not at all, so this is a
        // starts-with test.
        EXPECT_EQ(error.rfind("bad.gltf: ", 0), 0u) << c.What << ": " << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.What << ": " << error;
    }
}

}  // namespace
}  // namespace Engine::Gfx
