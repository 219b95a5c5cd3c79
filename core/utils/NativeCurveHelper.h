// Packs authored curves into NativeCurve blocks and evaluates cubic Hermite segments over them.
// HermiteInterpolate is pure and safe on worker threads; ToNative allocates.
#pragma once

#include <glm/mat4x4.hpp>

#include "core/AnimationCurve.h"
#include "core/utils/NativeCurve.h"
#include "engine/jobs/Memory.h"

namespace Corvane::Core::Utils {

class NativeCurveHelper {
public:
    // The cubic Hermite basis as four columns, one per input (start value, end value, start
    // out-tangent x length, end in-tangent x length), each holding the coefficients of t^3, t^2, t, 1.
    static inline const glm::mat4 SplineBasis{2.f,  -3.f, 0.f, 1.f,  //
                                              -2.f, 3.f,  0.f, 0.f,  //
                                              1.f,  -2.f, 1.f, 0.f,  //
                                              1.f,  -1.f, 0.f, 0.f};

    // One block of Length x 16 bytes from `allocator`; key weights are not part of the packed form.
    // The caller owns the result and disposes it.
    static NativeCurve ToNative(const AnimationCurve& curve, Engine::Allocator allocator);

    // Value between key `from` (t = 0) and key `to` (t = 1) of a packed triple array; `length` is the
    // segment's time span, which scales the tangents.
    static float HermiteInterpolate(const float* values, int from, int to, float factor, float length);
};

}  // namespace Corvane::Core::Utils
