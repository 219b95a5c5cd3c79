// The scene component of a light (the game uses one directional sun): colour, intensity, shadow
// mode, strength, bias, normal bias and near plane; it shines along its object's +z axis. Visible to
// culling while enabled on an active object. Prefab fields: "_type" (Directional, Point, Spot),
// "_color", "_intensity", "_range", "_shadows" (None, Hard, Soft), "_shadowStrength", "_shadowBias",
// "_shadowNormalBias", "_shadowNearPlane", "_renderingLayerMask".
#pragma once

#include "engine/gfx/LightSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"

namespace Engine {
template <>
struct EnumNames<Gfx::LightType> {
    static constexpr std::pair<const char*, Gfx::LightType> Values[] = {
        {"Directional", Gfx::LightType::Directional},
        {"Point", Gfx::LightType::Point},
        {"Spot", Gfx::LightType::Spot}};
};
template <>
struct EnumNames<Gfx::LightShadows> {
    static constexpr std::pair<const char*, Gfx::LightShadows> Values[] = {{"None", Gfx::LightShadows::None},
                                                                           {"Hard", Gfx::LightShadows::Hard},
                                                                           {"Soft", Gfx::LightShadows::Soft}};
};
}  // namespace Engine

namespace Engine::Gfx {

class Light : public Component, public LightSource {
public:
    glm::mat4 LocalToWorld() const override;
    bool IsActive() const override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_type", Kind);
        v.Field("_color", Color);
        v.Field("_intensity", Intensity);
        v.Field("_range", Range);
        v.Field("_shadows", Shadows);
        v.Field("_shadowStrength", ShadowStrength);
        v.Field("_shadowBias", ShadowBias);
        v.Field("_shadowNormalBias", ShadowNormalBias);
        v.Field("_shadowNearPlane", ShadowNearPlane);
        v.Field("_renderingLayerMask", RenderingLayerMask);
    }
};

}  // namespace Engine::Gfx
