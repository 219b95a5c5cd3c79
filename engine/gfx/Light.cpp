/*
 * Takes the light's matrix and visibility from its scene object, so culling needs only
 * LightSource.
 */
#include "engine/gfx/Light.h"

#include "engine/scene/Transform.h"

namespace Engine::Gfx {

glm::mat4 Light::LocalToWorld() const {
    return GetTransform().LocalToWorldMatrix();
}

bool Light::IsActive() const {
    return IsActiveAndEnabled() && LightSource::IsActive();
}

}  // namespace Engine::Gfx
