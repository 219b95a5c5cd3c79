// The placement of the field grid in the world: cells per axis, cell size and offset, with the
// index arithmetic every field-cell list (snow patches, walls, free cells) uses.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Tessel::Pellow::Systems {

class Field {
public:
    glm::ivec2 Size{0};             // field cells along x and z
    float CellSize = 0.0f;          // world size of one field cell
    glm::vec3 FieldPosition{0.0f};  // world offset of the field

    static int Flatten(glm::ivec2 coord, glm::ivec2 size) { return coord.x + coord.y * size.x; }
    static glm::ivec2 Unflatten(int id, glm::ivec2 size) {
        const int row = id / size.x;
        return {id - size.x * row, row};
    }

    // The field owns no buffers; kept so the battle state can release every member alike.
    void Dispose() {}
};

}  // namespace Tessel::Pellow::Systems
