// One camera framing (field or camp): follow speed, offset and angles, shake and shadow distance.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/AnimationCurve.h"
#include "engine/scene/FieldLimit.h"

namespace Tessel::Pellow {

class DbLoader;

class CameraSetup {
public:
    float CameraSpeed() const { return _cameraSpeed; }
    glm::vec3 CameraOffset() const { return _cameraOffset; }
    glm::vec3 CameraRotation() const { return _cameraRotation; }  // Euler angles, degrees
    float ShakeAmount() const { return _shakeAmount; }
    glm::vec2 ShakeDuration() const { return _shakeDuration; }  // shortest and longest shake, seconds
    float RegularFov() const { return _regularFov; }            // degrees
    float RotationSpeed() const { return _rotationSpeed; }
    float ShadowDistance() const { return _shadowDistancel; }
    const Corvane::Core::AnimationCurve& ShakeCurve() const { return _shakeCurve; }

    // Every value of a camera setup file, with the limits the camera relies on.
    template <class V>
    void Reflect(V& v) {
        v.Field("_cameraSpeed", _cameraSpeed, Engine::AtLeast(0));
        v.Field("_cameraOffset", _cameraOffset);
        v.Field("_cameraRotation", _cameraRotation);
        v.Field("_shakeAmount", _shakeAmount, Engine::AtLeast(0));
        v.Field("_shakeDuration", _shakeDuration);
        v.Field("_regularFov", _regularFov, Engine::Between(0, 180, "a field of view in (0, 180) degrees"));
        v.Field("_rotationSpeed", _rotationSpeed);
        v.Field("_shadowDistancel", _shadowDistancel, Engine::Above(0));
        v.Field("_shakeCurve", _shakeCurve);
    }

private:
    friend class DbLoader;

    float _cameraSpeed = 0.0f;
    glm::vec3 _cameraOffset{0.0f};
    glm::vec3 _cameraRotation{0.0f};
    float _shakeAmount = 0.0f;
    glm::vec2 _shakeDuration{0.0f};
    float _regularFov = 0.0f;
    float _rotationSpeed = 0.0f;
    float _shadowDistancel = 0.0f;  // the authored name; read as ShadowDistance
    Corvane::Core::AnimationCurve _shakeCurve;
};

}  // namespace Tessel::Pellow
