/*
 * Evaluates a spline in three steps: a factor becomes four neighbouring point indices, these are
 * clamped (line) or wrapped (loop) into the array, and the cubic blends the points they name.
 * Poses and the culling sphere are built by sampling those position functions several times, while
 * the remainder helpers at the end measure signed distances around a loop. Nothing is kept between
 * calls, and callers supply every output buffer.
 */
#include "core/math/CatmullRomSplineMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/math/MathUtil.h"

namespace Tessel::Pellow::Utils {
namespace {

// How far ahead the pose looks to find its direction, in point-index units.
constexpr float LookAheadStep = 0.015f;

// Truncation toward zero that stays defined for NaN and huge factors: the integer index of a factor
// far outside any spline is as good clamped as exact.
int TruncateIndex(float factor) {
    if (std::isnan(factor)) return 0;
    constexpr float Bound = 16777216.f;
    // The bound also leaves room for the neighbours i - 1 and i + 2 to be formed without int
    // overflow.
    return static_cast<int>(std::clamp(factor, -Bound, Bound));
}

void Store(glm::vec3 value, float* out) {
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
}

void Evaluate(float factor, const float* spline, const int* indices, float* result) {
    const float t = factor - std::floor(factor);
    CatmullRomSplineMath::InterpolateSegment(
        t, spline + std::ptrdiff_t{indices[0]} * 3, spline + std::ptrdiff_t{indices[1]} * 3,
        spline + std::ptrdiff_t{indices[2]} * 3, spline + std::ptrdiff_t{indices[3]} * 3, result);
}

// Indices are raw here and may lie outside the array, so clamp or wrap them before Evaluate reads
// through them. Factor 2.25 gives 1, 2, 3, 4, with the curve running between points 2 and 3.
void SegmentIndices(float factor, int* indices) {
    const int i = TruncateIndex(factor);
    indices[0] = i - 1;
    indices[1] = i;
    indices[2] = i + 1;
    indices[3] = i + 2;
}

glm::vec3 LoopAt(const float* spline, int pointsCount, float factor) {
    float p[3];
    CatmullRomSplineMath::PositionAtLoop(factor, spline, pointsCount, p);
    return {p[0], p[1], p[2]};
}

// Samples the curve at the point and slightly ahead, and the difference gives the facing. A
// speedSign of -1 at point 1 looks towards 0.985, so the pose faces backwards along the spline.
void Pose(void (*positionAt)(float, const float*, int, float*), const float* spline, int pointsCount,
          float point, float speedSign, float* position, float* rotation) {
    float here[3];
    float ahead[3];
    positionAt(point, spline, pointsCount, here);
    positionAt(point + speedSign * LookAheadStep, spline, pointsCount, ahead);
    const glm::vec3 from(here[0], here[1], here[2]);
    const glm::vec3 to(ahead[0], ahead[1], ahead[2]);
    // LookRotation settles a zero direction (a spline of one point, a zero speed sign) as identity.
    const glm::vec3 delta = to - from;
    // Normalising a zero vector would divide by zero and put NaN into the rotation, hence the
    // length test first.
    const glm::vec3 forward = glm::dot(delta, delta) > 0.f ? glm::normalize(delta) : glm::vec3(0.f);
    const glm::quat q = Engine::Math::LookRotation(forward, glm::vec3(0.f, 1.f, 0.f));
    Store(from, position);
    rotation[0] = q.x;
    rotation[1] = q.y;
    rotation[2] = q.z;
    rotation[3] = q.w;
}

}  // namespace

// With length 5, -1 becomes 4, and -7 leaves remainder -2, which the last step lifts to 3.
int CatmullRomSplineMath::ClampListPos(int pos, int length) {
    if (length <= 0) return 0;
    const int wrapped = (pos + length) % length;
    return wrapped < 0 ? wrapped + length : wrapped;
}

// fmod keeps the sign of its first argument, so the result is non-negative only while pos is at
// least -length.
float CatmullRomSplineMath::ClampListPos(float pos, int length) {
    return std::fmod(pos + static_cast<float>(length), static_cast<float>(length));
}

float CatmullRomSplineMath::ClampListPos(float pos, float length) {
    return std::fmod(pos + length, length);
}

void CatmullRomSplineMath::ClampListPos(int* pos, int length) {
    for (int i = 0; i < 4; ++i)
        pos[i] = ClampListPos(pos[i], length);
}

void CatmullRomSplineMath::ClampLinePos(int* pos, int length) {
    // Keeps the upper bound from falling below 0, which std::clamp requires. On four points,
    // factor 0 turns -1, 0, 1, 2 into 0, 0, 1, 2.
    const int last = length > 0 ? length - 1 : 0;
    for (int i = 0; i < 4; ++i)
        pos[i] = std::clamp(pos[i], 0, last);
}

void CatmullRomSplineMath::InterpolateSegment(float t, const float* p0, const float* p1, const float* p2,
                                              const float* p3, float* result) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    for (int c = 0; c < 3; ++c) {
        const glm::vec4 points(p0[c], p1[c], p2[c], p3[c]);
        // At t = 0 only the last column counts, giving 0.5 * 2 * p1 = p1; at t = 1 the weights sum
        // to 0, 0, 2, 0, giving p2.
        result[c] =
            0.5f * (t3 * glm::dot(CatmullRomCoeff[0], points) + t2 * glm::dot(CatmullRomCoeff[1], points) +
                    t * glm::dot(CatmullRomCoeff[2], points) + glm::dot(CatmullRomCoeff[3], points));
    }
}

