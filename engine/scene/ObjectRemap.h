// Copying a component's reflected fields and pointing the copy's references at the copied tree:
// the two halves of Instantiate that work through a type's Reflect(v) description.
//
// What it does: FieldCopier assigns every reflected field of a source object to a destination of the
// same type; FieldRemapper then replaces each Ref that names an object of the source tree by the Ref
// to that object's copy. Refs to anything outside the tree (other templates, unrelated objects) stay.
// Extending: a new field kind that holds scene references specialises FieldRemap<T>; kinds without
// references (numbers, asset handles) need nothing here, they are copied by assignment.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/scene/Ref.h"

namespace Engine {

// Source object -> its copy, for every GameObject, Transform and Component of a copied tree.
class ObjectRemap {
public:
    void Add(const SceneObject* source, SceneObject* copy) { _map[source] = copy; }
    SceneObject* Find(const SceneObject* source) const {
        auto it = _map.find(source);
        return it == _map.end() ? nullptr : it->second;
    }
    std::size_t Size() const { return _map.size(); }

private:
    std::unordered_map<const SceneObject*, SceneObject*> _map;
};

class FieldRemapper;

// Types that describe their fields with `template <class V> void Reflect(V& v)`.
template <class T>
concept Reflectable = requires(T& t, FieldRemapper& v) {
    t.Reflect(v);
};

// Default: a field kind without scene references.
template <class T, class = void>
struct FieldRemap {
    static void Remap(T&, const ObjectRemap&) {}
};

template <class T>
struct FieldRemap<Ref<T>> {
    static void Remap(Ref<T>& ref, const ObjectRemap& map) {
        if (T* target = ref.Get()) {
            // The copy of a T is a T: the tree copy maps like to like.
            if (SceneObject* copy = map.Find(target)) ref = Ref<T>(static_cast<T*>(copy));
        }
    }
};

template <class T>
struct FieldRemap<std::vector<T>> {
    static void Remap(std::vector<T>& items, const ObjectRemap& map) {
        for (T& item : items)
            FieldRemap<T>::Remap(item, map);
    }
};

class FieldRemapper {
public:
    explicit FieldRemapper(const ObjectRemap& map) : _map(map) {}
    template <class F>
    void Field(std::string_view, F& field) {
        FieldRemap<F>::Remap(field, _map);
    }

private:
    const ObjectRemap& _map;
};

template <Reflectable T>
struct FieldRemap<T> {
    static void Remap(T& record, const ObjectRemap& map) {
        FieldRemapper remapper(map);
        record.Reflect(remapper);
    }
};

// Assigns each reflected field of `source` to the same field of the object being reflected. Both
// objects have the same complete type, so a field sits at the same offset in each.
class FieldCopier {
public:
    FieldCopier(void* destination, const void* source)
        : _destination(static_cast<char*>(destination)), _source(static_cast<const char*>(source)) {}
    template <class F>
    void Field(std::string_view, F& field) {
        const std::ptrdiff_t offset = reinterpret_cast<char*>(&field) - _destination;
        field = *reinterpret_cast<const F*>(_source + offset);
    }

private:
    char* _destination;
    const char* _source;
};

}  // namespace Engine
