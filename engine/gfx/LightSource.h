// What culling and the shadow code see of a light: type, colour, intensity, shadow settings and a
// world matrix (the light shines along its +z axis). The Light scene component derives from it;
// tests can use a LightSource directly. Listed in the RenderWorld while it exists.
#pragma once

#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace Engine::Gfx {

enum class LightType : uint8_t { Directional, Point, Spot };
enum class LightShadows : uint8_t { None, Hard, Soft };

class LightSource {
public:
    LightSource();
    LightSource(const LightSource& other);
    LightSource& operator=(const LightSource& other) = default;
    virtual ~LightSource();

    LightType Kind = LightType::Directional;  // not "Type": the Light component inherits Component::Type()
    glm::vec4 Color{1.f};                     // linear
    float Intensity = 1.f;
    float Range = 10.f;  // point and spot lights
    LightShadows Shadows = LightShadows::None;
    float ShadowStrength = 1.f;
    float ShadowBias = 0.05f;
    float ShadowNormalBias = 0.4f;
    float ShadowNearPlane = 0.2f;
    uint32_t RenderingLayerMask = 1;
    bool Enabled = true;

    // Colour times intensity, in linear space (alpha kept).
    glm::vec4 FinalColor() const { return glm::vec4(glm::vec3(Color) * Intensity, Color.a); }

    virtual glm::mat4 LocalToWorld() const { return _localToWorld; }
    void SetLocalToWorld(const glm::mat4& m) { _localToWorld = m; }
    // Unit direction the light travels (the +z column of the world matrix).
    glm::vec3 Forward() const;
    virtual bool IsActive() const { return Enabled; }

private:
    glm::mat4 _localToWorld{1.f};
};

}  // namespace Engine::Gfx
