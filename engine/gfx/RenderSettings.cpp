/*
 * Keeps the sky material and ambient colour in one static that callers change through the returned
 * references; the first access registers a reset to no sky and 0.2 grey.
 */
#include "engine/gfx/RenderSettings.h"

#include "engine/base/StaticResets.h"

namespace Engine::Gfx {
namespace {

struct State {
    std::shared_ptr<Material> Skybox;
    glm::vec4 Ambient{0.2f, 0.2f, 0.2f, 1.f};
};

void Reset();

State& Get() {
    static State s;
    static bool registered = (StaticResets::Register(&Reset), true);
    (void)registered;
    return s;
}

void Reset() {
    Get() = State{};
}

}  // namespace

std::shared_ptr<Material>& RenderSettings::Skybox() {
    return Get().Skybox;
}
glm::vec4& RenderSettings::AmbientLight() {
    return Get().Ambient;
}

}  // namespace Engine::Gfx
