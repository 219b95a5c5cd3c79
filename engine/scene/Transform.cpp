/*
 * Keeps a transform's local position, rotation and scale as the source values and derives its
 * world matrix and rotation from them on demand. Setters store local values and mark the subtree
 * dirty; world getters go through UpdateCache, which first brings the ancestors up to date. World
 * setters convert their input to local values through the parent. The hierarchy is a parent
 * pointer plus an ordered list, either the parent's children or the scene's roots, and Siblings
 * picks the right one for the code that edits it.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {
// Division that leaves a zero scale axis at zero instead of producing inf/NaN.
glm::vec3 SafeDivide(glm::vec3 a, glm::vec3 b) {
    // For example, (4, 6, 2) divided by (2, 0, 1) gives (2, 0, 2).
    glm::vec3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = b[i] != 0.0f ? a[i] / b[i] : 0.0f;
    return r;
}
}  // namespace

void Transform::MarkDirty() {
    // A clean transform has clean ancestors (computing it cleaned them), so a dirty one has a dirty
    // subtree and the walk can stop there.
    if (_dirty) return;
    _dirty = true;
    for (Transform* child : _children)
        child->MarkDirty();
}

// Reading the parent's matrix and rotation updates the parent first, so a clean transform has
// clean ancestors, which MarkDirty depends on. Although const, it writes the cache, so the first
// read after a change is not a pure read.
void Transform::UpdateCache() const {
    if (!_dirty) return;
    // Applies scale first, then rotation, then translation: (1, 0, 0) with scale 2, 90 degrees
    // about Y and position (5, 0, 0) becomes (5, 0, -2).
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                            glm::scale(glm::mat4(1.0f), _localScale);
    if (_parent) {
        _localToWorld = _parent->LocalToWorldMatrix() * local;
        // Combined from quaternions rather than taken from the matrix, which also contains scale.
        // Normalizing keeps rounding errors from building up along the chain.
        _worldRotation = glm::normalize(_parent->Rotation() * _localRotation);
    } else {
        _localToWorld = local;
        _worldRotation = glm::normalize(_localRotation);
    }
    _dirty = false;
}

void Transform::SetLocalPosition(glm::vec3 position) {
    _localPosition = position;
    MarkDirty();
}
void Transform::SetLocalRotation(glm::quat rotation) {
    _localRotation = rotation;
    MarkDirty();
}
void Transform::SetLocalScale(glm::vec3 scale) {
    _localScale = scale;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    _localPosition = position;
    _localRotation = rotation;
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const {
    return Math::QuaternionToEuler(_localRotation);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    SetLocalRotation(Math::EulerToQuaternion(degrees));
}

// The fourth column of the matrix holds the translation.
glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorldMatrix()[3]);
}
glm::quat Transform::Rotation() const {
    UpdateCache();
    return _worldRotation;
}

// Converts through the inverse of the parent's matrix: under a parent at (10, 0, 0) with scale 2,
// world (14, 0, 0) is stored as local (2, 0, 0).
void Transform::SetPosition(glm::vec3 position) {
    _localPosition = _parent
                         ? glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(position, 1.0f))
                         : position;
    MarkDirty();
}
// World rotation is parent times local, so local is the parent's inverse times world. With the
// parent at 90 degrees and 120 requested about the same axis, 30 is stored.
void Transform::SetRotation(glm::quat rotation) {
    _localRotation = _parent ? glm::normalize(glm::inverse(_parent->Rotation()) * rotation) : rotation;
    MarkDirty();
}
void Transform::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}
glm::vec3 Transform::EulerAngles() const {
    return Math::QuaternionToEuler(Rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(Math::EulerToQuaternion(degrees));
}

// Multiplies the local scales axis by axis up to the root, ignoring rotations, so it is only
// approximate for a rotated child of an unevenly scaled parent. It is not cached and walks the
// chain on each call.
glm::vec3 Transform::LossyScale() const {
    return _parent ? _parent->LossyScale() * _localScale : _localScale;
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
    UpdateCache();
    return _localToWorld;
}
// Inverts anew on each call; keep the result when converting many points.
glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}

// At (10, 0, 0) with scale 2 and no rotation, the input (1, 0, 0) gives (12, 0, 0) here, (1, 0, 0)
// from TransformDirection and (2, 0, 0) from TransformVector.
glm::vec3 Transform::TransformPoint(glm::vec3 point) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 direction) const {
    return Rotation() * direction;
}
glm::vec3 Transform::InverseTransformDirection(glm::vec3 direction) const {
    return glm::inverse(Rotation()) * direction;
}
// The fourth component 0 drops the translation but keeps rotation and scale.
glm::vec3 Transform::TransformVector(glm::vec3 vector) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(vector, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(glm::vec3 vector) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(vector, 0.0f));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return *t;
}

// The list depends on the current _parent, so fetch it before clearing _parent and after setting a
// new one.
std::vector<Transform*>& Transform::Siblings() {
    return _parent ? _parent->_children : _gameObject->GetScene()._roots;
}

// Requires the transform to be in its sibling list. Afterwards it is in no list, though _parent
// reads as for a root, so AttachTo must follow unless the object is being destroyed.
void Transform::Detach() {
    auto& siblings = Siblings();
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    _parent = nullptr;
}

// A negative or too large index appends. Only links change here; world values and active state are
// left to the caller.
void Transform::AttachTo(Transform* parent, int index) {
    _parent = parent;
    auto& siblings = Siblings();
    if (index < 0 || index > static_cast<int>(siblings.size())) index = static_cast<int>(siblings.size());
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent) {
        // IsChildOf also accepts the transform itself, so parenting to itself is refused too.
        if (parent->IsChildOf(*this)) {
            Log::Error("Transform.SetParent: \"", parent->_gameObject->Name(), "\" lies below \"",
                       _gameObject->Name(), "\"; a transform cannot become its own ancestor");
            return;
        }
        if (&parent->_gameObject->GetScene() != &_gameObject->GetScene()) {
            Log::Error("Transform.SetParent: \"", _gameObject->Name(), "\" and \"",
                       parent->_gameObject->Name(), "\" belong to different scenes");
            return;
        }
    }
    // World values must be read before the links change, because they are computed through the old
    // parent.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();

    Detach();
    AttachTo(parent, -1);
    _dirty = false;  // so MarkDirty reaches the whole subtree again
    MarkDirty();
    if (worldPositionStays) {
        // World scale 6 under a parent of scale 2 becomes local 3. The transform is still dirty
        // here, so writing the field directly is enough.
        _localScale = parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale;
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
    _gameObject->RefreshActiveInHierarchy();
}

Transform* Transform::GetChild(int i) const {
    return i >= 0 && i < ChildCount() ? _children[static_cast<size_t>(i)] : nullptr;
}

// Takes the first child with a matching name at each level and never goes back: with two children
// "A" of which only the second has a "B", "A/B" yields nullptr. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty()) continue;  // tolerate "A//B" and a trailing '/'
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
            if (child->_gameObject->Name() == step) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Counts a transform as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = const_cast<Transform*>(this)->Siblings();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = Siblings();
    // The upper limit is the size before the erase minus one, which is the end position after it.
    // Moving A to 2 in A, B, C, D gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(Siblings().size()) - 1);
}

}  // namespace Engine
