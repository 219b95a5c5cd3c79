// Engine maths over GLM in this game's world conventions: y up, z forward, x right (left-handed),
// Euler angles in degrees applied about z, then x, then y, and GL-convention camera matrices.
//
// What it does: rotations (look rotation, Euler <-> quaternion, slerp, rotate-towards), scalar and
// vector easing helpers, the camera's view/projection pair, frustum planes and screen <-> world points.
// What it does not: no matrices of its own, no SIMD; everything is plain GLM values.
// Usage:
//   glm::quat facing = Engine::Math::LookRotation({dir.x, 0.0f, dir.y});
//   glm::quat camera = Engine::Math::EulerToQuaternion({50.0f, 0.0f, 0.0f});   // pitched down 50 degrees
//   glm::mat4 view = Engine::Math::ViewMatrix(position, camera);
// Errors: none are reported. Degenerate input gets a defined answer instead of NaN (a zero forward gives
// the identity rotation; a forward parallel to up turns +z straight onto it).
//
// Pitfalls this header exists to avoid: glm::quat(vec3) uses another Euler order, glm::quatLookAt is
// right-handed, and glm::mix on quaternions does not take the shorter arc.
#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Math {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;
// Smallest normal float; the game's "is the stick deflected" test compares squared lengths against it.
constexpr float MinNormal = 1.1754944e-38f;

// ---- Rotations ------------------------------------------------------------------------------------------

// Rotation whose +z axis points along `forward` and whose +y axis leans towards `up`.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});
// Shortest-arc rotation taking direction `from` onto direction `to` (neither needs to be unit length).
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);
// Euler angles in degrees (x pitch, y yaw, z roll) applied about z, then x, then y: R = Ry * Rx * Rz.
glm::quat EulerToQuaternion(glm::vec3 degrees);
// Inverse of EulerToQuaternion; each angle in [0, 360). At x = +-90 the y/z split is not unique: the
// result then carries all of the turn in y and none in z.
glm::vec3 QuaternionToEuler(glm::quat rotation);
// Rotation of `degrees` about `axis` (need not be unit length).
glm::quat AngleAxis(float degrees, glm::vec3 axis);

// Spherical interpolation along the shorter arc; t is clamped to [0, 1]. Nearly equal rotations are
// blended linearly and renormalised, so the result is always a unit quaternion.
glm::quat Slerp(glm::quat a, glm::quat b, float t);
glm::quat SlerpUnclamped(glm::quat a, glm::quat b, float t);
// Angle in degrees between two rotations, in [0, 180].
float Angle(glm::quat a, glm::quat b);
// Turns `from` towards `to` by at most `maxDegreesDelta`; a negative delta turns away.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegreesDelta);

// ---- Scalars and vectors --------------------------------------------------------------------------------

float Clamp01(float value);
// True when the two values differ by less than a relative epsilon (with a tiny absolute floor near 0).
bool Approximately(float a, float b);
// t wrapped into [0, length) for positive lengths; Repeat(-1, 360) == 359.
float Repeat(float t, float length);
// Shortest signed difference target - current in degrees, in [-180, 180].
float DeltaAngle(float current, float target);

float Lerp(float a, float b, float t);
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t);
glm::vec3 Lerp(glm::vec3 a, glm::vec3 b, float t);
glm::vec4 Lerp(glm::vec4 a, glm::vec4 b, float t);
float LerpUnclamped(float a, float b, float t);
glm::vec2 LerpUnclamped(glm::vec2 a, glm::vec2 b, float t);
glm::vec3 LerpUnclamped(glm::vec3 a, glm::vec3 b, float t);
glm::vec4 LerpUnclamped(glm::vec4 a, glm::vec4 b, float t);
// Where `value` lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Hermite ease between from and to: t clamped, then t*t*(3 - 2t).
float SmoothStep(float from, float to, float t);
// Moves current towards target by at most maxDelta without overshooting.
float MoveTowards(float current, float target, float maxDelta);
glm::vec2 MoveTowards(glm::vec2 current, glm::vec2 target, float maxDistanceDelta);
glm::vec3 MoveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);

// ---- Camera ---------------------------------------------------------------------------------------------

// Translation * rotation * scale, the local-to-parent matrix of a transform.
glm::mat4 TRS(glm::vec3 position, glm::quat rotation, glm::vec3 scale = glm::vec3(1.0f));
// World-to-camera matrix: the inverse of the camera's transform with z negated, so the camera looks
// down -z in view space as GL expects.
glm::mat4 ViewMatrix(glm::vec3 position, glm::quat rotation);
// GL clip space (depth -1..1), vertical field of view in degrees.
glm::mat4 Projection(float fovYDegrees, float aspect, float nearPlane, float farPlane);

// Plane order of FrustumPlanes.
namespace FrustumPlane {
constexpr int Left = 0, Right = 1, Bottom = 2, Top = 3, Near = 4, Far = 5;
}
// Six planes (normal xyz, distance w) with unit normals pointing into the frustum: a point p is inside
// plane i when dot(plane.xyz, p) + plane.w > 0.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& viewProjection);

// Pixel rectangle of a camera: x, y of its bottom-left corner, then width and height.
using PixelRect = glm::vec4;
// World point to (pixel x, pixel y, distance in front of the camera along its view axis); origin
// bottom-left. Points behind the camera get a negative z.
glm::vec3 WorldToScreenPoint(glm::vec3 world, const glm::mat4& view, const glm::mat4& projection,
                             PixelRect rect);
// Inverse of WorldToScreenPoint: screen.z is the distance in front of the camera.
glm::vec3 ScreenToWorldPoint(glm::vec3 screen, const glm::mat4& view, const glm::mat4& projection,
                             PixelRect rect);

}  // namespace Engine::Math
