// UIPixelRadius: gives a rounded-rectangle material its four corner radii. At every mesh rebuild it
// sets the graphic's material "Radius" vector to the radii (rectangle units; top-left, top-right,
// bottom-right, bottom-left) normalised by UISdfHelper::Calculate. The mesh is left as it is, and a
// graphic without a material is left alone. Graphics sharing a material share the last value written.
#pragma once

#include <glm/vec4.hpp>

#include "engine/ui/BaseMeshEffect.h"

namespace Corvane::UI {

class UIPixelRadius : public Engine::UI::BaseMeshEffect {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_radius", _radius);
    }

    glm::vec4 Radius() const { return _radius; }
    void SetRadius(glm::vec4 radius);

    void ModifyMesh(Engine::UI::VertexList& vertices) override;

private:
    glm::vec4 _radius{0.f};
};

}  // namespace Corvane::UI
