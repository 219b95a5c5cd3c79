// UISdfImage: feeds the SDF sprite shader. At every mesh rebuild each vertex's second texture
// coordinate becomes (threshold, edge softness, 0, 0): the threshold passes through unchanged and
// `_smoothness` (in the rectangle's units) becomes a fraction of the screen's shorter side.
#pragma once

#include "engine/ui/BaseMeshEffect.h"

namespace Corvane::UI {

class UISdfImage : public Engine::UI::BaseMeshEffect {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_threshold", _threshold);
        v.Field("_smoothness", _smoothness);
    }

    float Threshold() const { return _threshold; }
    float Smoothness() const { return _smoothness; }
    void SetThreshold(float threshold);
    void SetSmoothness(float smoothness);

    void ModifyMesh(Engine::UI::VertexList& vertices) override;

private:
    float _threshold = 0.5f;
    float _smoothness = 0.f;
};

}  // namespace Corvane::UI
