/*
 * Keeps every object in _objects and builds, copies, updates and frees them from there. New
 * objects are made by NewObject; copies run CopyTree, then RemapTree, and live copies finish in
 * StartLive, which delivers their callbacks. Destruction has two stages: Destroy cuts the handles
 * and runs callbacks, while FlushDestroyed later frees the memory, so raw pointers held by a
 * running pass stay readable until then. _sceneIndex and _updateIndex record each entry's slot in
 * _objects and _updateList, and must be corrected whenever those lists are rearranged.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <chrono>

#include "engine/base/Log.h"

namespace Engine {

namespace {
// One fence serves all scenes. Being a function-local static, it is constructed on first use, so
// it can be set during static initialization.
std::function<void()>& TransformJobFence() {
    static std::function<void()> fence;
    return fence;
}

// Appends parents before their children, in sibling order. Callers walk the resulting list instead
// of the tree, so callbacks may change the hierarchy meanwhile.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    Transform& t = root.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        CollectSubtree(t.GetChild(i)->GetGameObject(), out);
}
}  // namespace

Scene::Scene() = default;

// Clearing in the destructor body lets the destroy callbacks run while the scene's members still
// exist.
Scene::~Scene() {
    Clear();
}

// Replaces the previous fence; an empty function turns the wait off.
void Scene::SetTransformJobFence(std::function<void()> fence) {
    TransformJobFence() = std::move(fence);
}

GameObject& Scene::NewObject(std::string name, bool isTemplate, Transform* parent) {
    if (parent && &parent->GetGameObject().GetScene() != this) {
        Log::Error("Scene: parent \"", parent->GetGameObject().Name(), "\" belongs to another scene; \"",
                   name, "\" is made a root instead");
        parent = nullptr;
    }
    // An object under a template is part of the template.
    if (parent && parent->GetGameObject().IsTemplate()) isTemplate = true;
    auto* object = new GameObject(*this, std::move(name), isTemplate);
    // Taken before the append, so it equals the object's slot. FlushDestroyed relies on
    // _objects[o->_sceneIndex] being o.
    object->_sceneIndex = static_cast<int>(_objects.size());
    _objects.emplace_back(object);
    // Index -1 appends as the last sibling; a null parent puts the transform among the scene's
    // roots.
    object->_transform.AttachTo(parent, -1);
    return *object;
}

// The result is a template after all when `parent` belongs to one, because NewObject overrides the
// flag.
GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    GameObject& object = NewObject(std::move(name), false, parent);
    object.RefreshActiveInHierarchy();
    return object;
}

GameObject& Scene::CreateTemplate(std::string name, Transform* parent) {
    if (parent && !parent->GetGameObject().IsTemplate()) {
        Log::Error("Scene.CreateTemplate: parent \"", parent->GetGameObject().Name(),
                   "\" is a live object; the template is made a root instead");
        parent = nullptr;
    }
    // Unlike CreateGameObject, this does not refresh the active state.
    return NewObject(std::move(name), true, parent);
}

// Copies the tree recursively and records each object, transform and component pair in `map`.
// Copied fields may still refer to the model until RemapTree has run, and no callback is called
// here.
GameObject& Scene::CopyTree(const GameObject& model, Transform* parent, bool asTemplate, ObjectRemap& map) {
    GameObject& copy = NewObject(model.Name(), asTemplate, parent);
    copy._activeSelf = model._activeSelf;
    const Transform& from = model.GetTransform();
    copy._transform.SetLocalPositionAndRotation(from.LocalPosition(), from.LocalRotation());
    copy._transform.SetLocalScale(from.LocalScale());
    map.Add(&model, &copy);
    map.Add(&from, &copy._transform);
    for (const auto& source : model._components) {
        // Destroyed components stay in the list until the next flush. FindCopiedComponent leaves
        // them out of its count too, so the two must agree.
        if (source->_destroyed) continue;
        const ComponentType& type = *source->_type;
        Component* component = type.Create();
        component->_gameObject = &copy;
        component->_type = &type;
        component->_enabled = source->_enabled;
        type.CopyFields(*component, *source);
        copy._components.emplace_back(component);
        map.Add(source.get(), component);
    }
    for (int i = 0; i < from.ChildCount(); ++i)
        CopyTree(from.GetChild(i)->GetGameObject(), &copy._transform, asTemplate, map);
    return copy;
}

namespace {
// Needs a separate pass after the whole copy: a component on the root may refer to a child that
// CopyTree had not yet created when it copied the fields.
void RemapTree(GameObject& root, const ObjectRemap& map) {
    std::vector<GameObject*> objects;
    CollectSubtree(root, objects);
    for (GameObject* object : objects)
        for (int i = 0; i < object->ComponentCount(); ++i) {
            Component& c = *object->GetComponentAt(i);
            c.Type().RemapFields(c, map);
        }
}
}  // namespace

// Brings a finished copy to life: active state, update registration, Awake, then enabling.
// Pointers are gathered first, so a callback that adds components or moves objects cannot disturb
// the loops.
void Scene::StartLive(GameObject& root) {
    root.RefreshActiveInHierarchy();
    std::vector<GameObject*> objects;
    CollectSubtree(root, objects);
    std::vector<Component*> components;
    for (GameObject* object : objects)
        for (const auto& c : object->_components)
            components.push_back(c.get());
    for (Component* c : components)
        RegisterForUpdate(*c);
    // Every component of the copy is awake before any is enabled, so OnEnable may use its neighbours.
    for (Component* c : components) {
        // An earlier Awake may have destroyed this component or its object.
        if (c->_destroyed) continue;
        // Set before the call, so a component that destroys itself inside Awake still gets
        // OnDestroy.
        c->_awake = true;
        c->Awake();
    }
    for (Component* c : components)
        c->SyncEnabledState();
}

GameObject& Scene::Instantiate(const GameObject& model, Transform* parent) {
    ObjectRemap map;
    // Built as a root and attached afterwards: `parent` may lie inside the model's own tree.
    GameObject& copy = CopyTree(model, nullptr, false, map);
    RemapTree(copy, map);
    // Passing false keeps the local values, so the model's placement now counts relative to
    // `parent`.
    if (parent) copy._transform.SetParent(parent, false);
    StartLive(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& model, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
    ObjectRemap map;
    GameObject& copy = CopyTree(model, nullptr, false, map);
    RemapTree(copy, map);
    if (parent) copy._transform.SetParent(parent, false);
    // Must follow SetParent, since the world pose is converted to local values through the current
    // parent, and precede StartLive, so Awake already sees the final placement.
    copy._transform.SetPositionAndRotation(position, rotation);
    StartLive(copy);
    return copy;
}

// Skips StartLive, so the copied components are neither registered for Update nor awakened.
GameObject& Scene::InstantiateTemplate(const GameObject& model, Transform* parent) {
    ObjectRemap map;
    GameObject& copy = CopyTree(model, nullptr, true, map);
    RemapTree(copy, map);
    if (parent) {
        if (parent->GetGameObject().IsTemplate())
            copy._transform.SetParent(parent, false);
        else
            Log::Error("Scene.InstantiateTemplate: parent \"", parent->GetGameObject().Name(),
                       "\" is a live object; the template copy stays a root");
    }
    return copy;
}

// Matches by position among the components that are not destroyed. With a destroyed A followed by
// B and C, C has index 1, and the copy holds only B and C, so index 1 is C again.
Component* Scene::FindCopiedComponent(const Component& part, GameObject& copy) const {
    int index = 0;
    for (const auto& c : part.GetGameObject()._components) {
        if (c.get() == &part) break;
        if (!c->_destroyed) ++index;
    }
    return copy.GetComponentAt(index);
}

void Scene::RegisterForUpdate(Component& component) {
    // Most components have no Update of their own; visiting them every frame costs a cache miss each.
    if (!component.Type().Updates) return;
    // Remembers the slot so that FlushDestroyed can blank it without searching the list.
    component._updateIndex = static_cast<int>(_updateList.size());
    _updateList.push_back(&component);
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->_destroyed) return;
    std::vector<GameObject*> objects;
    CollectSubtree(*object, objects);
    // Absent everywhere first, then the callbacks: nothing they do can reach the dying tree by Ref.
    for (GameObject* o : objects) {
        o->_destroyed = true;
        o->ReleaseHandle();
        o->_transform.ReleaseHandle();
        for (const auto& c : o->_components)
            c->ReleaseHandle();
    }
    // Removes only the top of the tree from its siblings; descendants keep their links. A later
    // Destroy of the former parent no longer collects this subtree, so it is queued for freeing
    // once.
    object->_transform.Detach();
    // Collected while every object is being marked inactive, so the whole tree is inactive before
    // the first callback runs.
    std::vector<Component*> components;
    for (GameObject* o : objects) {
        o->_activeInHierarchy = false;
        for (const auto& c : o->_components)
            components.push_back(c.get());
    }
    for (Component* c : components)
        c->SyncEnabledState();  // OnDisable where OnEnable was delivered
    for (Component* c : components) {
        if (c->_destroyed) continue;  // destroyed on its own earlier
        // Set before OnDestroy, so a callback that destroys the same component again returns at
        // once.
        c->_destroyed = true;
        if (c->_awake) c->OnDestroy();
    }
    _destroyedObjects.insert(_destroyedObjects.end(), objects.begin(), objects.end());
}

void Scene::Destroy(Component* component) {
    if (!component || component->_destroyed) return;
    component->ReleaseHandle();
    // Marked before the callbacks to stop a nested Destroy. The owner's list keeps the component
    // until FlushDestroyed.
    component->_destroyed = true;
    component->SyncEnabledState();
    if (component->_awake) component->OnDestroy();
    _destroyedComponents.push_back(component);
}

namespace {
Scene::UpdateTimingHook g_updateTimingHook = nullptr;
void* g_updateTimingContext = nullptr;
}  // namespace

// The hook and its context are shared by all scenes. A change made during an Update pass takes
// effect in the next one.
void Scene::SetUpdateTimingHook(UpdateTimingHook hook, void* context) {
    g_updateTimingHook = hook;
    g_updateTimingContext = context;
}

// Walks by index because a component's Update may append to the list and reallocate it. With 10
// entries at the start, one added meanwhile lands in slot 10 and is first visited next pass. Slots
// cannot shift during the walk, since FlushDestroyed postpones itself while _updating is set.
void Scene::Update() {
    if (_updating) return;  // a component calling Update from Update would recurse forever
    _updating = true;
    // Components added during the pass are appended and wait for the next frame.
    const size_t count = _updateList.size();
    // Read once: a component may set or clear the hook during the pass (the overlay's toggle).
    const UpdateTimingHook hook = g_updateTimingHook;
    void* const context = g_updateTimingContext;
    for (size_t i = 0; i < count; ++i) {
        Component* c = _updateList[i];
        if (!c || !c->_enabledDelivered || c->_destroyed) continue;
        if (hook == nullptr) {
            c->Update();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const ComponentType& type = c->Type();  // read first: Update may destroy the component
        c->Update();
        hook(context, type, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    _updating = false;
    // Runs after _updating is cleared; otherwise the flush would only postpone itself again.
    if (_flushPending) FlushDestroyed();
}

void Scene::FlushDestroyed() {
    if (_updating) {
        _flushPending = true;
        return;
    }
    _flushPending = false;
    if (_destroyedObjects.empty() && _destroyedComponents.empty()) return;
    // Placed after the empty check, so a frame that destroyed nothing does not wait for jobs.
    if (auto& fence = TransformJobFence()) fence();

    // Single components go first: their owners are read here, and the next loop frees the
    // destroyed ones.
    for (Component* c : _destroyedComponents) {
        GameObject& owner = *c->_gameObject;
        if (owner._destroyed) continue;  // freed with its object below
        // Blanked rather than erased, so the _updateIndex of the other components stays right
        // until the list is compacted at the end.
        if (c->_updateIndex >= 0) _updateList[static_cast<size_t>(c->_updateIndex)] = nullptr;
        auto& list = owner._components;
        list.erase(std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }));
    }
    _destroyedComponents.clear();

    for (GameObject* o : _destroyedObjects) {
        for (const auto& c : o->_components)
            if (c->_updateIndex >= 0) _updateList[static_cast<size_t>(c->_updateIndex)] = nullptr;
        const size_t index = static_cast<size_t>(o->_sceneIndex);
        if (index != _objects.size() - 1) {
            // Removes without shifting the rest: with 5 objects and index 1, the object from slot
            // 4 moves to slot 1 and its _sceneIndex becomes 1. The order of _objects therefore
            // carries no meaning.
            std::swap(_objects[index], _objects.back());
            _objects[index]->_sceneIndex = static_cast<int>(index);
        }
        _objects.pop_back();
    }
    _destroyedObjects.clear();

    // Keeps the update order of the survivors.
    size_t kept = 0;
    // Closes the gaps and renumbers: A, null, C, null, E becomes A, C, E with indices 0, 1, 2.
    for (Component* c : _updateList)
        if (c) {
            c->_updateIndex = static_cast<int>(kept);
            _updateList[kept++] = c;
        }
    _updateList.resize(kept);
}

void Scene::Clear() {
    // Destroy callbacks may create objects; repeat until nothing is left.
    for (int pass = 0; pass < 8 && !_roots.empty(); ++pass) {
        // Works on a copy because Destroy removes each root from _roots. A root already destroyed
        // by an earlier callback is still in memory here, and Destroy ignores it.
        std::vector<Transform*> roots = _roots;
        for (Transform* root : roots)
            Destroy(&root->GetGameObject());
        FlushDestroyed();
    }
    if (!_roots.empty())
        Log::Error("Scene.Clear: destroy callbacks keep creating objects; ", _roots.size(), " left");
}

Transform* Scene::GetRoot(int i) const {
    return i >= 0 && i < RootCount() ? _roots[static_cast<size_t>(i)] : nullptr;
}

// Has to filter, since destroyed objects remain in _objects until the flush.
int Scene::ObjectCount() const {
    return static_cast<int>(
        std::count_if(_objects.begin(), _objects.end(), [](const auto& o) { return !o->_destroyed; }));
}

// Needs no check for destroyed objects: Destroy takes a root out of _roots at once.
GameObject* Scene::FindRoot(std::string_view name) const {
    for (Transform* root : _roots)
        if (root->GetGameObject().Name() == name) return &root->GetGameObject();
    return nullptr;
}

}  // namespace Engine
