/*
 * Turns glTF bytes into engine meshes and a flat node list with tinygltf as the parser, and
 * compiles that library's implementation into this translation unit. Load reads the file and hands
 * its bytes to LoadFromMemory, which runs CheckContainer before the parser sees them, then builds
 * each mesh and copies the nodes. While parsing, the library reaches the disk through callbacks
 * that share one FsContext, so buffer files are read from below the base folder. BuildMesh gathers
 * all primitives of a glTF mesh in CPU arrays and creates the engine mesh as its last step, so a
 * refused mesh leaves no handle behind. A failure after that point destroys the meshes built
 * before it.
 */
#include "engine/gfx/GltfLoader.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <tiny_gltf.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "engine/assets/FileRead.h"
#include "engine/gfx/Mesh.h"

namespace Engine::Gfx {
namespace {

namespace fs = std::filesystem;

// Passed to the file callbacks as their void* user argument. It must outlive the parse, because
// the library keeps a pointer to it and not a copy.
struct FsContext {
    std::string BaseDir;
};

// Compares canonical paths, so ".." parts and symbolic links are resolved before the test. A plain
// prefix match is not enough: with base /data/a, the target /data/ab.bin shares the prefix, but
// the character after it is 'b' and not '/', so it is outside. The folder itself does not count as
// inside either.
bool Inside(const std::string& path, const FsContext& ctx) {
    // An empty base folder means that no external file may be read.
    if (ctx.BaseDir.empty()) return false;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(ctx.BaseDir, ec);
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const std::string b = base.string(), t = target.string();
    return t.size() > b.size() && t.compare(0, b.size(), b) == 0 && (t[b.size()] == '/' || b.back() == '/');
}

// A file outside the base folder is reported as absent, just like one that does not exist. The
// error_code overload keeps file system errors from being thrown through the library.
bool FileExists(const std::string& path, void* user) {
    const auto& ctx = *static_cast<FsContext*>(user);
    std::error_code ec;
    return Inside(path, ctx) && fs::is_regular_file(path, ec);
}

// Paths are used literally: "~" and environment variables in a buffer's URI are not expanded.
std::string ExpandPath(const std::string& path, void*) {
    return path;
}

// Repeats the folder check itself and does not rely on FileExists having been asked first.
// Messages are appended, since the library collects its errors in the same string, and end in a
// newline that LoadFromMemory strips from the end of the final text.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto& ctx = *static_cast<FsContext*>(user);
    if (!Inside(path, ctx)) {
        if (err) *err += "refused to read '" + path + "' from outside the file's folder\n";
        return false;
    }
    std::string why;
    auto bytes = ReadRegularFile(path, &why);
    if (!bytes) {
        if (err) *err += "cannot read '" + path + "': " + why + "\n";
        return false;
    }
    *out = std::move(*bytes);
    return true;
}

bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported\n";
    return false;
}

// Images are not decoded here: the game's textures are PNG files of their own.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Reporting success lets the parse go on with the image left undecoded; false would make the
    // library treat the image as failed.
    return true;
}

