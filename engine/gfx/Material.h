// Materials: a shader plus property values, enabled keywords and a render queue. Shared between
// renderers through std::shared_ptr; a renderer's own overrides go into a MaterialPropertyBlock.
//
// Usage:
//   auto m = std::make_shared<Material>(Shader::Load("shaders", "world/Lit.shader"), "Snow");
//   m->SetColor("_BaseColor", {1, 1, 1, 1});
//   m->EnableKeyword("FOG_ON");
//   m->SetRenderQueue(RenderQueue::Transparent);   // -1 (the default) takes the shader's queue
//
// A material whose shader handle is stale draws nothing; nothing here reports errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/gfx/Handles.h"
#include "engine/gfx/KeywordSet.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/Shader.h"

namespace Engine::Gfx {

class Material {
public:
    explicit Material(ShaderHandle shader = {}, std::string name = {})
        : _shader(shader), _name(std::move(name)) {}

    ShaderHandle GetShader() const { return _shader; }
    void SetShader(ShaderHandle shader) { _shader = shader; }
    const Shader* ShaderPtr() const { return Shader::Get(_shader); }
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    void SetFloat(int id, float v) { _properties.SetFloat(id, v); }
    void SetInt(int id, int v) { _properties.SetInt(id, v); }
    void SetVector(int id, const glm::vec4& v) { _properties.SetVector(id, v); }
    void SetColor(int id, const glm::vec4& v) { _properties.SetVector(id, v); }
    void SetMatrix(int id, const glm::mat4& v) { _properties.SetMatrix(id, v); }
    void SetTexture(int id, TextureHandle t) { _properties.SetTexture(id, t); }
    void SetTexture(int id, RenderTargetHandle t) { _properties.SetTexture(id, t); }
    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
    void SetVector(std::string_view name, const glm::vec4& v) { SetVector(Shader::PropertyToID(name), v); }
    void SetColor(std::string_view name, const glm::vec4& v) { SetColor(Shader::PropertyToID(name), v); }
    void SetTexture(std::string_view name, TextureHandle t) { SetTexture(Shader::PropertyToID(name), t); }

    float GetFloat(int id) const { return _properties.GetFloat(id); }
    glm::vec4 GetVector(int id) const { return _properties.GetVector(id); }
    glm::vec4 GetColor(int id) const { return _properties.GetVector(id); }
    TextureBinding GetTexture(int id) const { return _properties.GetTexture(id); }
    bool HasProperty(int id) const { return _properties.Has(id); }
    const PropertySheet& Properties() const { return _properties; }
    PropertySheet& Properties() { return _properties; }

    void EnableKeyword(std::string_view k) { _keywords.Enable(Shader::KeywordToID(k)); }
    void DisableKeyword(std::string_view k) { _keywords.Disable(Shader::KeywordToID(k)); }
    bool IsKeywordEnabled(std::string_view k) const { return _keywords.Contains(Shader::KeywordToID(k)); }
    const KeywordSet& Keywords() const { return _keywords; }

    // The queue the material draws in: its own when set, else the shader's.
    int RenderQueue() const {
        if (_renderQueue >= 0) return _renderQueue;
        const Shader* s = ShaderPtr();
        return s ? s->RenderQueue() : Gfx::RenderQueue::Geometry;
    }
    void SetRenderQueue(int queue) { _renderQueue = queue; }

    int PassCount() const {
        const Shader* s = ShaderPtr();
        return s ? s->PassCount() : 0;
    }
    int FindPass(std::string_view name) const {
        const Shader* s = ShaderPtr();
        return s ? s->FindPass(name) : -1;
    }
    int FindPassByLightMode(std::string_view lightMode) const {
        const Shader* s = ShaderPtr();
        return s ? s->FindPassByLightMode(lightMode) : -1;
    }

    // Draws of this material may be merged into instanced draws when the pipeline allows it; its
    // passes must then place objects with OBJECT_TO_WORLD.
    bool EnableInstancing = false;

private:
    ShaderHandle _shader;
    std::string _name;
    PropertySheet _properties;
    KeywordSet _keywords;
    int _renderQueue = -1;
};

}  // namespace Engine::Gfx
