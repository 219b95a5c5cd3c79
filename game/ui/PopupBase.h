// A screen of the user interface: the HUD, the joystick overlay, the shop screens and the simple
// full-screen popups all derive from this. The popup manager (UISystem) makes one instance per type
// from its template, shows, hides and refreshes it; nothing else shows or hides popups.
#pragma once

#include "core/db/IIndexedEntry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/IRootState.h"
#include "game/ui/PopupType.h"

namespace Tessel::Pellow::UI {

class PopupBase : public Engine::Component, public Corvane::Core::IIndexedEntry {
public:
    // The type under which the popup was last shown.
    int Id() const { return _id; }
    PopupType Type() const { return static_cast<PopupType>(_id); }
    // True between Show and Hide.
    bool Active() const { return _active; }

    // A reusable popup is only deactivated when hidden and stays with the manager; any other is
    // destroyed when hidden and forgotten.
    virtual bool Reusable() const { return true; }
    // Each time the popup is shown, before Show: subscribe to buttons, fill texts, reset animations.
    virtual void Init(IRootState& state);
    virtual void Show();
    virtual void Hide();
    // Every frame while the manager refreshes popups, shown or hidden alike.
    virtual void Refresh(IRootState& state);
    // Before every hide and once at shutdown: remove listeners, release buffers.
    virtual void Dispose(IRootState& state);

    void InitIndex(int id) final { _id = id; }
    // Places the popup under the UI root, keeping its local layout rather than its world position.
    void Bind(Engine::Transform& root);

private:
    int _id = 0;
    bool _active = false;
};

}  // namespace Tessel::Pellow::UI
