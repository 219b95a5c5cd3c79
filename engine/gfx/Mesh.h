// Meshes: vertex data in a declared layout (attribute, format, dimension, stream), 16-bit indices,
// sub-meshes and bounds, owned by a handle registry. A mesh is plain CPU data; a device uploads it
// when first drawn and afterwards uploads only the ranges that changed.
//
// Usage (a dynamic, positions-only mesh):
//   MeshHandle h = Mesh::Create("Snow");
//   Mesh& m = *Mesh::Get(h);
//   m.MarkDynamic();
//   VertexAttributeDescriptor layout[] = {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
//   m.SetVertexBufferParams(count, layout);
//   m.SetVertexBufferData<glm::vec3>(positions, 0, 0, count, 0, MeshUpdateFlags::NoChecks);
//   m.SetIndexBufferParams(indexCount);
//   m.SetIndexBufferData(indices, 0, 0, indexCount, MeshUpdateFlags::NoChecks);
//   m.SetSubMeshCount(1); m.SetSubMesh(0, {0, indexCount}, MeshUpdateFlags::DontRecalculateBounds);
//   m.SetBounds(bounds);
//   ... each frame: m.SetVertexBufferData<glm::vec3>(positions, 0, 0, count, 0, MeshUpdateFlags::NoChecks);
//
// Errors: calls with out-of-range arguments or a struct size that does not match the stream stride
// log an error and change nothing. Index values are checked against the vertex count unless
// DontValidateIndices is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Bounds.h"
#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

enum class VertexAttribute : uint8_t {
    Position,
    Normal,
    Tangent,
    Color,
    TexCoord0,
    TexCoord1,
    TexCoord2,
    TexCoord3,
};
constexpr int VertexAttributeCount = 8;

enum class VertexAttributeFormat : uint8_t { Float32, Float16, UNorm8, SNorm8, UNorm16, SNorm16 };
int FormatSize(VertexAttributeFormat format);

struct VertexAttributeDescriptor {
    VertexAttribute Attribute = VertexAttribute::Position;
    VertexAttributeFormat Format = VertexAttributeFormat::Float32;
    int Dimension = 3;  // 1..4
    int Stream = 0;     // 0..3
};

struct SubMeshDescriptor {
    int IndexStart = 0;
    int IndexCount = 0;
    MeshTopology Topology = MeshTopology::Triangles;
    int BaseVertex = 0;
    Bounds SubBounds{};  // filled by SetSubMesh unless DontRecalculateBounds
};

// Bit flags of the Set* calls.
namespace MeshUpdateFlags {
constexpr uint32_t Default = 0;
constexpr uint32_t DontValidateIndices = 1;
constexpr uint32_t DontRecalculateBounds = 8;
// The snow path: no index validation, no bounds recalculation.
constexpr uint32_t NoChecks = DontValidateIndices | DontRecalculateBounds;
}  // namespace MeshUpdateFlags

class Mesh {
public:
    static constexpr int MaxStreams = 4;

    // Where an attribute sits: stream, byte offset within a vertex of that stream.
    struct AttributeSlot {
        bool Present = false;
        VertexAttributeDescriptor Desc;
        int Offset = 0;
    };
    // Byte range of a buffer that changed since the device last uploaded it (empty when Begin >= End).
    struct DirtyRange {
        size_t Begin = 0;
        size_t End = 0;
        bool Empty() const { return Begin >= End; }
        void Add(size_t b, size_t e) {
            if (Empty()) {
                Begin = b;
                End = e;
            } else {
                Begin = std::min(Begin, b);
                End = std::max(End, e);
            }
        }
    };

    explicit Mesh(std::string name = {}) : _name(std::move(name)) {}

    // --- Registry -------------------------------------------------------------------------------
    static MeshHandle Create(std::string name = {});
    static Mesh* Get(MeshHandle handle);
    static void Destroy(MeshHandle handle);
    static int LiveCount();

