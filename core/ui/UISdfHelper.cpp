/*
 * Turns rectangle units into the ratios that the mesh effects hand to their shaders. Both
 * Calculate overloads end in Normalise, and the short AnalyticalSmoothness finds the screen size
 * before calling the long one.
 */
#include "core/ui/UISdfHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/Camera.h"
#include "engine/gfx/Shader.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace Corvane::UI {
namespace {

// With m = 100, a radius of 0 gives -0.5, 20 gives -0.3, and 50 or more gives 0. NaN, as from 0 /
// 0 on an empty rectangle, is caught first because clamp would let it through.
float Normalise(float radius, float m) {
    const float v = (radius - m / 2.f) / m;
    if (std::isnan(v)) return 0.f;
    return std::clamp(v, -0.5f, 0.f);
}

// The width unless the height is smaller; a NaN height leaves the width.
float ShorterSide(float width, float height) {
    return width < height || std::isnan(height) ? width : height;
}

}  // namespace

int UISdfHelper::RadiusId() {
    // Looked up on the first call and kept for the rest of the process.
    static const int id = Engine::Gfx::Shader::PropertyToID("Radius");
    return id;
}

glm::vec4 UISdfHelper::Calculate(glm::vec4 pixelRadius, glm::vec2 size) {
    const float m = std::min(size.x, size.y);
    return {Normalise(pixelRadius.x, m), Normalise(pixelRadius.y, m), Normalise(pixelRadius.z, m),
            Normalise(pixelRadius.w, m)};
}

float UISdfHelper::Calculate(float pixelRadius, glm::vec2 size) {
    return Normalise(pixelRadius, ShorterSide(size.x, size.y));
}

float UISdfHelper::AnalyticalSmoothness(const Engine::UI::RectTransform& rect, float scale) {
    // Without a canvas the camera's screen size stands in.
    const Engine::UI::Canvas* canvas = Engine::UI::Canvas::Find(rect.GetTransform());
    const glm::ivec2 screen = canvas ? canvas->ScreenSize() : Engine::Gfx::Camera::ScreenSize();
    return AnalyticalSmoothness(rect, scale, glm::vec2(screen));
}

float UISdfHelper::AnalyticalSmoothness(const Engine::UI::RectTransform& rect, float scale,
                                        glm::vec2 screen) {
    const glm::vec2 size = rect.GetRect().Size;
    const float s = rect.GetTransform().LossyScale().z;
    // At s = 1 and scale 0.005, a 200 x 100 rectangle on a 1920 x 1080 screen gives 0.5 / 1080,
    // about 0.00046.
    return s * scale * ShorterSide(size.x, size.y) / std::min(screen.x, screen.y);
}

}  // namespace Corvane::UI
