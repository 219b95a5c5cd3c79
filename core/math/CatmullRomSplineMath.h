// Uniform Catmull-Rom splines over a flat array of control points (consecutive x, y, z floats): the
// position at a fractional point index on an open line or a closed loop, the pose along it, and a
// bounding sphere of a stretch. Plain pointers in, nothing allocated, safe inside worker jobs.
//
// A factor k lands on control point k; a line clamps the neighbours at its ends, a loop wraps them.
#pragma once

#include <glm/mat4x4.hpp>

namespace Tessel::Pellow::Utils {

class CatmullRomSplineMath {
public:
    // Column k holds the weights of p0..p3 for t^3, t^2, t and 1 (before the overall factor 0.5).
    static inline const glm::mat4 CatmullRomCoeff{-1.f, 3.f,  -3.f, 1.f,   //
                                                  2.f,  -5.f, 4.f,  -1.f,  //
                                                  -1.f, 0.f,  1.f,  0.f,   //
                                                  0.f,  2.f,  0.f,  0.f};

    // Wraps an index into [0, length). Unlike a bare remainder this also wraps indices below
    // -length, so a spline is never read outside its points. A non-positive length gives 0.
    static int ClampListPos(int pos, int length);
    // Floating remainder of (pos + length) by length.
    static float ClampListPos(float pos, int length);
    static float ClampListPos(float pos, float length);
    // Wraps four indices in place.
    static void ClampListPos(int* pos, int length);
    // Clamps four indices in place to [0, length - 1].
    static void ClampLinePos(int* pos, int length);

    // The curve through p1 (t = 0) and p2 (t = 1); every argument is a float3.
    static void InterpolateSegment(float t, const float* p0, const float* p1, const float* p2,
                                   const float* p3, float* result);

    // `result` is a float3; a spline without points gives the origin.
    static void PositionAtLine(float factor, const float* spline, int pointsCount, float* result);
    static void PositionAtLoop(float factor, const float* spline, int pointsCount, float* result);

    // Bounding sphere (x, y, z, radius) of the loop stretch [from, to].
    static void CullingSphere(const float* spline, int pointsCount, float from, float to, float* output);

    // Position (float3) at `point` and the rotation (quaternion x, y, z, w) looking along the spline
    // in the direction of `speedSign`, with y up.
    static void LinePositionAndLookAtPoint(const float* spline, int pointsCount, float point, float speedSign,
                                           float* position, float* rotation);
    static void LoopPositionAndLookAtPoint(const float* spline, int pointsCount, float point, float speedSign,
                                           float* position, float* rotation);

    // Shortest signed distance from `from` to `to` on a loop of length 1, in [-0.5, 0.5).
    static float NormalizedDiff(float from, float to);
    // Shortest signed distance from `from` to `to` on a loop of length `splineLength`.
    static float Diff(float from, float to, float splineLength);

private:
    // Remainder in [0, n) for positive n, whatever the sign of a.
    static float Mod(float a, float n);
};

}  // namespace Tessel::Pellow::Utils
