// The scene component that holds an object's mesh; the MeshRenderer on the same object draws it.
// Prefab field: "_mesh" (see GfxFieldKinds.h).
#pragma once

#include "engine/gfx/GfxFieldKinds.h"
#include "engine/gfx/Handles.h"
#include "engine/scene/Component.h"

namespace Engine::Gfx {

class MeshFilter : public Component {
public:
    MeshHandle GetMesh() const { return _mesh; }
    void SetMesh(MeshHandle mesh) { _mesh = mesh; }

    template <class V>
    void Reflect(V& v) {
        v.Field("_mesh", _mesh);
    }

private:
    MeshHandle _mesh;
};

}  // namespace Engine::Gfx
