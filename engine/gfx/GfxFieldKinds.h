// Prefab field kinds for graphics references: a mesh (a built-in primitive "Cube", "Plane" or
// "Quad", or a glTF file under the asset root, "meshes/Rock.glb" for its first mesh or
// "meshes/Rock.glb#Top" for the mesh named Top) and a material (the name it was registered under in
// MaterialLibrary). Meshes read from files and primitives are loaded once and shared. Errors are
// reported as "expected ..." problems at the field's JSON pointer.
#pragma once

#include <memory>

#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "engine/scene/FieldKind.h"

namespace Engine {

template <>
struct FieldKind<Gfx::MeshHandle> {
    static void Read(FieldReadContext& context, const Json& json, Gfx::MeshHandle& field);
};

template <>
struct FieldKind<std::shared_ptr<Gfx::Material>> {
    static void Read(FieldReadContext& context, const Json& json, std::shared_ptr<Gfx::Material>& field);
};

}  // namespace Engine
