/*
 * Claims a HandleTable slot when a scene object is constructed and releases it on destruction.
 */
#include "engine/scene/SceneObject.h"

namespace Engine {

SceneObject::SceneObject() : _handle(HandleTable::Allocate(this)) {}

SceneObject::~SceneObject() {
    HandleTable::Release(_handle);
}

void SceneObject::ReleaseHandle() {
    HandleTable::Release(_handle);
}

}  // namespace Engine
