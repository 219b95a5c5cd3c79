// Image: a graphic showing a sprite (or a plain colour without one), simple or filled. A filled image
// shows FillAmount (0..1) of itself: horizontally from the left or right, vertically from the bottom
// or top, or radially around its centre from the bottom, right, top or left edge, clockwise unless
// told otherwise. Texture coordinates follow the sprite's rectangle, so signed-distance shapes drawn
// without a sprite see 0..1 across the rectangle.
// Prefab fields (besides Graphic's): "_sprite" (a PNG path under the asset root, or null), "_type"
// ("Simple", "Filled"), "_fillMethod" ("Horizontal", "Vertical", "Radial360"), "_fillOrigin" (0..3),
// "_fillClockwise", "_fillAmount".
#pragma once

#include <optional>

#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SpriteFieldKind.h"

namespace Engine::UI {

enum class ImageType : unsigned char { Simple, Filled };
enum class FillMethod : unsigned char { Horizontal, Vertical, Radial360 };

}  // namespace Engine::UI

namespace Engine {
template <>
struct EnumNames<UI::ImageType> {
    static constexpr std::pair<const char*, UI::ImageType> Values[] = {{"Simple", UI::ImageType::Simple},
                                                                       {"Filled", UI::ImageType::Filled}};
};
template <>
struct EnumNames<UI::FillMethod> {
    static constexpr std::pair<const char*, UI::FillMethod> Values[] = {
        {"Horizontal", UI::FillMethod::Horizontal},
        {"Vertical", UI::FillMethod::Vertical},
        {"Radial360", UI::FillMethod::Radial360}};
};
}  // namespace Engine

namespace Engine::UI {

class Image : public Graphic {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        Graphic::Reflect(v);
        v.Field("_sprite", _sprite);
        v.Field("_type", _type);
        v.Field("_fillMethod", _fillMethod);
        v.Field("_fillOrigin", _fillOrigin);
        v.Field("_fillClockwise", _fillClockwise);
        v.Field("_fillAmount", _fillAmount);
    }

    // The sprite; an empty one (no texture) draws the plain colour.
    const Gfx::Sprite& Sprite() const { return _sprite; }
    void SetSprite(const Gfx::Sprite& sprite);
    void ClearSprite();
    bool HasSprite() const { return _sprite.Texture.IsValid(); }

    ImageType Type() const { return _type; }
    void SetType(ImageType type);
    FillMethod Method() const { return _fillMethod; }
    void SetFillMethod(FillMethod method);
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int origin);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool clockwise);
    float FillAmount() const { return _fillAmount; }
    // Clamped to [0, 1]; a NaN amount counts as 0.
    void SetFillAmount(float amount);

    Gfx::TextureHandle MainTexture() const override { return _sprite.Texture; }

protected:
    void OnPopulateMesh(VertexList& vertices, const Rect& rect) override;

private:
    void FillRadial(VertexList& vertices, const Rect& rect, glm::vec4 uv, float amount) const;

    Gfx::Sprite _sprite{Gfx::TextureHandle{}, {0.f, 0.f, 0.f, 0.f}};
    ImageType _type = ImageType::Simple;
    FillMethod _fillMethod = FillMethod::Horizontal;
    int _fillOrigin = 0;
    bool _fillClockwise = true;
    float _fillAmount = 1.f;
};

}  // namespace Engine::UI
