/*
 * Stores meshes in a handle pool and edits their CPU-side bytes, recording what a device has to
 * upload. Calls build on each other: the vertex layout sizes the streams, the index count sizes
 * the index buffer, and data and sub-meshes are then checked against those sizes. Size or layout
 * changes bump the layout version and empty the dirty ranges; data writes only widen a dirty
 * range. Bounds are derived from Float32 positions alone.
 */
#include "engine/gfx/Mesh.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/gfx/Device.h"
#include "engine/gfx/HandlePool.h"

namespace Engine::Gfx {
namespace {

HandlePool<Mesh, MeshHandle>& Meshes() {
    static HandlePool<Mesh, MeshHandle> pool;
    return pool;
}

}  // namespace

// Bytes per component, not per attribute; callers multiply by the dimension. The return after the
// switch covers values outside the enum.
int FormatSize(VertexAttributeFormat format) {
    switch (format) {
        case VertexAttributeFormat::Float32:
            return 4;
        case VertexAttributeFormat::Float16:
            return 2;
        case VertexAttributeFormat::UNorm8:
        case VertexAttributeFormat::SNorm8:
            return 1;
        case VertexAttributeFormat::UNorm16:
        case VertexAttributeFormat::SNorm16:
            return 2;
    }
    return 4;
}

MeshHandle Mesh::Create(std::string name) {
    return Meshes().Add(std::move(name));
}
Mesh* Mesh::Get(MeshHandle handle) {
    return Meshes().Get(handle);
}
int Mesh::LiveCount() {
    return Meshes().Count();
}

void Mesh::Destroy(MeshHandle handle) {
    if (!Meshes().Get(handle)) return;
    // The device is told while the handle still resolves; a stale handle has already returned
    // above, so no second notice goes out.
    Device::NotifyDestroyed(handle);
    Meshes().Remove(handle);
}

// Declares the layout and resets vertex contents: each stream is resized and zeroed, so data must
// be written again afterwards. Indices, sub-meshes and bounds stay as they were.
void Mesh::SetVertexBufferParams(int vertexCount, std::span<const VertexAttributeDescriptor> layout) {
    if (vertexCount < 0) {
        Log::Error("Mesh '", _name, "': negative vertex count ", vertexCount);
        return;
    }
    // Slots and strides are built in locals first, so a bad descriptor part-way through leaves the
    // mesh untouched.
    AttributeSlot attributes[VertexAttributeCount];
    int strides[MaxStreams] = {0, 0, 0, 0};
    for (const auto& d : layout) {
        const int a = static_cast<int>(d.Attribute);
        if (a < 0 || a >= VertexAttributeCount || d.Stream < 0 || d.Stream >= MaxStreams || d.Dimension < 1 ||
            d.Dimension > 4) {
            Log::Error("Mesh '", _name, "': bad vertex attribute (attribute ", a, ", stream ", d.Stream,
                       ", dimension ", d.Dimension, ")");
            return;
        }
        if (attributes[a].Present) {
            Log::Error("Mesh '", _name, "': vertex attribute ", a, " declared twice");
            return;
        }
        // The offset is the stream's stride so far, so attributes pack in the order they are
        // declared. Example in one stream: Float32 x3 sits at 0 and takes 12 bytes; UNorm8 x3 sits
        // at 12 and its 3 bytes round up to 4, giving a stride of 16.
        attributes[a] = AttributeSlot{true, d, strides[d.Stream]};
        // GL wants each attribute 4-byte aligned within its stream.
        strides[d.Stream] += (FormatSize(d.Format) * d.Dimension + 3) & ~3;
    }
    _vertexCount = vertexCount;
    for (int i = 0; i < VertexAttributeCount; ++i)
        _attributes[i] = attributes[i];
    for (int s = 0; s < MaxStreams; ++s) {
        _strides[s] = strides[s];
        _streams[s].assign(static_cast<size_t>(strides[s]) * vertexCount, 0);
        // Old ranges refer to the previous buffer sizes; the version bump below makes the device
        // re-create its buffers instead.
        _streamDirty[s] = {};
    }
    ++_layoutVersion;
}

void Mesh::SetVertexBufferBytes(const void* data, size_t elementSize, size_t elementCount, int dataStart,
                                int meshBufferStart, int count, int stream, uint32_t /*flags*/) {
    // The fast path skips validation of the content, but never writes outside the buffers.
    if (stream < 0 || stream >= MaxStreams || _strides[stream] == 0) {
        Log::Error("Mesh '", _name, "': vertex stream ", stream, " is not declared");
        return;
    }
    // Elements are copied as raw bytes, so a source struct must match the stride exactly, padding
    // included.
    if (static_cast<int>(elementSize) != _strides[stream]) {
        Log::Error("Mesh '", _name, "': element size ", elementSize, " does not match stream ", stream,
                   " stride ", _strides[stream]);
        return;
    }
    if (count < 0 || dataStart < 0 || meshBufferStart < 0 ||
        static_cast<size_t>(dataStart) + count > elementCount || meshBufferStart + count > _vertexCount) {
        Log::Error("Mesh '", _name, "': vertex range out of bounds (data ", dataStart, "+", count, " of ",
                   elementCount, ", mesh ", meshBufferStart, "+", count, " of ", _vertexCount, ")");
        return;
    }
    if (count == 0) return;
    const size_t begin = static_cast<size_t>(meshBufferStart) * elementSize;
    const size_t bytes = static_cast<size_t>(count) * elementSize;
    std::memcpy(_streams[stream].data() + begin, static_cast<const uint8_t*>(data) + dataStart * elementSize,
                bytes);
    // Ranges merge into one span: writes to bytes 0-12 and 120-132 leave 0-132 dirty, including
    // the unchanged bytes between.
    _streamDirty[stream].Add(begin, begin + bytes);
}

void Mesh::SetVertices(std::span<const glm::vec3> positions, std::span<const glm::vec3> normals,
                       std::span<const glm::vec4> colors, std::span<const glm::vec2> uv0) {
    // The position count sets the vertex count, and the lengths are compared before anything is
    // changed.
    const size_t n = positions.size();
    if ((!normals.empty() && normals.size() != n) || (!colors.empty() && colors.size() != n) ||
        (!uv0.empty() && uv0.size() != n)) {
        Log::Error("Mesh '", _name, "': vertex arrays differ in length");
        return;
    }
    std::vector<VertexAttributeDescriptor> layout{
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3}};
    if (!normals.empty()) layout.push_back({VertexAttribute::Normal, VertexAttributeFormat::Float32, 3});
    if (!colors.empty()) layout.push_back({VertexAttribute::Color, VertexAttributeFormat::Float32, 4});
    if (!uv0.empty()) layout.push_back({VertexAttribute::TexCoord0, VertexAttributeFormat::Float32, 2});
    // Every descriptor keeps the default stream 0. With positions, normals and uv0 the offsets are
    // 0, 12 and 24, and the stride is 32.
    SetVertexBufferParams(static_cast<int>(n), layout);
    // Scatters one tightly packed array into the interleaved stream. It reads the slot offset and
    // stride, so the layout must be set first.
    auto write = [&](VertexAttribute a, const void* src, size_t size) {
        const AttributeSlot& slot = Attribute(a);
        for (size_t i = 0; i < n; ++i)
            std::memcpy(_streams[0].data() + i * _strides[0] + slot.Offset,
                        static_cast<const uint8_t*>(src) + i * size, size);
    };
    write(VertexAttribute::Position, positions.data(), sizeof(glm::vec3));
    if (!normals.empty()) write(VertexAttribute::Normal, normals.data(), sizeof(glm::vec3));
    if (!colors.empty()) write(VertexAttribute::Color, colors.data(), sizeof(glm::vec4));
    if (!uv0.empty()) write(VertexAttribute::TexCoord0, uv0.data(), sizeof(glm::vec2));
    // The writes above bypass SetVertexBufferBytes, so the whole stream is marked here.
    _streamDirty[0].Add(0, _streams[0].size());
}

