// Sphere visibility tests against a view frustum and against another sphere. Plain pointers in,
// nothing allocated, safe inside worker jobs.
#pragma once

namespace Tessel::Pellow::Utils {

class CullingMath {
public:
    // `sphere` is a centre (x, y, z); `frustum` is six planes (normal x, y, z, distance) with normals
    // pointing inwards. True when the sphere is on the inner side of every plane within a margin of
    // `radiusSq`: the squared radius as passed, not its root, so callers' margins stay as authored.
    static bool CullSphere(const float* sphere, float radiusSq, const float* frustum);

    // True when the spheres overlap or just touch.
    static bool SphereToSphereIntersection(const float* center0, float radius0, const float* center1,
                                           float radius1);
};

}  // namespace Tessel::Pellow::Utils
