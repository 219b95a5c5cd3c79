/*
 * Both tests work on raw float arrays and avoid square roots, the first by signed plane distances,
 * the second by squared lengths.
 */
#include "core/math/CullingMath.h"

#include <cstddef>

namespace Tessel::Pellow::Utils {

bool CullingMath::CullSphere(const float* sphere, float radiusSq, const float* frustum) {
    for (std::ptrdiff_t plane = 0; plane < 6; ++plane) {
        const float* p = frustum + plane * 4;
        const float distance = p[0] * sphere[0] + p[1] * sphere[1] + p[2] * sphere[2] + p[3];
        // With radiusSq 4, a distance of -3 passes and -4 fails. The negated comparison also
        // rejects a NaN distance.
        if (!(distance > -radiusSq)) return false;
    }
    return true;
}

bool CullingMath::SphereToSphereIntersection(const float* center0, float radius0, const float* center1,
                                             float radius1) {
    const float dx = center1[0] - center0[0];
    const float dy = center1[1] - center0[1];
    const float dz = center1[2] - center0[2];
    const float reach = radius0 + radius1;
    return dx * dx + dy * dy + dz * dz <= reach * reach;
}

}  // namespace Tessel::Pellow::Utils
