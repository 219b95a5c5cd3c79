/*
 * Shows a ground marker by blending its parameters with a factor into the caller's property block,
 * under shader property ids that are looked up on first use and then kept, and handing that block
 * to the marker's renderer.
 */
#include "game/view/PointHighlightBase.h"

#include "engine/gfx/Shader.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"

namespace Tessel::Pellow::View {

int PointHighlightBase::ShaderProperties::InnerRadius() {
    static const int id = Engine::Gfx::Shader::PropertyToID("InnerRadius");
    return id;
}

int PointHighlightBase::ShaderProperties::InnerSmoothFrom() {
    static const int id = Engine::Gfx::Shader::PropertyToID("InnerSmoothFrom");
    return id;
}

int PointHighlightBase::ShaderProperties::Background() {
    static const int id = Engine::Gfx::Shader::PropertyToID("Background");
    return id;
}

void PointHighlightBase::Setup(float factor, Engine::Gfx::MaterialPropertyBlock& block) {
    GetGameObject().SetActive(true);
    // The factor is not clamped here: a radius pair of 0.2 and 0.8 gives 0.5 at factor 0.5, but
    // 1.1 at factor 1.5.
    block.SetFloat(ShaderProperties::InnerRadius(),
                   Engine::Math::LerpUnclamped(_params.InnerRadius.x, _params.InnerRadius.y, factor));
    block.SetFloat(ShaderProperties::InnerSmoothFrom(),
                   Engine::Math::LerpUnclamped(_params.InnerFrom.x, _params.InnerFrom.y, factor));
    block.SetColor(ShaderProperties::Background(), _params.Background);
    if (Engine::Gfx::MeshRenderer* renderer = _renderer.Get()) renderer->SetPropertyBlock(block);
}

}  // namespace Tessel::Pellow::View
