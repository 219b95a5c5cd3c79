// UIRoundButton: feeds the pill shader. At every mesh rebuild each vertex's second texture coordinate
// becomes (f, (f - 1) / 2, horizontal flag, edge softness): f is the long side over the short side,
// the flag is 1 when the rectangle is wider than tall, and the softness is `_sharpScale` turned into
// a fraction of the screen's shorter side.
#pragma once

#include "engine/ui/BaseMeshEffect.h"

namespace Corvane::UI {

class UIRoundButton : public Engine::UI::BaseMeshEffect {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_sharpScale", _sharpScale);
    }

    float SharpScale() const { return _sharpScale; }
    void SetSharpScale(float sharpScale);

    void ModifyMesh(Engine::UI::VertexList& vertices) override;

private:
    float _sharpScale = 0.005f;
};

}  // namespace Corvane::UI
