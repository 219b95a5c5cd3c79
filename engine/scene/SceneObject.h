// Common base of everything a Ref can point at (GameObject, Transform, Component): it owns the
// object's slot in the HandleTable. Not used directly by game code.
#pragma once

#include "engine/scene/HandleTable.h"

namespace Engine {

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    virtual ~SceneObject();

    Handle GetHandle() const { return _handle; }
    // False once the object was destroyed (its handle is stale), even while its memory still exists.
    bool IsAlive() const { return HandleTable::Resolve(_handle) == this; }

protected:
    SceneObject();
    // Makes every Ref to this object read absent. Called by the Scene when the object is destroyed.
    void ReleaseHandle();

private:
    friend class Scene;
    friend class GameObject;
    Handle _handle;
};

}  // namespace Engine
