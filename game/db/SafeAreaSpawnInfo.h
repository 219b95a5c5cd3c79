// One building of a camp layout: which description of its table, and where it stands.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

namespace Tessel::Pellow {

struct SafeAreaSpawnInfo {
    int32_t DbId = 0;          // id in the table of its kind (exchangers, shops or sleep points)
    glm::vec3 Position{0.0f};  // world position
};

}  // namespace Tessel::Pellow
