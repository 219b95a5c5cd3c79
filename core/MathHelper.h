// Small numeric helpers shared by the simulation and the views: a factor that caps a vector's length
// and the search for the key segment that holds a time. Pure functions, safe on worker threads.
#pragma once

#include <glm/vec2.hpp>

#include "core/math/SeriesStepValue.h"

namespace Corvane::Core {

class MathHelper {
public:
    // The factor in [0, 1] that scales the vector read from `value` down to at most `maxLength`;
    // shorter vectors get 1 (a zero vector too), a negative `maxLength` gives 0.
    static float NormalizationFactor2(const float* value, float maxLength);
    static float NormalizationFactor3(const float* value, float maxLength);
    static float NormalizationFactor4(const float* value, float maxLength);
    static float NormalizationFactor(glm::vec2 value, float maxLength);

    // Binary search over `count` ascending times. A time equal to a key's time starts that key's
    // segment with Factor 0; at or past the last time Id = Next = last key and Factor = 1. Before the
    // first key: Id = Next = 0, Factor 0 (so a curve yields its first value). No keys: all zero.
    static void FetchTimeId(const float* time, int count, float localTime, Math::SeriesStepValue& value);

    // Forward scan from a known segment `start`, for callers that walk time forward. A time equal to
    // time[start + 1] stays in the earlier segment with Factor 1; past the end Id = Next = last key,
    // Factor 1, Length 1.
    static void FetchNextTimeId(const float* time, int count, float localTime, int start,
                                Math::SeriesStepValue& value);
};

}  // namespace Corvane::Core
