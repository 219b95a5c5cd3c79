// The source of a resource change, named by index so the presentation can find the source's view.
// `Data.x` is the source's index (0 for Internal); for Loot, `Data.y` is the amount concerned.
#pragma once

#include <glm/vec3.hpp>

#include "game/systems/resources/ResourceMutationReason.h"

namespace Tessel::Pellow::Systems {

struct ResourceMutation {
    ResourceMutationReason Reason{};
    glm::ivec3 Data{0};

    ResourceMutation() = default;
    explicit ResourceMutation(ResourceMutationReason reason) : Reason(reason) {}
    ResourceMutation(ResourceMutationReason reason, glm::ivec3 data) : Reason(reason), Data(data) {}

    friend bool operator==(const ResourceMutation&, const ResourceMutation&) = default;
};

}  // namespace Tessel::Pellow::Systems
