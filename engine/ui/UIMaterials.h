// The UI's own materials: the default image material (texture times vertex colour) and fresh
// materials for the signed-distance shapes (rounded rectangle, circle, pill, SDF sprite) that the
// rounded-shape mesh effects feed. Shaders are read from EngineShaders' root ("ui/Default.shader",
// "ui/Sdf.shader"); all of them draw in the "UI" pass over everything, without depth.
//
// Usage: image.SetMaterial(UI::UIMaterials::CreateShape(UI::UIShape::RoundedRect));
// A shape material is new on every call, because the radius effects write their value into the
// material and graphics sharing one material share that value.
// Errors: a shader that cannot be loaded is logged by the shader loader; its materials draw nothing.
#pragma once

#include <memory>

#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"

namespace Engine::UI {

// Shapes of the SDF shader. RoundedRect reads the "Radius" vector (corner radii as the radius effect
// normalises them: top-left, top-right, bottom-right, bottom-left), Circle the "Radius" float (one
// radius for every corner; a square with radius 0 is a circle), Pill and SdfSprite read uv1.
enum class UIShape : unsigned char { RoundedRect, Circle, Pill, SdfSprite };

class UIMaterials {
public:
    static constexpr const char* DefaultShaderPath = "ui/Default.shader";
    static constexpr const char* SdfShaderPath = "ui/Sdf.shader";

    // Shared by every graphic without a material.
    static const std::shared_ptr<Gfx::Material>& Default();
    static std::shared_ptr<Gfx::Material> CreateShape(UIShape shape);
    // A 1x1 white texture for graphics with neither sprite nor texture.
    static Gfx::TextureHandle WhiteTexture();
    // The "_MainTex" property id.
    static int MainTexId();
};

}  // namespace Engine::UI
