// One vertex of a snow patch mesh, exactly as the mesh's only vertex stream stores it.
#pragma once

#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

struct SnowVertex {
    // Patch-local: x and z centred on the patch, y up. The vertex job rewrites only y.
    glm::vec3 Position{0.0f};
};

static_assert(sizeof(SnowVertex) == 12, "the snow mesh stream is three 32-bit floats per vertex");

}  // namespace Tessel::Pellow::Systems
