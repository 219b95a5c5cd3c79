// Loads glTF 2.0 files (.gltf with embedded or neighbouring buffers, or .glb) into meshes: each glTF
// mesh becomes one Mesh whose sub-meshes are its primitives, with each primitive's base colour
// factor kept beside it. Nodes are listed with their mesh and placement.
//
// Conversion: glTF is right-handed; this world is left-handed with the same y up and z forward, so x
// is mirrored (positions, normals, node translations and rotations). The picture stays the same, so a
// front face glTF winds counter-clockwise still looks counter-clockwise; the device expects clockwise
// front faces, so two corners of every triangle are swapped. Layout: position, then normal, colour and uv0
// where the file has them (float32).
//
// Errors: returns false with one line "file: what went wrong" (parse errors, unsupported primitive
// modes, more than 65535 vertices in one mesh, buffers that would be read from outside the file's
// folder). Meshes already created for a failed load are destroyed.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

struct GltfMesh {
    std::string Name;
    MeshHandle Mesh;
    std::vector<glm::vec4> BaseColors;  // per sub-mesh (primitive); white without a material
};

struct GltfNode {
    std::string Name;
    int MeshIndex = -1;  // into GltfModel::Meshes
    int Parent = -1;
    glm::vec3 Position{0.f};
    glm::quat Rotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 Scale{1.f};
};

struct GltfModel {
    std::vector<GltfMesh> Meshes;
    std::vector<GltfNode> Nodes;
    // Destroys the meshes (the model owns them until then).
    void DestroyMeshes();
};

class GltfLoader {
public:
    static bool Load(const std::string& path, GltfModel& out, std::string& error);
    // `label` names the data in errors; `baseDir` is where external buffers may be read (none when
    // empty).
    static bool LoadFromMemory(std::span<const uint8_t> bytes, const std::string& label,
                               const std::string& baseDir, GltfModel& out, std::string& error);
};

}  // namespace Engine::Gfx
