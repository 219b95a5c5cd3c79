// Transform: the placement of a GameObject (local position, rotation, scale under its parent) and its
// place in the hierarchy. World values are derived; the local-to-world matrix and world rotation are
// cached and recomputed lazily after a change (a change marks the transform and its subtree dirty).
//
// World: y up, z forward, x right (left-handed); M = T * R * S with column vectors, so
// LocalToWorldMatrix() = parent.LocalToWorldMatrix() * TRS(local).
// Usage:
//   t.SetParent(&other, /*worldPositionStays=*/false);  t.SetLocalPosition({0, 1, 0});
//   glm::vec3 p = t.Position();  t.SetPositionAndRotation(p, q);  Transform* gun = t.Find("Body/Gun");
// Errors: a SetParent that would make a cycle, or cross scenes, is refused and logged.
//
// Threads: main thread, except through a TransformBatch job. Such a job may read and write the
// transforms of its batch concurrently because no transform in one batch may be an ancestor of another
// in the same batch, and the batch brings every parent's cache up to date before the job starts: a
// world-space setter then only reads the (clean) parent and writes its own transform and its own
// subtree's dirty flags.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/SceneObject.h"

namespace Engine {

class GameObject;

class Transform : public SceneObject {
public:
    GameObject& GetGameObject() const { return *_gameObject; }

    // ---- local ---------------------------------------------------------------------------------------
    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return _localRotation; }
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalPosition(glm::vec3 position);
    void SetLocalRotation(glm::quat rotation);
    void SetLocalScale(glm::vec3 scale);
    void SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation);
    glm::vec3 LocalEulerAngles() const;  // degrees, the engine's z-x-y order
    void SetLocalEulerAngles(glm::vec3 degrees);

    // ---- world ---------------------------------------------------------------------------------------
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(glm::vec3 position);
    void SetRotation(glm::quat rotation);
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
    glm::vec3 EulerAngles() const;  // degrees
    void SetEulerAngles(glm::vec3 degrees);
    // World scale as the product of the local scales up the chain; exact unless a rotated parent is
    // scaled non-uniformly (a skewed result cannot be a scale vector).
    glm::vec3 LossyScale() const;

    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 Forward() const;  // +z of the world rotation
    glm::vec3 Right() const;    // +x
    glm::vec3 Up() const;       // +y

    glm::vec3 TransformPoint(glm::vec3 point) const;          // local point -> world (with scale)
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;   // world point -> local
    glm::vec3 TransformDirection(glm::vec3 direction) const;  // rotation only, length kept
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;
    glm::vec3 TransformVector(glm::vec3 vector) const;  // rotation and scale, no translation
    glm::vec3 InverseTransformVector(glm::vec3 vector) const;

    // ---- hierarchy -----------------------------------------------------------------------------------
    Transform* Parent() const { return _parent; }
    Transform& Root();
    // worldPositionStays: keep the world position, rotation and (as far as representable) scale, so
    // the local values change; otherwise keep the local values, so the object moves with its new parent.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    // Room for this many children without growing the child list (objects that gain children in play).
    void ReserveChildren(int count) { _children.reserve(static_cast<size_t>(count > 0 ? count : 0)); }
    // nullptr when i is out of range.
    Transform* GetChild(int i) const;
    // A descendant by names separated by '/', each step among direct children ("Body/WeaponRoot");
    // the first child with a matching name wins. nullptr when a step is missing.
    Transform* Find(std::string_view path) const;
    // True when this is `other` or lies below it.
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped into range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class GameObject;
    friend class Scene;
    friend class TransformBatch;

    explicit Transform(GameObject& owner) : _gameObject(&owner) {}

    void MarkDirty();
    void UpdateCache() const;
    std::vector<Transform*>& Siblings();
    void Detach();
    void AttachTo(Transform* parent, int index);

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};

    mutable glm::mat4 _localToWorld{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool _dirty = true;
};

}  // namespace Engine
