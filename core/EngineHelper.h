// Release of job buffers owned by state records, and the "is it still in the scene" test that turns
// a destroyed scene object into an absent one.
#pragma once

#include <type_traits>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace Corvane::Core {

struct EngineHelper {
    // Disposes the buffer if it is allocated and leaves the handle empty, so a second release (or a
    // release of a buffer that was never allocated) does nothing.
    template <typename T>
    static void SafeRelease(Engine::JobArray<T>& array) {
        if (array.IsCreated()) array.Dispose();
        array = Engine::JobArray<T>();
    }
    template <typename T>
    static void SafeRelease(Engine::JobList<T>& list) {
        if (list.IsCreated()) list.Dispose();
        list = Engine::JobList<T>();
    }

    // A destroyed scene object yields none; anything else comes back unchanged.
    template <typename T>
    static Engine::Ref<T> Ok(Engine::Ref<T> value) {
        return value ? value : Engine::Ref<T>();
    }
    // A raw scene pointer is only trustworthy until the scene frees destroyed objects at the end of
    // the frame: prefer a Ref for anything kept longer.
    template <typename T>
    requires std::is_base_of_v<Engine::SceneObject, T>
    static T* Ok(T* value) { return value != nullptr && value->IsAlive() ? value : nullptr; }
    template <typename T>
    static T Ok(T value) {
        return value;
    }
};

}  // namespace Corvane::Core