    // --- Layout and vertex data -----------------------------------------------------------------
    void SetVertexBufferParams(int vertexCount, std::span<const VertexAttributeDescriptor> layout);
    // Copies `count` elements of `data` from `dataStart` into the stream at vertex `meshBufferStart`.
    template <typename T>
    void SetVertexBufferData(std::span<const T> data, int dataStart, int meshBufferStart, int count,
                             int stream = 0, uint32_t flags = MeshUpdateFlags::Default) {
        SetVertexBufferBytes(data.data(), sizeof(T), data.size(), dataStart, meshBufferStart, count, stream,
                             flags);
    }
    template <typename T>
    void SetVertexBufferData(const std::vector<T>& data, int dataStart, int meshBufferStart, int count,
                             int stream = 0, uint32_t flags = MeshUpdateFlags::Default) {
        SetVertexBufferData(std::span<const T>(data), dataStart, meshBufferStart, count, stream, flags);
    }
    void SetVertexBufferBytes(const void* data, size_t elementSize, size_t elementCount, int dataStart,
                              int meshBufferStart, int count, int stream, uint32_t flags);

    // Convenience for built meshes: one interleaved stream of position, then normal, colour and uv0
    // for the arrays that are not empty (each must match the position count).
    void SetVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals = {},
                     std::span<const glm::vec4> colors = {}, std::span<const glm::vec2> uv0 = {});

    // --- Indices and sub-meshes -----------------------------------------------------------------
    void SetIndexBufferParams(int indexCount);
    void SetIndexBufferData(std::span<const uint16_t> data, int dataStart, int meshBufferStart, int count,
                            uint32_t flags = MeshUpdateFlags::Default);
    void SetSubMeshCount(int count);
    void SetSubMesh(int index, const SubMeshDescriptor& desc, uint32_t flags = MeshUpdateFlags::Default);
    // Convenience: replaces all indices and sub-meshes at once (validated, bounds recalculated).
    void SetIndices(std::span<const uint16_t> indices, std::span<const SubMeshDescriptor> subMeshes);

    // --- Bounds ---------------------------------------------------------------------------------
    const Bounds& GetBounds() const { return _bounds; }
    void SetBounds(const Bounds& b) { _bounds = b; }
    // From the positions (Float32, dimension >= 3); leaves the bounds alone when there are none.
    void RecalculateBounds();

    // --- Reading --------------------------------------------------------------------------------
    const std::string& Name() const { return _name; }
    int VertexCount() const { return _vertexCount; }
    int IndexCount() const { return static_cast<int>(_indices.size()); }
    int SubMeshCount() const { return static_cast<int>(_subMeshes.size()); }
    const SubMeshDescriptor& GetSubMesh(int i) const { return _subMeshes[i]; }
    const std::vector<uint16_t>& Indices() const { return _indices; }
    const AttributeSlot& Attribute(VertexAttribute a) const { return _attributes[static_cast<int>(a)]; }
    int StreamCount() const;
    int StreamStride(int stream) const { return _strides[stream]; }
    const std::vector<uint8_t>& StreamData(int stream) const { return _streams[stream]; }
    // Reads the position of vertex i (zero when there are no Float32 positions).
    glm::vec3 Position(int i) const;

    // Frequently updated meshes get a dynamic GPU buffer.
    void MarkDynamic() { _dynamic = true; }
    bool IsDynamic() const { return _dynamic; }

    // --- Device bookkeeping ---------------------------------------------------------------------
    // Bumped whenever the layout or sizes change: the device then re-creates its buffers.
    uint32_t LayoutVersion() const { return _layoutVersion; }
    const DirtyRange& StreamDirty(int stream) const { return _streamDirty[stream]; }
    const DirtyRange& IndexDirty() const { return _indexDirty; }
    void ClearDirty();

private:
    void MarkIndicesDirty(size_t b, size_t e) { _indexDirty.Add(b, e); }
    Bounds ComputeBounds(int indexStart, int indexCount, int baseVertex) const;

    std::string _name;
    int _vertexCount = 0;
    AttributeSlot _attributes[VertexAttributeCount];
    int _strides[MaxStreams] = {0, 0, 0, 0};
    std::vector<uint8_t> _streams[MaxStreams];
    std::vector<uint16_t> _indices;
    std::vector<SubMeshDescriptor> _subMeshes;
    Bounds _bounds;
    bool _dynamic = false;
    uint32_t _layoutVersion = 1;
    DirtyRange _streamDirty[MaxStreams];
    DirtyRange _indexDirty;
};

}  // namespace Engine::Gfx
