#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {
namespace {

constexpr float Pi = 3.14159265358979f;

UIVertex At(const Rect& rect, glm::vec4 uv, glm::vec2 t, const glm::vec4& color) {
    const glm::vec2 p = rect.Min + rect.Size * t;
    return UIVertex{{p.x, p.y, 0.f}, color, {uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y}, {}};
}

// The point where the ray from the centre at `angle` leaves the square [-1, 1]^2.
glm::vec2 OnSquare(float angle) {
    const glm::vec2 d(std::cos(angle), std::sin(angle));
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

void Image::RegisterComponent() {
    ComponentRegistry::Register<Image>("Image");
}

void Image::SetSprite(const Gfx::Sprite& sprite) {
    _sprite = sprite;
    SetVerticesDirty();
}

void Image::ClearSprite() {
    SetSprite(Gfx::Sprite{Gfx::TextureHandle{}, {0.f, 0.f, 0.f, 0.f}});
}

void Image::SetType(ImageType type) {
    if (type == _type) return;
    _type = type;
    SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod method) {
    if (method == _fillMethod) return;
    _fillMethod = method;
    SetVerticesDirty();
}

void Image::SetFillOrigin(int origin) {
    if (origin == _fillOrigin) return;
    _fillOrigin = origin;
    SetVerticesDirty();
}

void Image::SetFillClockwise(bool clockwise) {
    if (clockwise == _fillClockwise) return;
    _fillClockwise = clockwise;
    SetVerticesDirty();
}

void Image::SetFillAmount(float amount) {
    amount = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
    if (amount == _fillAmount) return;
    _fillAmount = amount;
    SetVerticesDirty();
}

void Image::OnPopulateMesh(VertexList& vertices, const Rect& rect) {
    const glm::vec4 uv = HasSprite() ? _sprite.Uv() : glm::vec4(0.f, 0.f, 1.f, 1.f);
    const glm::vec4 color = Color();
    glm::vec2 lo(0.f), hi(1.f);
    if (_type == ImageType::Filled) {
        const float amount = std::isnan(_fillAmount) ? 0.f : std::clamp(_fillAmount, 0.f, 1.f);
        if (amount <= 0.f) return;
        switch (_fillMethod) {
            case FillMethod::Horizontal:
                if (_fillOrigin == 1)
                    lo.x = 1.f - amount;
                else
                    hi.x = amount;
                break;
            case FillMethod::Vertical:
                if (_fillOrigin == 1)
                    lo.y = 1.f - amount;
                else
                    hi.y = amount;
                break;
            case FillMethod::Radial360:
                if (amount < 1.f) {
                    FillRadial(vertices, rect, uv, amount);
                    return;
                }
                break;
        }
    }
    vertices.AddQuad(At(rect, uv, {lo.x, lo.y}, color), At(rect, uv, {lo.x, hi.y}, color),
                     At(rect, uv, {hi.x, hi.y}, color), At(rect, uv, {hi.x, lo.y}, color));
}

void Image::FillRadial(VertexList& vertices, const Rect& rect, glm::vec4 uv, float amount) const {
    // Angles are measured in the unit square mapped onto the rectangle, as the texture sees it.
    static constexpr float OriginAngle[4] = {-0.5f * Pi, 0.f, 0.5f * Pi, Pi};  // bottom, right, top, left
    const float start = OriginAngle[std::clamp(_fillOrigin, 0, 3)];
    const float direction = _fillClockwise ? -1.f : 1.f;
    const float sweep = amount * 2.f * Pi;
    const glm::vec4 color = Color();
    auto vertexAt = [&](glm::vec2 square) { return At(rect, uv, square * 0.5f + 0.5f, color); };

    const int centre = vertices.AddVertex(vertexAt({0.f, 0.f}));
    int previous = vertices.AddVertex(vertexAt(OnSquare(start)));
    // Corners sit at odd multiples of 45 degrees; the first one past the start along the sweep:
    const float quarter = 0.5f * Pi;
    float k = std::floor((direction * start - 0.25f * Pi) / quarter) + 1.f;
    for (;; k += 1.f) {
        const float travelled = (k * quarter + 0.25f * Pi) - direction * start;
        if (travelled >= sweep) break;
        const int corner = vertices.AddVertex(vertexAt(OnSquare(start + direction * travelled)));
        vertices.AddTriangle(centre, previous, corner);
        previous = corner;
    }
    const int end = vertices.AddVertex(vertexAt(OnSquare(start + direction * sweep)));
    vertices.AddTriangle(centre, previous, end);
}

}  // namespace Engine::UI