// Reads accessor element i as up to 4 floats (normalised integers are scaled to 0..1 or -1..1).
bool ReadFloats(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, float out[4]) {
    // Components the accessor lacks are left untouched, so callers fill `out` with defaults first:
    // an RGB colour keeps the caller's alpha of 1. Every refusal comes before the first write, so
    // the defaults also survive a failed read. An accessor without a buffer view is refused.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return false;
    const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return false;
    const tinygltf::Buffer& buf = m.buffers[view.buffer];
    const int comps = tinygltf::GetNumComponentsInType(a.type);
    const int compSize = tinygltf::GetComponentSizeInBytes(a.componentType);
    // The library returns -1 for a type or component type it does not know. That has to be caught
    // here, before the casts to size_t turn it into a huge size.
    if (comps < 1 || comps > 4 || compSize < 1) return false;
    const size_t elementSize = static_cast<size_t>(comps) * static_cast<size_t>(compSize);
    // A byteStride of 0 means tightly packed elements; otherwise it is the distance between
    // element starts in an interleaved buffer.
    const size_t stride = view.byteStride ? view.byteStride : elementSize;
    // The offsets come from the file: any of these sums may wrap, so each one is checked.
    size_t offset = 0, step = 0, end = 0;
    // Example: view offset 100, accessor offset 12, stride 32 and i = 2 give offset 112 + 64 =
    // 176. A vec3 of floats then ends at 188, so the buffer must hold at least 188 bytes.
    if (__builtin_add_overflow(view.byteOffset, a.byteOffset, &offset) ||
        __builtin_mul_overflow(i, stride, &step) || __builtin_add_overflow(offset, step, &offset) ||
        __builtin_add_overflow(offset, elementSize, &end) || end > buf.data.size())
        return false;
    const unsigned char* p = buf.data.data() + offset;
    for (int c = 0; c < comps; ++c) {
        const unsigned char* q = p + std::ptrdiff_t{c} * compSize;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                // Copied with memcpy because the offsets come from the file and need not be
                // aligned for a float.
                std::memcpy(&out[c], q, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                const float v = static_cast<float>(q[0]);
                out[c] = a.normalized ? v / 255.f : v;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const float v = static_cast<float>(static_cast<int8_t>(q[0]));
                // A signed byte reaches -128, and -128 / 127 is about -1.008, so the result is
                // clamped to -1. The signed short case does the same for -32768.
                out[c] = a.normalized ? std::max(v / 127.f, -1.f) : v;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, q, 2);
                out[c] = a.normalized ? static_cast<float>(v) / 65535.f : static_cast<float>(v);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t v;
                std::memcpy(&v, q, 2);
                out[c] =
                    a.normalized ? std::max(static_cast<float>(v) / 32767.f, -1.f) : static_cast<float>(v);
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t v;
                std::memcpy(&v, q, 4);
                out[c] = static_cast<float>(v);
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

// Indices are unsigned bytes, shorts or ints; they are read as integers (a float would round large
// ones and a negative one would not convert).
bool ReadIndex(const tinygltf::Model& m, const tinygltf::Accessor& a, size_t i, uint32_t& out) {
    // Applies the same view, buffer and overflow checks as ReadFloats, but accepts only scalars of
    // the three unsigned types. The size computed below is therefore 1, 2 or 4, which is what the
    // final branches rely on.
    if (a.type != TINYGLTF_TYPE_SCALAR) return false;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        return false;
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return false;
    const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return false;
    const tinygltf::Buffer& buf = m.buffers[view.buffer];
    const size_t size = static_cast<size_t>(tinygltf::GetComponentSizeInBytes(a.componentType));
    const size_t stride = view.byteStride ? view.byteStride : size;
    size_t offset = 0, step = 0, end = 0;
    if (__builtin_add_overflow(view.byteOffset, a.byteOffset, &offset) ||
        __builtin_mul_overflow(i, stride, &step) || __builtin_add_overflow(offset, step, &offset) ||
        __builtin_add_overflow(offset, size, &end) || end > buf.data.size())
        return false;
    const unsigned char* p = buf.data.data() + offset;
    if (size == 1) {
        out = p[0];
    } else if (size == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        out = v;
    } else {
        std::memcpy(&out, p, 4);
    }
    return true;
}

// Returns null both when the primitive lacks the attribute and when its accessor number is out of
// range, so callers treat the two alike. The pointer refers into the model and is valid while
// m.accessors is unchanged.
const tinygltf::Accessor* AttributeAccessor(const tinygltf::Model& m, const tinygltf::Primitive& p,
                                            const char* name) {
    auto it = p.attributes.find(name);
    if (it == p.attributes.end() || it->second < 0 || it->second >= static_cast<int>(m.accessors.size()))
        return nullptr;
    return &m.accessors[it->second];
}

// Merges all primitives into one vertex array and one index array, with one sub-mesh each. On
// failure `error` is set and `out` may hold some base colours already, so the caller must discard
// it.
bool BuildMesh(const tinygltf::Model& m, const tinygltf::Mesh& gm, const std::string& label, GltfMesh& out,
               std::string& error) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> uvs;
    std::vector<uint16_t> indices;
    std::vector<SubMeshDescriptor> subs;
    // The sub-meshes share one vertex layout, so an attribute found in any primitive is written
    // for all of them, with defaults where a primitive lacks it. This keeps each optional array
    // either empty or exactly as long as `positions`.
    bool anyNormal = false, anyColor = false, anyUv = false;
    if (gm.primitives.empty()) {
        error = label + ": mesh '" + gm.name + "' has no primitives";
        return false;
    }
    for (const auto& p : gm.primitives) {
        anyNormal |= AttributeAccessor(m, p, "NORMAL") != nullptr;
        anyColor |= AttributeAccessor(m, p, "COLOR_0") != nullptr;
        anyUv |= AttributeAccessor(m, p, "TEXCOORD_0") != nullptr;
    }
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        // A mode of -1 is one left unset, and glTF's default is a triangle list.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
            error = label + ": mesh '" + gm.name + "' primitive " + std::to_string(pi) +
                    " is not a triangle list";
            return false;
        }
        const tinygltf::Accessor* pos = AttributeAccessor(m, p, "POSITION");
        if (!pos) {
            error = label + ": mesh '" + gm.name + "' primitive " + std::to_string(pi) + " has no POSITION";
            return false;
        }
        // Where this primitive's vertices begin in the merged array; its own indices count from 0
        // and are shifted by this amount.
        const size_t base = positions.size();
        if (pos->count == 0) {
            error = label + ": mesh '" + gm.name + "' primitive " + std::to_string(pi) + " has no vertices";
            return false;
        }
        // The first test keeps the sum in the second from wrapping on a huge count. With at most
        // 65535 vertices the highest index is 65534, which fits uint16_t.
        if (pos->count > 65535 || base + pos->count > 65535) {
            error = label + ": mesh '" + gm.name + "' has more than 65535 vertices (16-bit indices)";
            return false;
        }
        const tinygltf::Accessor* nrm = AttributeAccessor(m, p, "NORMAL");
        const tinygltf::Accessor* col = AttributeAccessor(m, p, "COLOR_0");
        const tinygltf::Accessor* uv = AttributeAccessor(m, p, "TEXCOORD_0");
        for (size_t v = 0; v < pos->count; ++v) {
            // An unreadable position fails the load, whereas the optional attributes below fall
            // back to their defaults.
            float f[4] = {0, 0, 0, 1};
            if (!ReadFloats(m, *pos, v, f)) {
                error = label + ": mesh '" + gm.name + "' POSITION accessor out of range";
                return false;
            }
            positions.emplace_back(-f[0], f[1], f[2]);
            if (anyNormal) {
                // Straight up is the normal for vertices that have none or whose normal cannot be
                // read.
                float n[4] = {0, 1, 0, 0};
                if (nrm && !ReadFloats(m, *nrm, v, n)) n[0] = 0, n[1] = 1, n[2] = 0;
                normals.emplace_back(-n[0], n[1], n[2]);
            }
            if (anyColor) {
                // White is the default for vertices without a readable colour.
                float c[4] = {1, 1, 1, 1};
                if (col) ReadFloats(m, *col, v, c);
                colors.emplace_back(c[0], c[1], c[2], c[3]);
            }
            if (anyUv) {
                float t[4] = {0, 0, 0, 0};
                if (uv) ReadFloats(m, *uv, v, t);
                // glTF's v runs downward from the top of the image; ours upward from the bottom.
                uvs.emplace_back(t[0], 1.f - t[1]);
            }
        }
        SubMeshDescriptor sub;
        sub.IndexStart = static_cast<int>(indices.size());
        // Without an index accessor to use, the vertices are drawn in the order they are stored,
        // three to a triangle.
        if (p.indices >= 0 && p.indices < static_cast<int>(m.accessors.size())) {
            const tinygltf::Accessor& ia = m.accessors[p.indices];
            for (size_t k = 0; k < ia.count; ++k) {
                uint32_t idx = 0;
                // The index is compared with this primitive's own vertex count before `base` is
                // added, so it cannot reach another primitive's vertices. With base 24 and 10
                // vertices, index 3 becomes 27 and index 10 is refused.
                if (!ReadIndex(m, ia, k, idx) || idx >= pos->count) {
                    error = label + ": mesh '" + gm.name + "' has a bad index at " + std::to_string(k);
                    return false;
                }
                indices.push_back(static_cast<uint16_t>(base + idx));
            }
        } else {
            for (size_t k = 0; k < pos->count; ++k)
                indices.push_back(static_cast<uint16_t>(base + k));
        }
        sub.IndexCount = static_cast<int>(indices.size()) - sub.IndexStart;
        if (sub.IndexCount == 0) {
            error = label + ": mesh '" + gm.name + "' primitive " + std::to_string(pi) + " has no triangles";
            return false;
        }
        // Must come before the swap below, which touches indices k + 1 and k + 2 and would run
        // past the end on an incomplete last triangle.
        if (sub.IndexCount % 3 != 0) {
            error =
                label + ": mesh '" + gm.name + "' has a triangle list whose length is not a multiple of 3";
            return false;
        }
        // Relabelling x keeps the picture but not the handedness: a face glTF winds counter-clockwise
        // as seen from its front still looks counter-clockwise here, and this world's front faces are
        // clockwise. Swapping two corners of every triangle restores them.
        for (int k = sub.IndexStart; k < sub.IndexStart + sub.IndexCount; k += 3)
            std::swap(indices[k + 1], indices[k + 2]);
        // Added in step with BaseColors, so entry n of both belongs to primitive n.
        subs.push_back(sub);

        glm::vec4 baseColor(1.f);
        if (p.material >= 0 && p.material < static_cast<int>(m.materials.size())) {
            const auto& f = m.materials[p.material].pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4) baseColor = glm::vec4(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
        }
        out.BaseColors.push_back(baseColor);
    }
    out.Name = gm.name;
    // Nothing after this point returns false, so a created mesh always reaches the caller.
    out.Mesh = Mesh::Create(gm.name);
    Mesh& mesh = *Mesh::Get(out.Mesh);
    mesh.SetVertices(positions, normals, colors, uvs);
    mesh.SetIndices(indices, subs);
    return true;
}

