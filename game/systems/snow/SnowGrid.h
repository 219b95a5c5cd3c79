// One snow patch: its renderer and mesh, its vertices, the per-cell levels the melting lowers, the
// links its ring reads from the neighbouring patches, and the per-vertex height noise.
#pragma once

#include <cstdint>

#include "engine/gfx/Handles.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/jobs/JobArray.h"
#include "engine/scene/Ref.h"
#include "game/systems/snow/MeltingConstraint.h"
#include "game/systems/snow/SnowSimulationHelper.h"
#include "game/systems/snow/SnowVertex.h"

namespace Tessel::Pellow::Systems {

// Every buffer is persistent and owned by the patch. The vertex job reads the levels, links and
// noise of all patches while it runs, and BoundsLinks of other patches point into this SnowLevel,
// so the buffers stay allocated and unmoved from level building until the level is cleared.
class SnowGrid {
public:
    Engine::Ref<Engine::Gfx::MeshFilter> Filter;      // the patch's renderer; its mesh is Mesh
    Engine::JobArray<SnowVertex> Vertices;            // GridResolution^2, row by row
    Engine::JobArray<MeltingConstraint> Constraints;  // gx * gy, all (65535, 65535)
    Engine::JobArray<uint16_t> SnowLevel;             // gx * gy, index x + y * gx
    Engine::JobArray<SnowLevelLink> BoundsLinks;      // 2 * (gx + gy) + 4, set by level building
    Engine::JobArray<uint8_t> HeightNoise;            // GridResolution^2
    // The mesh the builder made for this patch. Kept here, not only on the filter, so the patch can
    // free it even when the renderer's object went first.
    Engine::Gfx::MeshHandle Mesh;

    SnowGrid() = default;
    SnowGrid(Engine::Ref<Engine::Gfx::MeshFilter> filter, Engine::Gfx::MeshHandle mesh,
             Engine::JobArray<SnowVertex> vertices, Engine::JobArray<uint8_t> heightNoise,
             Engine::JobArray<MeltingConstraint> constraints, Engine::JobArray<uint16_t> snowLevel)
        : Filter(filter),
          Vertices(vertices),
          Constraints(constraints),
          SnowLevel(snowLevel),
          HeightNoise(heightNoise),
          Mesh(mesh) {}

    // Destroys the renderer component if it still exists, frees the mesh and the five buffers.
    // No vertex job may be running.
    void Dispose();
};

}  // namespace Tessel::Pellow::Systems
