// Per-renderer property overrides (a progress bar's "Fill", a label's "_MainTex") that win over the
// renderer's material values without making a new material. Renderers keep a copy of the block they
// are given, so one scratch block can be filled and applied to many renderers in turn.
#pragma once

#include <string_view>

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/Shader.h"

namespace Engine::Gfx {

class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v) { _values.SetFloat(id, v); }
    void SetInt(int id, int v) { _values.SetInt(id, v); }
    void SetVector(int id, const glm::vec4& v) { _values.SetVector(id, v); }
    void SetColor(int id, const glm::vec4& v) { _values.SetVector(id, v); }
    void SetMatrix(int id, const glm::mat4& v) { _values.SetMatrix(id, v); }
    void SetTexture(int id, TextureHandle t) { _values.SetTexture(id, t); }
    void SetTexture(int id, RenderTargetHandle t) { _values.SetTexture(id, t); }
    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetVector(std::string_view name, const glm::vec4& v) { SetVector(Shader::PropertyToID(name), v); }
    void SetColor(std::string_view name, const glm::vec4& v) { SetColor(Shader::PropertyToID(name), v); }
    void SetTexture(std::string_view name, TextureHandle t) { SetTexture(Shader::PropertyToID(name), t); }

    float GetFloat(int id) const { return _values.GetFloat(id); }
    glm::vec4 GetVector(int id) const { return _values.GetVector(id); }
    TextureBinding GetTexture(int id) const { return _values.GetTexture(id); }
    bool HasProperty(int id) const { return _values.Has(id); }

    void Clear() { _values.Clear(); }
    bool IsEmpty() const { return _values.Empty(); }
    const PropertySheet& Values() const { return _values; }

private:
    PropertySheet _values;
};

}  // namespace Engine::Gfx
