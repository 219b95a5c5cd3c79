/*
 * Keeps each light listed in the RenderWorld from construction to destruction and derives its
 * direction.
 */
#include "engine/gfx/LightSource.h"

#include <glm/geometric.hpp>

#include "engine/gfx/RenderWorld.h"

namespace Engine::Gfx {

LightSource::LightSource() {
    RenderWorld::Add(this);
}
// Delegating lists the copy under its own address; the assignment then copies field values only.
LightSource::LightSource(const LightSource& other) : LightSource() {
    *this = other;
}
LightSource::~LightSource() {
    RenderWorld::Remove(this);
}

glm::vec3 LightSource::Forward() const {
    const glm::vec3 f(LocalToWorld()[2]);
    const float len = glm::length(f);
    // A zero-length z axis cannot be normalised, so +z stands in.
    return len > 0.f ? f / len : glm::vec3(0.f, 0.f, 1.f);
}

}  // namespace Engine::Gfx
