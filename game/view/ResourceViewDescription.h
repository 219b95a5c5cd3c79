// How one currency looks as a small world object: mesh, material, resting turn and size.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "game/systems/resources/CurrencyType.h"

namespace Tessel::Pellow::View {

struct ResourceViewDescription {
    Systems::CurrencyType Currency = Systems::CurrencyType::None;
    Engine::Gfx::MeshHandle Mesh;
    std::shared_ptr<Engine::Gfx::Material> Material;
    glm::vec3 LocalRotation{0.0f};  // Euler angles, degrees
    float LocalScale = 1.0f;
};

}  // namespace Tessel::Pellow::View
