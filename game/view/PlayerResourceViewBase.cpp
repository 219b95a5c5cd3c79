/*
 * Copies a description onto the object, skipping the mesh or the material when its component is
 * missing; the flight flag is left as it was.
 */
#include "game/view/PlayerResourceViewBase.h"

#include "engine/math/MathUtil.h"
#include "engine/scene/Transform.h"

namespace Tessel::Pellow::View {

void PlayerResourceViewBase::Setup(const ResourceViewDescription& description, float scaleMultiplier) {
    _localRotation = Engine::Math::EulerToQuaternion(description.LocalRotation);
    _currency = description.Currency;
    if (Engine::Gfx::MeshFilter* filter = _meshFilter.Get()) filter->SetMesh(description.Mesh);
    if (Engine::Gfx::MeshRenderer* renderer = _renderer.Get()) renderer->SetMaterial(description.Material);
    // Uniform on all axes: a LocalScale of 0.5 with a multiplier of 1.5 gives 0.75.
    GetTransform().SetLocalScale(glm::vec3(description.LocalScale * scaleMultiplier));
}

}  // namespace Tessel::Pellow::View
