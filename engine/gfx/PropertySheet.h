// Shader property values keyed by property id (see Shader::PropertyToID): the storage behind
// materials, per-renderer property blocks and the global shader values.
//
// A sheet holds floats (integers are stored as floats and uploaded to int uniforms as integers),
// vectors, matrices, textures (a texture or a render target) and arrays of floats, vectors and
// matrices. Setting a value of another kind under the same id replaces it. Lookups of missing ids
// return nullptr; nothing here reports errors.
#pragma once

#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

// What a texture property samples: a loaded texture or a render target (at most one is set).
struct TextureBinding {
    TextureHandle Texture;
    RenderTargetHandle Target;
    bool IsSet() const { return Texture.IsValid() || Target.IsValid(); }
    friend bool operator==(const TextureBinding&, const TextureBinding&) = default;
};

using PropertyValue = std::variant<float, glm::vec4, glm::mat4, TextureBinding, std::vector<float>,
                                   std::vector<glm::vec4>, std::vector<glm::mat4>>;

class PropertySheet {
public:
    PropertySheet() = default;
    PropertySheet(const PropertySheet& other) : _values(other._values) {}
    PropertySheet(PropertySheet&&) noexcept = default;
    PropertySheet& operator=(PropertySheet&&) noexcept = default;
    // Takes the other sheet's values into this sheet's own storage: a sheet copied over every frame
    // (a material refreshed from its source) keeps its nodes instead of freeing and making them anew.
    PropertySheet& operator=(const PropertySheet& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }

    void SetFloat(int id, float v) { Set(id, v); }
    void SetInt(int id, int v) { Set(id, static_cast<float>(v)); }
    void SetVector(int id, const glm::vec4& v) { Set(id, v); }
    void SetMatrix(int id, const glm::mat4& v) { Set(id, v); }
    void SetTexture(int id, TextureHandle t) { Set(id, TextureBinding{t, {}}); }
    void SetTexture(int id, RenderTargetHandle t) { Set(id, TextureBinding{{}, t}); }
    void SetTexture(int id, const TextureBinding& t) { Set(id, t); }
    void SetFloatArray(int id, const float* v, int count);
    void SetVectorArray(int id, const glm::vec4* v, int count);
    void SetMatrixArray(int id, const glm::mat4* v, int count);

    const PropertyValue* Find(int id) const {
        auto it = _values.find(id);
        return it == _values.end() ? nullptr : &it->second;
    }
    bool Has(int id) const { return _values.count(id) != 0; }
    // Typed reads: the fallback when the id is missing or holds another kind.
    float GetFloat(int id, float fallback = 0.f) const;
    glm::vec4 GetVector(int id, const glm::vec4& fallback = glm::vec4(0.f)) const;
    glm::mat4 GetMatrix(int id, const glm::mat4& fallback = glm::mat4(1.f)) const;
    TextureBinding GetTexture(int id) const;

    // Removed values keep their storage for the next new id (see Slot).
    void Remove(int id) {
        if (auto node = _values.extract(id)) _spare.push_back(std::move(node));
    }
    void Clear() {
        while (!_values.empty())
            _spare.push_back(_values.extract(_values.begin()));
    }
    bool Empty() const { return _values.empty(); }
    int Count() const { return static_cast<int>(_values.size()); }
    // Copies every value of `other` over this sheet's values.
    void CopyFrom(const PropertySheet& other) {
        for (const auto& [id, v] : other._values)
            Slot(id) = v;
    }
    const std::unordered_map<int, PropertyValue>& Values() const { return _values; }

private:
    using Map = std::unordered_map<int, PropertyValue>;

    // The value under `id`, made from a spare node when there is one. Steady frames that remove
    // and set the same ids (temporary targets, refreshed materials) then allocate nothing.
    PropertyValue& Slot(int id) {
        if (auto it = _values.find(id); it != _values.end()) return it->second;
        if (_spare.empty()) return _values[id];
        Map::node_type node = std::move(_spare.back());
        _spare.pop_back();
        node.key() = id;
        return _values.insert(std::move(node)).position->second;
    }
    template <typename T>
    void Set(int id, T&& v) {
        Slot(id) = std::forward<T>(v);
    }
    template <typename T>
    void SetArray(int id, const T* v, int count) {
        auto& slot = Slot(id);
        if (!std::holds_alternative<std::vector<T>>(slot)) slot = std::vector<T>{};
        auto& vec = std::get<std::vector<T>>(slot);
        vec.assign(v, v + (count > 0 ? count : 0));
    }

    Map _values;
    std::vector<Map::node_type> _spare;
};

}  // namespace Engine::Gfx
