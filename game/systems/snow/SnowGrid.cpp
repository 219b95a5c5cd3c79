/*
 * Tears one patch down, the renderer component before its mesh and the mesh before the buffers,
 * and resets both handles so neither still names a destroyed object.
 */
#include "game/systems/snow/SnowGrid.h"

#include "engine/gfx/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow::Systems {

void SnowGrid::Dispose() {
    if (Engine::Gfx::MeshFilter* filter = Filter.Get()) filter->GetGameObject().GetScene().Destroy(filter);
    Filter.Reset();
    if (Mesh) Engine::Gfx::Mesh::Destroy(Mesh);
    Mesh = {};
    Vertices.Dispose();
    Constraints.Dispose();
    SnowLevel.Dispose();
    BoundsLinks.Dispose();
    HeightNoise.Dispose();
}

}  // namespace Tessel::Pellow::Systems
