// The authored settings of the field generator: grid size, how much of it to fill, the pass
// limit and the walkers' chances. Authored once in the UI database; level building overrides the
// size (and the fill amount of the first levels) per level.
#pragma once

#include <cstdint>

namespace Tessel::Pellow::Utils::FieldGeneration {

struct WalkerParams {
    int32_t MaxWalkers = 0;              // a walker is only spawned while fewer than this many exist
    float SpawnChance = 0.0f;            // per walker and pass
    float ChangeDirectionChance = 0.0f;  // per walker and pass
    float DieChance = 0.0f;              // per walker and pass
};

struct FieldGenerationConfig {
    int32_t FieldWidth = 0;   // cells along x
    int32_t FieldHeight = 0;  // cells along y
    float FillAmount = 0.0f;  // stop once the share of floor cells exceeds this (0..1)
    int32_t Iterations = 0;   // upper bound on the number of passes (at least one pass always runs)
    // Elaborated so the member may carry its type's name.
    struct WalkerParams WalkerParams;
};

}  // namespace Tessel::Pellow::Utils::FieldGeneration
