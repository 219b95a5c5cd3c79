/*
 * Stores a graphic's vertices and triangle indices as two parallel-growing lists; quads are built
 * from the vertex and triangle calls.
 */
#include "engine/ui/VertexList.h"

namespace Engine::UI {

UIVertex VertexList::Get(int i) const {
    if (i < 0 || i >= Count()) return {};
    return _vertices[static_cast<size_t>(i)];
}

void VertexList::Set(int i, const UIVertex& vertex) {
    if (i < 0 || i >= Count()) return;
    _vertices[static_cast<size_t>(i)] = vertex;
}

int VertexList::AddVertex(const UIVertex& vertex) {
    _vertices.push_back(vertex);
    return Count() - 1;
}

// The indices are narrowed to 16 bits without a check, so callers must pass 0 to 65535.
void VertexList::AddTriangle(int a, int b, int c) {
    _indices.push_back(static_cast<uint16_t>(a));
    _indices.push_back(static_cast<uint16_t>(b));
    _indices.push_back(static_cast<uint16_t>(c));
}

void VertexList::AddQuad(const UIVertex& a, const UIVertex& b, const UIVertex& c, const UIVertex& d) {
    const int base = Count();
    AddVertex(a);
    AddVertex(b);
    AddVertex(c);
    AddVertex(d);
    // Both triangles share the a-c diagonal: with base 4 they are 4, 5, 6 and 4, 6, 7.
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base, base + 2, base + 3);
}

void VertexList::Clear() {
    _vertices.clear();
    _indices.clear();
}

}  // namespace Engine::UI
