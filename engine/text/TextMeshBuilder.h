// Turns laid-out glyph quads into mesh data for the SDF text shader: four vertices (position, colour,
// atlas uv) and six 16-bit indices per glyph, for screen-space UI meshes and world-space labels alike.
//
// Usage:
//   std::vector<TextVertex> vertices; std::vector<uint16_t> indices;
//   TextMeshBuilder::Append(quads, colour, vertices, indices);
//   TextMeshBuilder::Upload(*Gfx::Mesh::Get(mesh), vertices, indices);   // grows the buffers only when
//   needed renderer.SetMaterial(TextMeshBuilder::SharedMaterial(font));         // "Engine/Text", atlas bound
// Limits: a mesh holds at most MaxGlyphs glyphs (the 16-bit index range); Append stops there and says so.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Mesh.h"
#include "engine/text/TextLayout.h"

namespace Engine {

namespace Gfx {
class Material;
}

struct TextVertex {
    glm::vec3 Position;
    glm::vec4 Color;
    glm::vec2 Uv;
};

class TextMeshBuilder {
public:
    static constexpr int MaxGlyphs = 65536 / 4;
    static constexpr const char* ShaderPath = "engine/Text.shader";

    static std::span<const Gfx::VertexAttributeDescriptor> VertexLayout();

    // Appends the quads (in the z = `z` plane) with one colour. False when some did not fit.
    static bool Append(std::span<const GlyphQuad> quads, const glm::vec4& color,
                       std::vector<TextVertex>& vertices, std::vector<uint16_t>& indices, float z = 0.f);
    // Writes the data into `mesh` as one sub-mesh with bounds. The vertex and index buffers only grow,
    // so a label whose text changes every frame re-allocates nothing once it has reached its longest text.
    static void Upload(Gfx::Mesh& mesh, std::span<const TextVertex> vertices,
                       std::span<const uint16_t> indices);

    // One material per font for the text shader, with the font's atlas as "_MainTex".
    static std::shared_ptr<Gfx::Material> SharedMaterial(const std::shared_ptr<Font>& font);
};

}  // namespace Engine
