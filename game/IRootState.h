// The narrow view of the root state that popups get: the UI canvas root and the configuration.
#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/IState.h"

namespace Tessel::Pellow {

class DbManager;

class IRootState : public IState {
public:
    // The UI canvas's root, under which each popup is placed when it is first shown.
    virtual Engine::Ref<Engine::Transform> CanvasRoot() const = 0;
    virtual Tessel::Pellow::DbManager& DbManager() const = 0;
};

}  // namespace Tessel::Pellow