// The caller must make sure that at + 4 does not exceed the size, as nothing is checked here. The
// bytes 4A 53 4F 4E read as 0x4E4F534A.
uint32_t ReadLe32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// What the glTF library trusts without checking: a binary file's chunk lengths (it forgets the chunk
// header when it compares them with the file) and the nesting of the JSON part (its reader recurses
// once per level). Returns the reason the file is refused, empty when it may be handed over.
std::string CheckContainer(std::span<const uint8_t> bytes, bool binary) {
    // For a text file the whole input is JSON; for a binary one this view is narrowed below to the
    // JSON chunk.
    std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (binary) {
        constexpr size_t HeaderSize = 12, ChunkHeaderSize = 8;
        if (bytes.size() < HeaderSize + ChunkHeaderSize) return "binary glTF shorter than its header";
        const uint64_t declared = ReadLe32(bytes, 8);
        if (declared > bytes.size()) return "binary glTF declares more bytes than the file has";
        // From here on the limits are measured against the declared length, so bytes after it do
        // not count as part of a chunk.
        const std::span<const uint8_t> file = bytes.first(static_cast<size_t>(declared));
        // The declared length may be smaller than the real one, so it needs its own check. Without
        // it the subtraction from file.size() below could wrap to a huge number.
        if (file.size() < HeaderSize + ChunkHeaderSize) return "binary glTF shorter than its header";
        const uint64_t jsonLength = ReadLe32(file, 12);
        if (ReadLe32(file, 16) != 0x4E4F534Au) return "binary glTF does not start with a JSON chunk";
        if (jsonLength > file.size() - HeaderSize - ChunkHeaderSize)
            return "binary glTF JSON chunk runs past the end of the file";
        json = std::string_view(reinterpret_cast<const char*>(file.data() + HeaderSize + ChunkHeaderSize),
                                static_cast<size_t>(jsonLength));
        // Computed in 64 bits, where adding 20 to a 32-bit length cannot wrap. With a JSON chunk
        // of 100 bytes, next is 120: a file of 120 bytes ends there, one of 124 has a chunk header
        // cut off, and one of 128 has room for an empty chunk.
        const uint64_t next = HeaderSize + ChunkHeaderSize + jsonLength;
        if (next < file.size()) {
            if (file.size() - next < ChunkHeaderSize) return "binary glTF chunk header cut off";
            const uint64_t binLength = ReadLe32(file, static_cast<size_t>(next));
            if (binLength > file.size() - next - ChunkHeaderSize)
                return "binary glTF BIN chunk runs past the end of the file";
        }
    }
    if (JsonNestingDepth(json) > MaxNestingDepth)
        return "JSON nested deeper than " + std::to_string(MaxNestingDepth) + " levels";
    return {};
}

}  // namespace

