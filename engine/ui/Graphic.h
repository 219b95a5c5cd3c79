// Graphic: the base of everything a canvas draws (Image, Text). It owns the graphic's mesh in its
// rectangle's local space, rebuilt only when something that shapes it changed (content, colour,
// rectangle, world scale, screen size, or a mesh effect), after which every enabled IMeshModifier
// on the object rewrites it in component order. The UI renderer then places the mesh with the
// object's world matrix and batches it with its neighbours.
//
// Fields: colour (baked into the vertices), an optional material (none: the UI default material;
// mesh effects that need a material leave a graphic without one alone), and RaycastTarget (whether
// pointers hit it). A component disabled or on an inactive object neither draws nor takes pointers.
// Buttons tint a graphic with SetTint, multiplied in at draw time without a rebuild.
// Prefab fields: "_color", "_material" (a MaterialLibrary name), "_raycastTarget".
#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/GfxFieldKinds.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexList.h"

namespace Engine::UI {

class Canvas;

class Graphic : public Component {
public:
    // Public so that the engine can make and copy graphics by type; draws a plain quad of Color.
    Graphic() = default;

    template <class V>
    void Reflect(V& v) {
        v.Field("_color", _color);
        v.Field("_material", _material);
        v.Field("_raycastTarget", _raycastTarget);
    }

    glm::vec4 Color() const { return _color; }
    void SetColor(const glm::vec4& color);
    // The material set on this graphic; nullptr when it draws with the default one.
    const std::shared_ptr<Gfx::Material>& Material() const { return _material; }
    void SetMaterial(std::shared_ptr<Gfx::Material> material);
    // What the renderer draws with: Material(), or the shared default.
    virtual std::shared_ptr<Gfx::Material> MaterialForRendering() const;
    // The texture bound as "_MainTex" for this graphic; none lets the material's own texture (or white)
    // stand.
    virtual Gfx::TextureHandle MainTexture() const { return {}; }

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    glm::vec4 Tint() const { return _tint; }
    void SetTint(const glm::vec4& tint) { _tint = tint; }

    RectTransform& GetRectTransform() const { return RectTransform::Require(GetGameObject()); }
    // The canvas this graphic is drawn by, or nullptr outside any canvas.
    Canvas* GetCanvas() const;
    // The screen of that canvas, or the host's screen size.
    glm::ivec2 ScreenSize() const;

    // Forces a rebuild of the mesh at the next GetMesh (content setters and mesh effects call it).
    void SetVerticesDirty() { _dirty = true; }
    bool IsVerticesDirty() const { return _dirty; }
    // The mesh in local space, rebuilt first when needed.
    const VertexList& GetMesh();
    // How many times the mesh was built, for tests and statistics.
    int RebuildCount() const { return _rebuilds; }

    // Whether the screen point lies on the graphic's rectangle (in its plane).
    bool Raycast(glm::vec2 screenPoint) const;

protected:
    // Fills `vertices` (already empty) for the current rectangle.
    virtual void OnPopulateMesh(VertexList& vertices, const Rect& rect);
    void OnEnable() override { _dirty = true; }

private:
    glm::vec4 _color{1.f};
    std::shared_ptr<Gfx::Material> _material;
    bool _raycastTarget = true;

    glm::vec4 _tint{1.f};
    bool _dirty = true;
    int _rebuilds = 0;
    Rect _builtRect{};
    float _builtScale = 0.f;
    glm::ivec2 _builtScreen{0, 0};
    VertexList _mesh;
};

}  // namespace Engine::UI
