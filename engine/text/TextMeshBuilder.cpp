/*
 * Expands glyph quads into vertex and index arrays, copies them into a mesh, and hands out the
 * material that goes with a font. Append may run several times on the same two vectors, each call
 * numbering its indices from the vertices already there; Upload then takes both as one whole text.
 * SharedMaterial stands apart from that path and keeps its results in a map that lives as long as
 * the process.
 */
#include "engine/text/TextMeshBuilder.h"

#include <algorithm>
#include <map>

#include "engine/base/Log.h"
#include "engine/fx/EngineShaders.h"
#include "engine/gfx/Material.h"
#include "engine/text/Font.h"

namespace Engine {

std::span<const Gfx::VertexAttributeDescriptor> TextMeshBuilder::VertexLayout() {
    // Mirrors TextVertex field by field, 3 + 4 + 2 floats or 36 bytes, so a change to one needs
    // the same change in the other.
    static const Gfx::VertexAttributeDescriptor layout[] = {
        {Gfx::VertexAttribute::Position, Gfx::VertexAttributeFormat::Float32, 3, 0},
        {Gfx::VertexAttribute::Color, Gfx::VertexAttributeFormat::Float32, 4, 0},
        {Gfx::VertexAttribute::TexCoord0, Gfx::VertexAttributeFormat::Float32, 2, 0},
    };
    return layout;
}

bool TextMeshBuilder::Append(std::span<const GlyphQuad> quads, const glm::vec4& color,
                             std::vector<TextVertex>& vertices, std::vector<uint16_t>& indices, float z) {
    for (const GlyphQuad& q : quads) {
        // The limit is 65536 vertices, so the last quad starts at 65532 and its highest index,
        // 65535, still fits 16 bits. Quads added before a false return stay in the vectors.
        if (vertices.size() + 4 > static_cast<size_t>(MaxGlyphs) * 4) return false;
        const auto base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({{q.Min.x, q.Min.y, z}, color, {q.UvMin.x, q.UvMin.y}});
        vertices.push_back({{q.Min.x, q.Max.y, z}, color, {q.UvMin.x, q.UvMax.y}});
        vertices.push_back({{q.Max.x, q.Max.y, z}, color, {q.UvMax.x, q.UvMax.y}});
        vertices.push_back({{q.Max.x, q.Min.y, z}, color, {q.UvMax.x, q.UvMin.y}});
        // Clockwise seen from -z, the side a label faces its viewer with.
        const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
        indices.insert(indices.end(), quad, quad + 6);
    }
    return true;
}

void TextMeshBuilder::Upload(Gfx::Mesh& mesh, std::span<const TextVertex> vertices,
                             std::span<const uint16_t> indices) {
    const int vertexCount = static_cast<int>(vertices.size());
    const int indexCount = static_cast<int>(indices.size());
    // The stride test catches a mesh that was set up with another vertex layout, even when it has
    // room enough.
    if (mesh.VertexCount() < vertexCount || mesh.StreamStride(0) != static_cast<int>(sizeof(TextVertex)))
        mesh.SetVertexBufferParams(std::max(vertexCount, 4), VertexLayout());
    if (mesh.IndexCount() < indexCount) mesh.SetIndexBufferParams(std::max(indexCount, 6));
    if (vertexCount > 0)
        mesh.SetVertexBufferData(vertices, 0, 0, vertexCount, 0, Gfx::MeshUpdateFlags::NoChecks);
    if (indexCount > 0) mesh.SetIndexBufferData(indices, 0, 0, indexCount, Gfx::MeshUpdateFlags::NoChecks);
    if (mesh.SubMeshCount() != 1) mesh.SetSubMeshCount(1);
    Gfx::Bounds bounds;
    if (vertexCount > 0) {
        glm::vec3 lo = vertices[0].Position, hi = lo;
        for (const TextVertex& v : vertices) {
            lo = glm::min(lo, v.Position);
            hi = glm::max(hi, v.Position);
        }
        bounds = Gfx::Bounds::FromMinMax(lo, hi);
    }
    // The buffers may still hold the tail of a longer earlier text. The index count keeps the
    // sub-mesh to the current one, such as 12 indices for two glyphs.
    Gfx::SubMeshDescriptor sub;
    sub.IndexStart = 0;
    sub.IndexCount = indexCount;
    sub.SubBounds = bounds;
    mesh.SetSubMesh(0, sub, Gfx::MeshUpdateFlags::NoChecks);
    mesh.SetBounds(bounds);
}

std::shared_ptr<Gfx::Material> TextMeshBuilder::SharedMaterial(const std::shared_ptr<Font>& font) {
    // Never destroyed, like the font cache: the fonts it holds release textures when they go.
    static auto& materials =
        *new std::map<const Font*, std::pair<std::shared_ptr<Font>, std::shared_ptr<Gfx::Material>>>();
    if (!font) return nullptr;
    auto& entry = materials[font.get()];
    if (!entry.second || !Gfx::Shader::Get(entry.second->GetShader())) {
        // Holding the font keeps its address from being reused by another font, which would
        // otherwise find this entry under the same key.
        entry.first = font;
        entry.second = std::make_shared<Gfx::Material>(EngineShaders::Load(ShaderPath), "Text");
    }
    // The atlas texture may have been re-made since the material was.
    static const int mainTex = Gfx::Shader::PropertyToID("_MainTex");
    entry.second->SetTexture(mainTex, font->AtlasTexture());
    return entry.second;
}

}  // namespace Engine
