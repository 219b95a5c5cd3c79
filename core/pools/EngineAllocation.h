// What both scene allocators share: copying a template into its scene the way a pool needs it, and
// the placement reset of a recycled object.
#pragma once

#include <type_traits>

#include "core/pools/IEngineAllocatorCallback.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace Corvane::Core::Detail {

template <typename T>
concept ScenePart = std::is_base_of_v<Engine::Component, T> || std::is_same_v<T, Engine::Transform>;

template <ScenePart T>
Engine::Transform& TransformOf(T& part) {
    if constexpr (std::is_same_v<T, Engine::Transform>) {
        return part;
    } else {
        return part.GetTransform();
    }
}

// A copy of the model in the model's scene with no parent and the model's own placement, told of its
// first spawn, then deactivated: neither taking nor allocating shows, places or parents an object.
template <ScenePart T>
Engine::Ref<T> AllocateCopy(const Engine::Ref<T>& model) {
    T* source = model.Get();
    if (source == nullptr) {
        // A pool whose template was never bound (or was destroyed) has nothing to copy.
        Engine::Log::Error("Pool allocator has no model to copy");
        return {};
    }
    T& copy = source->GetGameObject().GetScene().Instantiate(*source);
    if (auto* callback = dynamic_cast<IEngineAllocatorCallback*>(&copy)) callback->OnEntirelyFirstSpawn();
    copy.GetGameObject().SetActive(false);
    return Engine::Ref<T>(copy);
}

}  // namespace Corvane::Core::Detail
