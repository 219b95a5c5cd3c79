#include "engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace Engine::Math {

namespace {

// Below this squared length a direction has no usable heading.
constexpr float DegenerateLengthSq = 1e-12f;

}  // namespace

glm::quat FromToRotation(glm::vec3 from, glm::vec3 to) {
    const float fromLenSq = glm::dot(from, from);
    const float toLenSq = glm::dot(to, to);
    if (fromLenSq < DegenerateLengthSq || toLenSq < DegenerateLengthSq) return glm::quat(1, 0, 0, 0);
    from /= std::sqrt(fromLenSq);
    to /= std::sqrt(toLenSq);
    const float d = glm::dot(from, to);
    if (d > 1.0f - 1e-6f) return glm::quat(1, 0, 0, 0);
    if (d < -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), from);
        axis = glm::normalize(axis);
        return glm::quat(0.0f, axis.x, axis.y, axis.z);
    }
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float lenSq = glm::dot(forward, forward);
    if (!(lenSq > DegenerateLengthSq)) return glm::quat(1, 0, 0, 0);
    forward /= std::sqrt(lenSq);
    glm::vec3 right = glm::cross(up, forward);
    const float rightLenSq = glm::dot(right, right);
    // Looking straight along up (or with no up at all) leaves the roll undefined: take the shortest turn.
    if (!(rightLenSq > DegenerateLengthSq * std::max(1.0f, glm::dot(up, up)))) {
        return FromToRotation(glm::vec3(0, 0, 1), forward);
    }
    right /= std::sqrt(rightLenSq);
    const glm::vec3 newUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, newUp, forward)));
}

glm::quat EulerToQuaternion(glm::vec3 degrees) {
    const glm::vec3 half = degrees * (Deg2Rad * 0.5f);
    const float sx = std::sin(half.x), cx = std::cos(half.x);
    const float sy = std::sin(half.y), cy = std::cos(half.y);
    const float sz = std::sin(half.z), cz = std::cos(half.z);
    // Ry * Rx * Rz expanded with the half-angle terms.
    return glm::quat(cx * cy * cz + sx * sy * sz,   // w
                     sx * cy * cz + cx * sy * sz,   // x
                     cx * sy * cz - sx * cy * sz,   // y
                     cx * cy * sz - sx * sy * cz);  // z
}

glm::vec3 QuaternionToEuler(glm::quat rotation) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // glm matrices are column-major: m[column][row]. For R = Ry * Rx * Rz, row 1 is
    // (cos x sin z, cos x cos z, -sin x) and column 2 is (sin y cos x, -sin x, cos y cos x).
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sinX) < 0.999999f) {
        x = std::asin(sinX);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: y and z turn about the same axis; fold all of it into y.
        x = sinX > 0.0f ? Pi * 0.5f : -Pi * 0.5f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return glm::vec3(Repeat(x * Rad2Deg, 360.0f), Repeat(y * Rad2Deg, 360.0f), Repeat(z * Rad2Deg, 360.0f));
}

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
    const float lenSq = glm::dot(axis, axis);
    if (!(lenSq > DegenerateLengthSq)) return glm::quat(1, 0, 0, 0);
    return glm::angleAxis(degrees * Deg2Rad, axis / std::sqrt(lenSq));
}

glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t) {
    float c = glm::dot(a, b);
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    if (c < 0.9995f) {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
    }
    return glm::normalize(a + t * (b - a));
}

glm::quat Slerp(glm::quat a, glm::quat b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

float Angle(glm::quat a, glm::quat b) {
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

bool Approximately(float a, float b) {
    const float scale = std::max(std::abs(a), std::abs(b));
    return std::abs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::denorm_min() * 8.0f);
}

float Repeat(float t, float length) {
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on `length` (e.g. a tiny negative t); that is the start of the next turn.
    if (r >= length) r = 0.0f;
    return std::clamp(r, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
glm::vec2 LerpUnclamped(glm::vec2 a, glm::vec2 b, float t) {
    return a + (b - a) * t;
}
glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t) {
    return a + (b - a) * t;
}
glm::vec4 LerpUnclamped(glm::vec4 a, glm::vec4 b, float t) {
    return a + (b - a) * t;
}
float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return to * t + from * (1.0f - t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

namespace {
template <typename V>
V MoveTowardsVector(V current, V target, float maxDistanceDelta) {
    const V diff = target - current;
    const float distSq = glm::dot(diff, diff);
    if (distSq == 0.0f || (maxDistanceDelta >= 0.0f && distSq <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + diff / std::sqrt(distSq) * maxDistanceDelta;
}
}  // namespace

glm::vec2 MoveTowards(glm::vec2 current, glm::vec2 target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    return MoveTowardsVector(current, target, maxDistanceDelta);
}

glm::mat4 TRS(glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

glm::mat4 ViewMatrix(glm::vec3 position, glm::quat rotation) {
    // inverse(T * R) = R^-1 * T^-1, exact for a rigid transform; then flip z into GL's -z forward.
    const glm::mat4 inverseTransform =
        glm::mat4_cast(glm::conjugate(rotation)) * glm::translate(glm::mat4(1.0f), -position);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * inverseTransform;
}

glm::mat4 Projection(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    return glm::perspectiveRH_NO(fovYDegrees * Deg2Rad, aspect, nearPlane, farPlane);
}

std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& viewProjection) {
    const glm::mat4& m = viewProjection;
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Clip-space tests -w < x < w etc. become planes r3 +- ri; GL depth runs -w..w, so near is r3 + r2.
    std::array<glm::vec4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes) {
        const float len = glm::length(glm::vec3(p));
        if (len > 0.0f) p /= len;
    }
    return planes;
}

glm::vec3 WorldToScreenPoint(glm::vec3 world, const glm::mat4& view, const glm::mat4& projection,
                             PixelRect rect) {
    const glm::vec4 viewPoint = view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projection * viewPoint;
    float w = clip.w;
    if (std::abs(w) < 1e-20f) w = w < 0.0f ? -1e-20f : 1e-20f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return glm::vec3(rect.x + (ndc.x * 0.5f + 0.5f) * rect.z, rect.y + (ndc.y * 0.5f + 0.5f) * rect.w,
                     -viewPoint.z);
}

glm::vec3 ScreenToWorldPoint(glm::vec3 screen, const glm::mat4& view, const glm::mat4& projection,
                             PixelRect rect) {
    const glm::vec2 ndc((screen.x - rect.x) / rect.z * 2.0f - 1.0f,
                        (screen.y - rect.y) / rect.w * 2.0f - 1.0f);
    // The pixel's ray in view space through its near and far points, then the point at the asked depth.
    // Works for perspective and orthographic projections alike, and for a depth of 0.
    const glm::mat4 inverseProjection = glm::inverse(projection);
    glm::vec4 nearPoint = inverseProjection * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverseProjection * glm::vec4(ndc, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    const glm::vec3 n(nearPoint), f(farPoint);
    const float dz = f.z - n.z;
    const float t = dz != 0.0f ? (-screen.z - n.z) / dz : 0.0f;
    const glm::vec3 viewPoint = n + (f - n) * t;
    return glm::vec3(glm::inverse(view) * glm::vec4(viewPoint, 1.0f));
}

}  // namespace Engine::Math
