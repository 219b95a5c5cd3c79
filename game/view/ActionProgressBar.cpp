/*
 * Drives a bar's position, fill and visibility; showing or hiding it is separate from refreshing
 * it.
 */
#include "game/view/ActionProgressBar.h"

#include "engine/gfx/Shader.h"
#include "engine/scene/GameObject.h"

namespace Tessel::Pellow::View {

int ActionProgressBar::ShaderProperties::Fill() {
    static const int id = Engine::Gfx::Shader::PropertyToID("Fill");
    return id;
}

void ActionProgressBar::Refresh(glm::vec3 position, float factor,
                                Engine::Gfx::MaterialPropertyBlock& properties) {
    GetTransform().SetPosition(position);
    // The caller's block is reused between bars, so Fill must be overwritten before the block goes
    // to this renderer.
    properties.SetFloat(ShaderProperties::Fill(), factor);
    if (Engine::Gfx::MeshRenderer* renderer = _renderer.Get()) renderer->SetPropertyBlock(properties);
}

void ActionProgressBar::SwitchState(bool on) {
    Engine::GameObject& object = GetGameObject();
    if (object.ActiveSelf() != on) object.SetActive(on);
}

}  // namespace Tessel::Pellow::View
