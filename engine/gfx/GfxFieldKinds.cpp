/*
 * Turns authored JSON into mesh handles and shared materials. A mesh reference is looked up in a
 * static cache first, then made as a primitive or loaded from a glTF file, and cached under its
 * full string, so fields with the same reference share one mesh. Null clears the field, while a
 * value that cannot be resolved leaves it as it was.
 */
#include "engine/gfx/GfxFieldKinds.h"

#include <map>

#include "engine/assets/AssetRoot.h"
#include "engine/gfx/GltfLoader.h"
#include "engine/gfx/MaterialLibrary.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Primitives.h"

namespace Engine {
namespace {

// Shared meshes by reference string; a destroyed one is loaded again on the next read.
std::map<std::string, Gfx::MeshHandle>& MeshCache() {
    static std::map<std::string, Gfx::MeshHandle> cache;
    return cache;
}

}  // namespace

void FieldKind<Gfx::MeshHandle>::Read(FieldReadContext& context, const Json& json, Gfx::MeshHandle& field) {
    if (json.is_null()) {
        field = {};
        return;
    }
    if (!json.is_string()) {
        context.Problem("a mesh (Cube, Plane, Quad or a .glb/.gltf path), got " +
                        FieldReadContext::Describe(json));
        return;
    }
    const std::string ref = json.get<std::string>();
    auto& cache = MeshCache();
    if (auto it = cache.find(ref); it != cache.end() && Gfx::Mesh::Get(it->second)) {
        field = it->second;
        return;
    }
    Gfx::MeshHandle mesh;
    if (ref == "Cube")
        mesh = Gfx::Primitives::Cube();
    else if (ref == "Plane")
        mesh = Gfx::Primitives::Plane();
    else if (ref == "Quad")
        mesh = Gfx::Primitives::Quad();
    else {
        // "props.glb#Door" splits into the file "props.glb" and the name "Door". Without a '#',
        // hash is npos, so substr(0, hash) keeps the whole string and the empty name accepts the
        // first valid mesh.
        const size_t hash = ref.find('#');
        const std::string name = hash == std::string::npos ? "" : ref.substr(hash + 1);
        // The file part goes through the same path check as every other authored path.
        const Json named = ref.substr(0, hash);
        const AssetPathKind kind{"a mesh (Cube, Plane, Quad or a glTF file)",
                                 ref.substr(0, hash).ends_with(".gltf") ? ".gltf" : ".glb"};
        std::string file;
        if (!context.At(named).GetAssetPath(file, kind)) return;
        std::string error;
        Gfx::GltfModel model;
        if (!Gfx::GltfLoader::Load(AssetRoot::Resolve(file).Path->string(), model, error)) {
            context.Problem("a readable glTF mesh, got \"" + ref + "\": " + error);
            return;
        }
        for (auto& m : model.Meshes) {
            if (!mesh && (name.empty() || m.Name == name)) {
                mesh = m.Mesh;
                // Taking the handle out of the model keeps the chosen mesh out of DestroyMeshes
                // below, which runs before the failure check so that an unmatched name leaves no
                // loaded meshes behind.
                m.Mesh = {};
            }
        }
        model.DestroyMeshes();
        if (!mesh) {
            context.Problem("a mesh named '" + name + "' in " + file);
            return;
        }
    }
    // Reached only with a mesh in hand, so failed references are tried again on the next read;
    // assignment also replaces an entry whose mesh was destroyed.
    cache[ref] = mesh;
    field = mesh;
}

void FieldKind<std::shared_ptr<Gfx::Material>>::Read(FieldReadContext& context, const Json& json,
                                                     std::shared_ptr<Gfx::Material>& field) {
    if (json.is_null()) {
        field = nullptr;
        return;
    }
    if (!json.is_string()) {
        context.Problem("a material name, got " + FieldReadContext::Describe(json));
        return;
    }
    auto material = Gfx::MaterialLibrary::Find(json.get<std::string>());
    if (!material) {
        context.Problem("the name of a registered material, got \"" + json.get<std::string>() + "\"");
        return;
    }
    field = std::move(material);
}

}  // namespace Engine
