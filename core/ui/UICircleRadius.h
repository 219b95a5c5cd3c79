// UICircleRadius: gives a circle material its radius. At every mesh rebuild it sets the graphic's
// material "Radius" float to `_radius` (rectangle units) normalised by UISdfHelper::Calculate. The
// mesh is left as it is, and a graphic without a material is left alone.
#pragma once

#include "engine/ui/BaseMeshEffect.h"

namespace Corvane::UI {

class UICircleRadius : public Engine::UI::BaseMeshEffect {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_radius", _radius);
    }

    float Radius() const { return _radius; }
    void SetRadius(float radius);

    void ModifyMesh(Engine::UI::VertexList& vertices) override;

private:
    float _radius = 0.f;
};

}  // namespace Corvane::UI
