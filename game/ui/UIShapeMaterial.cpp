/*
 * On waking, looks up the graphic on its own object and gives it a created material; without a
 * graphic it does nothing.
 */
#include "game/ui/UIShapeMaterial.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace Tessel::Pellow::UI {

void UIShapeMaterial::Awake() {
    if (auto* graphic = GetGameObject().GetComponent<Engine::UI::Graphic>())
        graphic->SetMaterial(Engine::UI::UIMaterials::CreateShape(_shape));
}

}  // namespace Tessel::Pellow::UI
