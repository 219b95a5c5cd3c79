// What a cell of a generated field holds. Stored as a 32-bit integer per cell; level building
// turns floor into snow patches and walls into rock walls.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Utils::FieldGeneration {

enum class SnowCellType : int32_t {
    Empty = 0,  // untouched, outside the playable area
    Floor = 1,  // visited by a walker
    Wall = 2,   // empty cell next to floor
};

}  // namespace Tessel::Pellow::Utils::FieldGeneration