// Clearing the list makes a second call do nothing. Nodes are kept, but their MeshIndex values no
// longer refer to anything.
void GltfModel::DestroyMeshes() {
    for (auto& m : Meshes)
        Mesh::Destroy(m.Mesh);
    Meshes.clear();
}

bool GltfLoader::Load(const std::string& path, GltfModel& out, std::string& error) {
    std::string why;
    const auto bytes = ReadRegularFile(path, &why);
    if (!bytes) {
        error = path + ": " + why;
        return false;
    }
    // A bare file name has an empty parent path. It becomes "." because LoadFromMemory takes an
    // empty base folder as a ban on external buffers.
    const std::string dir = fs::path(path).parent_path().string();
    return LoadFromMemory(*bytes, path, dir.empty() ? "." : dir, out, error);
}

bool GltfLoader::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& label,
                                const std::string& baseDir, GltfModel& out, std::string& error) {
    // Starts from an empty model, dropping the handles `out` held without destroying their meshes.
    // A caller reusing a loaded model must call DestroyMeshes first.
    out = GltfModel{};
    tinygltf::TinyGLTF loader;
    FsContext ctx{baseDir};
    loader.SetFsCallbacks(
        tinygltf::FsCallbacks{&FileExists, &ExpandPath, &ReadWholeFile, &WriteWholeFile, &ctx});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // The content decides the format, not the file extension. Input shorter than four bytes is
    // treated as text.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (const std::string unfit = CheckContainer(bytes, binary); !unfit.empty()) {
        error = label + ": " + unfit;
        return false;
    }
    // The library takes the length as an unsigned int, so a larger size would be cut short by the
    // casts below.
    if (bytes.size() > std::numeric_limits<unsigned>::max()) {
        error = label + ": too large";
        return false;
    }
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                             static_cast<unsigned>(bytes.size()), baseDir)
               : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()), baseDir);
    if (!ok) {
        // Messages collected from the library and the callbacks end in newlines, which are removed
        // from the end of the error text.
        while (!err.empty() && err.back() == '\n')
            err.pop_back();
        error = label + ": " + (err.empty() ? "not a valid glTF file" : err);
        return false;
    }
    for (const tinygltf::Mesh& gm : model.meshes) {
        GltfMesh mesh;
        if (!BuildMesh(model, gm, label, mesh, error)) {
            // The mesh that failed was never added to the list and has no handle, so only the
            // earlier ones are destroyed.
            out.DestroyMeshes();
            return false;
        }
        out.Meshes.push_back(std::move(mesh));
    }
    // Sized before the loop because a child may come later in the file than its parent: node 0
    // with child 5 writes Nodes[5].Parent while i is still 0. The later pass over node 5 leaves
    // Parent alone.
    out.Nodes.resize(model.nodes.size());
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        GltfNode& node = out.Nodes[i];
        node.Name = n.name;
        // The number can be kept as it is because out.Meshes has one entry per glTF mesh in the
        // same order; -1 means no mesh.
        node.MeshIndex = n.mesh;
        // A property missing from the file is an empty vector, so the size tests leave GltfNode's
        // defaults in place.
        if (n.translation.size() == 3)
            node.Position =
                glm::vec3(-float(n.translation[0]), float(n.translation[1]), float(n.translation[2]));
        // glTF stores x, y, z, w while the glm constructor takes w first. A quarter turn about y,
        // (0, 0.707, 0, 0.707) in the file, becomes w 0.707 and y -0.707, the opposite turn.
        if (n.rotation.size() == 4)
            // Mirroring x keeps the x component of the rotation axis and negates y and z.
            node.Rotation = glm::quat(float(n.rotation[3]), float(n.rotation[0]), -float(n.rotation[1]),
                                      -float(n.rotation[2]));
        // Scale is copied without a sign change, since mirroring x does not alter the amount of
        // stretch along an axis.
        if (n.scale.size() == 3)
            node.Scale = glm::vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
        for (int child : n.children)
            if (child >= 0 && child < static_cast<int>(out.Nodes.size()))
                out.Nodes[child].Parent = static_cast<int>(i);
    }
    return true;
}

}  // namespace Engine::Gfx
