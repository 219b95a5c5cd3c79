// The mesh-effect hook: a component on a graphic's object that implements IMeshModifier is called
// each time the graphic rebuilds its mesh (content, layout, scale or screen changes), never per frame.
#pragma once

#include "engine/ui/VertexList.h"

namespace Engine::UI {

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    // Reads and rewrites the freshly built vertices; may also touch the graphic's material.
    virtual void ModifyMesh(VertexList& vertices) = 0;
};

}  // namespace Engine::UI
