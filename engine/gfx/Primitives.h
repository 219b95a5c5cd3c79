// Built-in meshes for prefabs and tests: a unit cube, a plane and a quad, with normals and uvs,
// wound clockwise as seen from outside (the device's front faces). Each call creates a new mesh.
#pragma once

#include <glm/vec2.hpp>

#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

class Primitives {
public:
    // Unit cube centred on the origin (side 1), 24 vertices, one sub-mesh.
    static MeshHandle Cube();
    // Square in the xz plane facing +y, side `size`, centred on the origin.
    static MeshHandle Plane(float size = 10.f);
    // Unit square in the xy plane facing -z (towards a camera looking down +z).
    static MeshHandle Quad();
    // Position-only grid of cells x cells squares in the xz plane, side `size`, centred on the origin,
    // with bumps of height bump * sin(f.x * x) * cos(f.y * z): a stand-in for the snow patches. Its
    // bounds are set by hand (0.3 high), so bumps above that are culled early.
    static MeshHandle BumpyGrid(float size, int cells, float bump, glm::vec2 frequency);
};

}  // namespace Engine::Gfx
