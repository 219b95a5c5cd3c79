// Axis-aligned bounding box as centre and extents (half sizes), with the few operations culling and
// mesh building need.
#pragma once

#include <algorithm>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine::Gfx {

struct Bounds {
    glm::vec3 Center{0.f};
    glm::vec3 Extents{0.f};

    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) {
        return Bounds{(min + max) * 0.5f, (max - min) * 0.5f};
    }
    glm::vec3 Min() const { return Center - Extents; }
    glm::vec3 Max() const { return Center + Extents; }
    glm::vec3 Size() const { return Extents * 2.f; }

    void Encapsulate(const glm::vec3& p) {
        const glm::vec3 lo = glm::min(Min(), p), hi = glm::max(Max(), p);
        *this = FromMinMax(lo, hi);
    }
    void Encapsulate(const Bounds& b) {
        const glm::vec3 lo = glm::min(Min(), b.Min()), hi = glm::max(Max(), b.Max());
        *this = FromMinMax(lo, hi);
    }

    // The box that holds this box after an affine transform (the tight box of the eight corners).
    Bounds Transformed(const glm::mat4& m) const {
        const glm::vec3 c = glm::vec3(m * glm::vec4(Center, 1.f));
        glm::vec3 e{0.f};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                e[row] += std::abs(m[col][row]) * Extents[col];
        return Bounds{c, e};
    }

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}  // namespace Engine::Gfx
