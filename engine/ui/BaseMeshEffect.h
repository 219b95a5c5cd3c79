// BaseMeshEffect: the base of mesh-effect components. It is an IMeshModifier that knows its graphic
// (the Graphic on the same object) and asks it to rebuild when the effect is enabled, disabled or
// changed, so the effect's output is always in the mesh without running every frame.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IMeshModifier.h"

namespace Engine::UI {

class BaseMeshEffect : public Component, public IMeshModifier {
public:
    // The graphic on this object, or nullptr.
    Graphic* GetGraphic() const { return GetGameObject().GetComponent<Graphic>(); }

protected:
    // Effects call this after changing a field.
    void SetGraphicDirty() {
        if (Graphic* graphic = GetGraphic()) graphic->SetVerticesDirty();
    }
    void OnEnable() override { SetGraphicDirty(); }
    void OnDisable() override { SetGraphicDirty(); }
};

}  // namespace Engine::UI