// Discards the old indices and fills with zeros. Sub-meshes keep their ranges, so they need
// setting again when the new count no longer covers them.
void Mesh::SetIndexBufferParams(int indexCount) {
    if (indexCount < 0) {
        Log::Error("Mesh '", _name, "': negative index count ", indexCount);
        return;
    }
    _indices.assign(static_cast<size_t>(indexCount), 0);
    _indexDirty = {};
    ++_layoutVersion;
}

void Mesh::SetIndexBufferData(std::span<const uint16_t> data, int dataStart, int meshBufferStart, int count,
                              uint32_t flags) {
    if (count < 0 || dataStart < 0 || meshBufferStart < 0 ||
        static_cast<size_t>(dataStart) + count > data.size() ||
        static_cast<size_t>(meshBufferStart) + count > _indices.size()) {
        Log::Error("Mesh '", _name, "': index range out of bounds (data ", dataStart, "+", count, " of ",
                   data.size(), ", mesh ", meshBufferStart, "+", count, " of ", _indices.size(), ")");
        return;
    }
    // Indices are checked before the copy, so one bad value rejects the whole call. The comparison
    // uses the raw index without any BaseVertex, and needs the vertex count to be set already.
    if (!(flags & MeshUpdateFlags::DontValidateIndices)) {
        for (int i = 0; i < count; ++i) {
            if (data[dataStart + i] >= _vertexCount) {
                Log::Error("Mesh '", _name, "': index ", data[dataStart + i], " at ", dataStart + i,
                           " is not below the vertex count ", _vertexCount);
                return;
            }
        }
    }
    if (count == 0) return;
    std::memcpy(_indices.data() + meshBufferStart, data.data() + dataStart, sizeof(uint16_t) * count);
    // Dirty ranges are in bytes, not indices: 3 indices written at position 6 mark bytes 12 to 18.
    MarkIndicesDirty(meshBufferStart * sizeof(uint16_t), (meshBufferStart + count) * sizeof(uint16_t));
}

