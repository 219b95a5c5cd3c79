// The editable mesh of one UI graphic: vertices (position, colour, uv0, uv1) and 16-bit triangle
// indices in the graphic's own rectangle space. Graphics fill it when their mesh is rebuilt; mesh
// effects (IMeshModifier) then read and rewrite vertices, most often the second texture coordinate
// that the signed-distance shaders read.
//
// Usage inside ModifyMesh:
//   for (int i = 0; i < list.Count(); ++i) { UIVertex v = list.Get(i); v.Uv1 = {...}; list.Set(i, v); }
// Errors: Get of an index out of range returns a default vertex and Set ignores it; nothing is logged,
// since effects loop over Count() and cannot reach such an index by accident.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine::UI {

struct UIVertex {
    glm::vec3 Position{0.f};
    glm::vec4 Color{1.f};
    glm::vec2 Uv0{0.f};
    glm::vec4 Uv1{0.f};
};

class VertexList {
public:
    int Count() const { return static_cast<int>(_vertices.size()); }
    UIVertex Get(int i) const;
    void Set(int i, const UIVertex& vertex);

    // Appends a vertex and returns its index.
    int AddVertex(const UIVertex& vertex);
    void AddTriangle(int a, int b, int c);
    // Four corners in order around the quad (bottom-left, top-left, top-right, bottom-right).
    void AddQuad(const UIVertex& a, const UIVertex& b, const UIVertex& c, const UIVertex& d);
    void Clear();

    int IndexCount() const { return static_cast<int>(_indices.size()); }
    std::span<const UIVertex> Vertices() const { return _vertices; }
    std::span<const uint16_t> Indices() const { return _indices; }

private:
    std::vector<UIVertex> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace Engine::UI