void CatmullRomSplineMath::PositionAtLine(float factor, const float* spline, int pointsCount, float* result) {
    // An empty spline must leave here, since clamping would still yield index 0 and read a missing
    // point.
    if (pointsCount <= 0) {
        Store(glm::vec3(0.f), result);
        return;
    }
    int indices[4];
    SegmentIndices(factor, indices);
    ClampLinePos(indices, pointsCount);
    Evaluate(factor, spline, indices, result);
}

void CatmullRomSplineMath::PositionAtLoop(float factor, const float* spline, int pointsCount, float* result) {
    if (pointsCount <= 0) {
        Store(glm::vec3(0.f), result);
        return;
    }
    int indices[4];
    SegmentIndices(factor, indices);
    ClampListPos(indices, pointsCount);
    Evaluate(factor, spline, indices, result);
}

void CatmullRomSplineMath::CullingSphere(const float* spline, int pointsCount, float from, float to,
                                         float* output) {
    // The midpoint is taken in factor units, so a stretch over the seam needs `to` beyond the
    // point count: 4 to 6 on five points centres on factor 5, which is point 0.
    const glm::vec3 centre = LoopAt(spline, pointsCount, from + (to - from) * 0.5f);
    const glm::vec3 toEnd = LoopAt(spline, pointsCount, to) - centre;
    const glm::vec3 toStart = LoopAt(spline, pointsCount, from) - centre;
    const float radiusSq = std::max(glm::dot(toEnd, toEnd), glm::dot(toStart, toStart));
    Store(centre, output);
    output[3] = std::sqrt(radiusSq);
}

void CatmullRomSplineMath::LinePositionAndLookAtPoint(const float* spline, int pointsCount, float point,
                                                      float speedSign, float* position, float* rotation) {
    Pose(&PositionAtLine, spline, pointsCount, point, speedSign, position, rotation);
}

void CatmullRomSplineMath::LoopPositionAndLookAtPoint(const float* spline, int pointsCount, float point,
                                                      float speedSign, float* position, float* rotation) {
    Pose(&PositionAtLoop, spline, pointsCount, point, speedSign, position, rotation);
}

float CatmullRomSplineMath::Mod(float a, float n) {
    // The first fmod may be negative, so n is added and the remainder taken again: -0.25 with n =
    // 1 gives 0.75.
    return std::fmod(std::fmod(a, n) + n, n);
}

float CatmullRomSplineMath::NormalizedDiff(float from, float to) {
    return Mod(to - from + 0.5f, 1.f) - 0.5f;
}

float CatmullRomSplineMath::Diff(float from, float to, float splineLength) {
    // Shifting by half a length before the remainder and back after it picks the shorter way
    // round: from 9 to 2 on length 10 gives 3, not -7.
    return Mod(to - from + splineLength * 0.5f, splineLength) - splineLength * 0.5f;
}

}  // namespace Tessel::Pellow::Utils
