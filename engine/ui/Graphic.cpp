/*
 * Builds and caches a graphic's mesh and tests screen points against its rectangle. Setters mark
 * the mesh dirty; GetMesh compares the rectangle, scale and screen with those of the last build
 * and, on a difference, refills the mesh and passes it through the modifiers. Raycast works from
 * the transform and rectangle alone and does not touch the mesh.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include <glm/matrix.hpp>

#include "engine/gfx/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IMeshModifier.h"
#include "engine/ui/UIMaterials.h"

namespace Engine::UI {

void Graphic::SetColor(const glm::vec4& color) {
    // An equal colour returns early, so setting it repeatedly costs no rebuild.
    if (color == _color) return;
    _color = color;
    _dirty = true;
}

void Graphic::SetMaterial(std::shared_ptr<Gfx::Material> material) {
    if (material == _material) return;
    _material = std::move(material);
    // Radius effects write into the material: the new one needs their value too.
    _dirty = true;
}

std::shared_ptr<Gfx::Material> Graphic::MaterialForRendering() const {
    return _material ? _material : UIMaterials::Default();
}

Canvas* Graphic::GetCanvas() const {
    return Canvas::Find(GetTransform());
}

glm::ivec2 Graphic::ScreenSize() const {
    if (const Canvas* canvas = GetCanvas()) return canvas->ScreenSize();
    return Gfx::Camera::ScreenSize();
}

const VertexList& Graphic::GetMesh() {
    const Rect rect = GetRectTransform().GetRect();
    const float scale = GetTransform().LossyScale().z;
    const glm::ivec2 screen = ScreenSize();
    if (!_dirty && rect == _builtRect && scale == _builtScale && screen == _builtScreen) return _mesh;
    // Cleared before building, so a SetVerticesDirty call made during the build leads to another
    // one next time.
    _dirty = false;
    _builtRect = rect;
    _builtScale = scale;
    _builtScreen = screen;
    ++_rebuilds;
    _mesh.Clear();
    OnPopulateMesh(_mesh, rect);
    GameObject& object = GetGameObject();
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        auto* modifier = dynamic_cast<IMeshModifier*>(component);
        if (modifier && component->IsActiveAndEnabled()) modifier->ModifyMesh(_mesh);
    }
    return _mesh;
}

void Graphic::OnPopulateMesh(VertexList& vertices, const Rect& rect) {
    const glm::vec2 lo = rect.Min, hi = rect.Max();
    // Corners run lower left, upper left, upper right, lower right, with texture coordinates from
    // 0 to 1 along each side.
    vertices.AddQuad({{lo.x, lo.y, 0.f}, _color, {0.f, 0.f}, {}}, {{lo.x, hi.y, 0.f}, _color, {0.f, 1.f}, {}},
                     {{hi.x, hi.y, 0.f}, _color, {1.f, 1.f}, {}},
                     {{hi.x, lo.y, 0.f}, _color, {1.f, 0.f}, {}});
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    const glm::mat4 toLocal = glm::inverse(GetTransform().LocalToWorldMatrix());
    // The pointer is a ray along world z through the screen point; meet it with the graphic's plane.
    const glm::vec4 origin = toLocal * glm::vec4(screenPoint, 0.f, 1.f);
    // The zero w makes this a direction, which translation does not affect.
    const glm::vec4 along = toLocal * glm::vec4(0.f, 0.f, 1.f, 0.f);
    float t = 0.f;
    if (std::abs(along.z) > 1e-12f)
        t = -origin.z / along.z;
    else if (std::abs(origin.z) > 1e-4f)
        return false;  // seen edge-on
    const glm::vec2 local(origin.x + t * along.x, origin.y + t * along.y);
    // A transform with zero scale has no inverse and can give infinities or NaN here, which count
    // as a miss.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    return GetRectTransform().GetRect().Contains(local);
}

}  // namespace Engine::UI
