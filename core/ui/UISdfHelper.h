// Shared arithmetic of the rounded-shape mesh effects: corner radii normalised against a
// rectangle's shorter side for the signed-distance shaders, and an edge softness expressed in
// fractions of the screen's shorter side. Pure functions; main thread (they read the scene).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/RectTransform.h"

namespace Corvane::UI {

class UISdfHelper {
public:
    // The shader property "Radius".
    static int RadiusId();

    // Per component: (r - m / 2) / m clamped to [-0.5, 0], m the smaller side; NaN gives 0.
    static glm::vec4 Calculate(glm::vec4 pixelRadius, glm::vec2 size);
    static float Calculate(float pixelRadius, glm::vec2 size);

    // s * scale * min(width, height) / min(screen width, screen height), s the rectangle's world
    // scale (z). The screen is the one of the rectangle's canvas.
    static float AnalyticalSmoothness(const Engine::UI::RectTransform& rect, float scale);
    static float AnalyticalSmoothness(const Engine::UI::RectTransform& rect, float scale, glm::vec2 screen);
};

}  // namespace Corvane::UI
