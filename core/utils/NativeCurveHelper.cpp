/*
 * Converts authored keyframes to the flat float layout and computes the value inside one segment
 * of it.
 */
#include "core/utils/NativeCurveHelper.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace Corvane::Core::Utils {

NativeCurve NativeCurveHelper::ToNative(const AnimationCurve& curve, Engine::Allocator allocator) {
    const int length = curve.Length();
    // Four floats per key: three for the triple, one for the time. With two keys, floats 0 to 5
    // hold the triples and 6 to 7 the times.
    auto* buffer = static_cast<float*>(Engine::Memory::Allocate(
        static_cast<size_t>(length) * 4 * sizeof(float), alignof(float), allocator, "NativeCurve"));
    NativeCurve packed(buffer, length, allocator);
    float* values = packed.Values();
    float* times = packed.Times();
    for (int i = 0; i < length; ++i) {
        const Keyframe& key = curve.Keys[static_cast<size_t>(i)];
        values[i * 3 + 0] = key.InTangent;
        values[i * 3 + 1] = key.Value;
        values[i * 3 + 2] = key.OutTangent;
        times[i] = key.Time;
    }
    return packed;
}

float NativeCurveHelper::HermiteInterpolate(const float* values, int from, int to, float factor,
                                            float length) {
    const float t = factor;
    const glm::vec4 powers(t * t * t, t * t, t, 1.f);
    // Tangents are slopes per unit of time while t runs from 0 to 1, so each is multiplied by the
    // segment's span.
    const glm::vec4 inputs(values[from * 3 + 1], values[to * 3 + 1], values[from * 3 + 2] * length,
                           values[to * 3 + 0] * length);
    // Row vector times the basis gives (h00, h01, h10, h11) at t.
    const glm::vec4 weights = powers * SplineBasis;
    // At t = 0.5 the weights are (0.5, 0.5, 0.125, -0.125), so values 0 and 10 with flat tangents
    // give 5.
    return glm::dot(weights, inputs);
}

}  // namespace Corvane::Core::Utils