// Existing entries below the new count are kept; added ones start as empty triangle ranges.
void Mesh::SetSubMeshCount(int count) {
    if (count < 0) return;
    _subMeshes.resize(static_cast<size_t>(count));
}

void Mesh::SetSubMesh(int index, const SubMeshDescriptor& desc, uint32_t flags) {
    if (index < 0 || index >= SubMeshCount()) {
        Log::Error("Mesh '", _name, "': sub-mesh ", index, " out of range (", SubMeshCount(), ")");
        return;
    }
    // The range is checked against the current index count, so the index buffer has to be sized
    // first.
    if (desc.IndexStart < 0 || desc.IndexCount < 0 ||
        static_cast<size_t>(desc.IndexStart) + desc.IndexCount > _indices.size()) {
        Log::Error("Mesh '", _name, "': sub-mesh ", index, " indices ", desc.IndexStart, "+", desc.IndexCount,
                   " exceed the index count ", _indices.size());
        return;
    }
    SubMeshDescriptor d = desc;
    // Without the flag, the caller's SubBounds is replaced and the mesh bounds are refreshed too.
    // With it, SubBounds is stored as given and the mesh bounds stay put.
    if (!(flags & MeshUpdateFlags::DontRecalculateBounds)) {
        d.SubBounds = ComputeBounds(d.IndexStart, d.IndexCount, d.BaseVertex);
        _subMeshes[index] = d;
        RecalculateBounds();
        return;
    }
    _subMeshes[index] = d;
}

// The order matters: sizing the buffer makes room for the data, and the sub-mesh ranges are
// checked against that size. Vertices must already be in place, since the indices are validated
// and the bounds computed from them.
void Mesh::SetIndices(std::span<const uint16_t> indices, std::span<const SubMeshDescriptor> subMeshes) {
    SetIndexBufferParams(static_cast<int>(indices.size()));
    SetIndexBufferData(indices, 0, 0, static_cast<int>(indices.size()));
    SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (size_t i = 0; i < subMeshes.size(); ++i)
        SetSubMesh(static_cast<int>(i), subMeshes[i]);
    // Covers an empty sub-mesh list, where no SetSubMesh call has refreshed the bounds.
    RecalculateBounds();
}

glm::vec3 Mesh::Position(int i) const {
    const AttributeSlot& p = Attribute(VertexAttribute::Position);
    if (!p.Present || p.Desc.Format != VertexAttributeFormat::Float32 || i < 0 || i >= _vertexCount)
        return {};
    float v[4] = {0.f, 0.f, 0.f, 0.f};
    std::memcpy(v,
                _streams[p.Desc.Stream].data() + static_cast<size_t>(i) * _strides[p.Desc.Stream] + p.Offset,
                sizeof(float) * std::min(p.Desc.Dimension, 3));
    return {v[0], v[1], v[2]};
}

// Covers only the vertices this index range reaches. The base vertex is added first, so index 2
// with base 4 reads vertex 6.
Bounds Mesh::ComputeBounds(int indexStart, int indexCount, int baseVertex) const {
    const AttributeSlot& p = Attribute(VertexAttribute::Position);
    if (!p.Present || p.Desc.Format != VertexAttributeFormat::Float32 || indexCount == 0) return {};
    glm::vec3 lo(0.f), hi(0.f);
    bool first = true;
    for (int k = 0; k < indexCount; ++k) {
        const int v = _indices[indexStart + k] + baseVertex;
        // Indices can be stored unvalidated, and the base can shift them out of range, so such
        // vertices are skipped. If none remain, the box is built from zero corners.
        if (v < 0 || v >= _vertexCount) continue;
        const glm::vec3 q = Position(v);
        lo = first ? q : glm::min(lo, q);
        hi = first ? q : glm::max(hi, q);
        first = false;
    }
    return Bounds::FromMinMax(lo, hi);
}

// Walks the whole vertex buffer, so vertices that no index refers to also widen the box.
void Mesh::RecalculateBounds() {
    const AttributeSlot& p = Attribute(VertexAttribute::Position);
    if (!p.Present || p.Desc.Format != VertexAttributeFormat::Float32 || _vertexCount == 0) return;
    glm::vec3 lo = Position(0), hi = lo;
    for (int i = 1; i < _vertexCount; ++i) {
        const glm::vec3 q = Position(i);
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    _bounds = Bounds::FromMinMax(lo, hi);
}

int Mesh::StreamCount() const {
    int n = 0;
    for (int s = 0; s < MaxStreams; ++s)
        if (_strides[s] > 0) n = s + 1;
    return n;
}

// Forgets pending ranges without touching the data or the layout version. Clearing before an
// upload would lose those changes for the device.
void Mesh::ClearDirty() {
    for (auto& d : _streamDirty)
        d = {};
    _indexDirty = {};
}

}  // namespace Engine::Gfx
