/*
 * Copies arrays into the sheet and reads single values back with a kind check, so an id that holds
 * another kind acts like a missing one: GetFloat on a stored vector returns the fallback.
 */
#include "engine/gfx/PropertySheet.h"

namespace Engine::Gfx {

// Overwrites the whole array under the id, reusing its storage when it already holds floats. A
// count of zero or less leaves an empty array, not a missing id.
void PropertySheet::SetFloatArray(int id, const float* v, int count) {
    SetArray(id, v, count);
}
void PropertySheet::SetVectorArray(int id, const glm::vec4* v, int count) {
    SetArray(id, v, count);
}
void PropertySheet::SetMatrixArray(int id, const glm::mat4* v, int count) {
    SetArray(id, v, count);
}

float PropertySheet::GetFloat(int id, float fallback) const {
    const PropertyValue* v = Find(id);
    if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
    return fallback;
}

glm::vec4 PropertySheet::GetVector(int id, const glm::vec4& fallback) const {
    const PropertyValue* v = Find(id);
    if (v && std::holds_alternative<glm::vec4>(*v)) return std::get<glm::vec4>(*v);
    return fallback;
}

glm::mat4 PropertySheet::GetMatrix(int id, const glm::mat4& fallback) const {
    const PropertyValue* v = Find(id);
    if (v && std::holds_alternative<glm::mat4>(*v)) return std::get<glm::mat4>(*v);
    return fallback;
}

TextureBinding PropertySheet::GetTexture(int id) const {
    const PropertyValue* v = Find(id);
    if (v && std::holds_alternative<TextureBinding>(*v)) return std::get<TextureBinding>(*v);
    return {};
}

}  // namespace Engine::Gfx
