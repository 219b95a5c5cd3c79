// Scene: owns every GameObject (live objects and templates), creates copies of templates, destroys
// objects, and runs the per-frame Update pass.
//
// Usage:
//   Engine::Scene scene;
//   GameObject& coin = scene.Instantiate(*coinTemplate, position, rotation);   // deep copy
//   scene.Update();            // every frame: Update() on each enabled component of active objects
//   scene.Destroy(&coin);      // Refs to coin and its subtree read absent now
//   scene.FlushDestroyed();    // the host, at the end of the frame: frees destroyed objects
// Instantiate copies the whole tree: objects, their placement and active state, and every component
// with its reflected fields; Refs inside the copied tree are pointed at the copy, Refs to anything else
// are kept. A copy is live (never a template) and is parented under `parent` when one is given.
// Main thread only. Errors: destroying null or an already destroyed object does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.h"

namespace Engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new, active, empty live object (Transform at the origin) under `parent` or at the root.
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // A new template root (or a template child under a template `parent`): never active in the
    // hierarchy, never updated, its components get no callbacks. Prefab loading builds these.
    GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);

    // A deep copy keeping the model's own local placement (relative to `parent` when given).
    GameObject& Instantiate(const GameObject& model, Transform* parent = nullptr);
    // A deep copy placed at a world position and rotation.
    GameObject& Instantiate(const GameObject& model, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);
    // The same for a component or transform of a model: copies the model's whole object and returns
    // the copy's matching part (pools hold components and transforms, not objects).
    template <class T>
    requires(std::is_base_of_v<Component, T> ||
             std::is_same_v<T, Transform>) T& Instantiate(const T& part, Transform* parent = nullptr) {
        return CopyPart(part, Instantiate(part.GetGameObject(), parent));
    }
    template <class T>
    requires(std::is_base_of_v<Component, T> ||
             std::is_same_v<T, Transform>) T& Instantiate(const T& part, glm::vec3 position,
                                                          glm::quat rotation, Transform* parent = nullptr) {
        return CopyPart(part, Instantiate(part.GetGameObject(), position, rotation, parent));
    }
    // A template copy of a template or live tree (prefab nesting). No callbacks.
    GameObject& InstantiateTemplate(const GameObject& model, Transform* parent = nullptr);

    // Destroys the object and its subtree: Refs read absent at once, then OnDisable/OnDestroy run;
    // the memory is freed by the next FlushDestroyed.
    void Destroy(GameObject* object);
    // Destroys one component (its object stays).
    void Destroy(Component* component);

    // Update() on every component that is enabled on an object active in the hierarchy. Components
    // added during the pass start next frame; components destroyed during it are skipped.
    void Update();
    // Profiling: while a hook is set, every Update pass hands it each component's Update wall time in
    // seconds (the benchmarks and the debug overlay). Unset (the default) measures nothing.
    using UpdateTimingHook = void (*)(void* context, const ComponentType& type, double seconds);
    static void SetUpdateTimingHook(UpdateTimingHook hook, void* context);
    // Frees what Destroy set aside. Called by the host after the frame; deferred while Update runs.
    // Transform jobs still in flight are completed first, since they may touch the freed transforms.
    void FlushDestroyed();
    // Destroys everything (live objects and templates) and frees it.
    void Clear();

    int RootCount() const { return static_cast<int>(_roots.size()); }
    Transform* GetRoot(int i) const;
    // Live and template objects that are not destroyed.
    int ObjectCount() const;
    // The first root object (live or template) with this name, or nullptr.
    GameObject* FindRoot(std::string_view name) const;

    // Hook for the transform batch jobs: FlushDestroyed calls it before it frees memory.
    static void SetTransformJobFence(std::function<void()> fence);

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    GameObject& NewObject(std::string name, bool isTemplate, Transform* parent);
    GameObject& CopyTree(const GameObject& model, Transform* parent, bool asTemplate, ObjectRemap& map);
    void StartLive(GameObject& root);
    void RegisterForUpdate(Component& component);
    void DestroyComponentNow(Component& component);
    template <class T>
    T& CopyPart(const T& part, GameObject& copy) {
        if constexpr (std::is_same_v<T, Transform>) {
            return copy.GetTransform();
        } else {
            return *static_cast<T*>(FindCopiedComponent(part, copy));
        }
    }
    Component* FindCopiedComponent(const Component& part, GameObject& copy) const;

    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Transform*> _roots;
    std::vector<Component*> _updateList;
    std::vector<GameObject*> _destroyedObjects;
    std::vector<Component*> _destroyedComponents;
    bool _updating = false;
    bool _flushPending = false;
};

}  // namespace Engine
