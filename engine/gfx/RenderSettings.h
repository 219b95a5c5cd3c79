// Scene-wide render settings the render interface reads: the sky material drawn by DrawSkybox.
// Reset between tests.
#pragma once

#include <memory>

#include "engine/gfx/Material.h"

namespace Engine::Gfx {

class RenderSettings {
public:
    // Drawn by RenderContext::DrawSkybox as a full-screen triangle with pass 0. The pass should
    // write depth 1 (gl_Position.z = gl_Position.w) and test LEqual so it only fills the background;
    // it can rebuild view rays from _MatrixInvVP.
    static std::shared_ptr<Material>& Skybox();
    static glm::vec4& AmbientLight();
};

}  // namespace Engine::Gfx
