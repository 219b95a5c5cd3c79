// The scene component that draws the MeshFilter's mesh of its object with one material per
// sub-mesh. Culling sees it while it is enabled on an active object; its world matrix and bounds
// follow the object's transform. Prefab fields: "_materials" (names in MaterialLibrary),
// "_shadowCasting" (Off, On, TwoSided, ShadowsOnly), "_receiveShadows", "_layer",
// "_renderingLayerMask".
#pragma once

#include <cstdint>

#include "engine/gfx/GfxFieldKinds.h"
#include "engine/gfx/Renderer.h"
#include "engine/scene/Component.h"

namespace Engine {
template <>
struct EnumNames<Gfx::ShadowCastingMode> {
    static constexpr std::pair<const char*, Gfx::ShadowCastingMode> Values[] = {
        {"Off", Gfx::ShadowCastingMode::Off},
        {"On", Gfx::ShadowCastingMode::On},
        {"TwoSided", Gfx::ShadowCastingMode::TwoSided},
        {"ShadowsOnly", Gfx::ShadowCastingMode::ShadowsOnly},
    };
};
}  // namespace Engine

namespace Engine::Gfx {

class MeshRenderer : public Component, public Renderer {
public:
    MeshHandle GetMesh() const override;
    glm::mat4 LocalToWorld() const override;
    bool IsRenderable() const override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_materials", Materials);
        v.Field("_shadowCasting", ShadowCasting);
        v.Field("_receiveShadows", ReceiveShadows);
        v.Field("_layer", Layer);
        v.Field("_renderingLayerMask", RenderingLayerMask);
    }
};

}  // namespace Engine::Gfx
