/*
 * Evaluates a packed curve by finding the segment around a time and interpolating it, and releases
 * the block behind the handle.
 */
#include "core/utils/NativeCurve.h"

#include "core/MathHelper.h"
#include "core/utils/NativeCurveHelper.h"

namespace Corvane::Core::Utils {

float NativeCurve::Evaluate(float factor) const {
    if (m_Buffer == nullptr || Length <= 0) return 0.f;
    Math::SeriesStepValue step;
    MathHelper::FetchTimeId(Times(), Length, factor, step);
    return NativeCurveHelper::HermiteInterpolate(Values(), step.Id, step.Next, step.Factor, step.Length);
}

void NativeCurve::Dispose() {
    // The reset that follows clears this handle, so a second Dispose on it frees nothing.
    if (m_Buffer != nullptr) Engine::Memory::Free(m_Buffer, m_AllocatorLabel);
    *this = NativeCurve();
}

}  // namespace Corvane::Core::Utils
