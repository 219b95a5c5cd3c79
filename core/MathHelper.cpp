#include "core/MathHelper.h"

#include <cmath>
#include <limits>

namespace Corvane::Core {
namespace {

// Clamps to [0, 1]; NaN (0 / 0, inf * 0) goes to the upper bound.
float Saturate(float x) {
    if (std::isnan(x)) return 1.f;
    return x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
}

float FactorFromSquaredLength(float lengthSq, float maxLength) {
    // The smallest normal float keeps a zero vector from dividing by zero.
    const float sum = std::fmax(lengthSq, std::numeric_limits<float>::min());
    return Saturate(maxLength * (1.f / std::sqrt(sum)));
}

float SegmentFactor(float localTime, float start, float length) {
    // A zero-length segment (duplicate or last key) has no inside: 0 / 0 and x / 0 are settled by
    // the sign of the numerator, as IEEE division would, without dividing.
    const float offset = localTime - start;
    if (length == 0.f) return offset < 0.f ? 0.f : 1.f;
    return Saturate(offset / length);
}

}  // namespace

float MathHelper::NormalizationFactor2(const float* value, float maxLength) {
    return FactorFromSquaredLength(value[0] * value[0] + value[1] * value[1], maxLength);
}

float MathHelper::NormalizationFactor3(const float* value, float maxLength) {
    return FactorFromSquaredLength(value[0] * value[0] + value[1] * value[1] + value[2] * value[2],
                                   maxLength);
}

float MathHelper::NormalizationFactor4(const float* value, float maxLength) {
    return FactorFromSquaredLength(
        value[0] * value[0] + value[1] * value[1] + value[2] * value[2] + value[3] * value[3], maxLength);
}

float MathHelper::NormalizationFactor(glm::vec2 value, float maxLength) {
    const float components[2] = {value.x, value.y};
    return NormalizationFactor2(components, maxLength);
}

void MathHelper::FetchTimeId(const float* time, int count, float localTime, Math::SeriesStepValue& value) {
    if (count <= 0) {
        value = Math::SeriesStepValue();
        return;
    }
    // Upper bound: the first index whose time is strictly greater than localTime.
    int first = 0;
    int remaining = count;
    while (remaining > 0) {
        const int half = remaining / 2;
        if (localTime < time[first + half]) {
            remaining = half;
        } else {
            first += half + 1;
            remaining -= half + 1;
        }
    }
    if (first == 0) {
        value = Math::SeriesStepValue(0, 0, 0.f, 0.f);
        return;
    }
    const int id = first - 1;
    const int next = first < count - 1 ? first : count - 1;
    const float length = time[next] - time[id];
    value = Math::SeriesStepValue(id, next, SegmentFactor(localTime, time[id], length), length);
}

void MathHelper::FetchNextTimeId(const float* time, int count, float localTime, int start,
                                 Math::SeriesStepValue& value) {
    if (start < 0) start = 0;
    while (start < count - 1 && localTime > time[start + 1])
        ++start;
    if (start < count - 1) {
        const float length = time[start + 1] - time[start];
        value =
            Math::SeriesStepValue(start, start + 1, SegmentFactor(localTime, time[start], length), length);
        return;
    }
    const int last = count > 0 ? count - 1 : 0;
    value = Math::SeriesStepValue(last, last, 1.f, 1.f);
}

}  // namespace Corvane::Core
