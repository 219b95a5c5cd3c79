/*
 * Gives screens their default behaviour: showing activates the object, hiding deactivates or
 * destroys it, and the remaining hooks do nothing until a subclass overrides them.
 */
#include "game/ui/PopupBase.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Tessel::Pellow::UI {

void PopupBase::Init(IRootState&) {}

void PopupBase::Show() {
    _active = true;
    Engine::GameObject& object = GetGameObject();
    // A screen shown later draws, and takes touches, above the screens already shown.
    object.GetTransform().SetAsLastSibling();
    object.SetActive(true);
}

void PopupBase::Hide() {
    _active = false;
    Engine::GameObject& object = GetGameObject();
    if (Reusable()) {
        object.SetActive(false);
    } else {
        // This popup is a component of that object, so no member is touched after the call.
        object.GetScene().Destroy(&object);
    }
}

void PopupBase::Refresh(IRootState&) {}

void PopupBase::Dispose(IRootState&) {}

void PopupBase::Bind(Engine::Transform& root) {
    GetTransform().SetParent(&root, false);
}

}  // namespace Tessel::Pellow::UI
