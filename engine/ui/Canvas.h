// Canvas: the root of a screen-space UI. It scales its subtree from a portrait reference resolution
// to the screen, lays out the rectangles top-down (safe area, layout groups, anchors) and lists its
// graphics in draw order: depth first, parents before children, siblings in sibling order, so the
// last sibling draws on top. World units under a canvas are screen pixels, origin bottom-left.
//
// Scaling (ScaleWithScreenSize): the scale factor blends the width and height ratios of screen to
// reference in log space by MatchWidthOrHeight (0 = match width, 1 = match height), so a 360 x 640
// screen shows a 1080 x 1920 layout at a third of its size. ConstantPixelSize uses ScaleFactor as
// authored. The canvas object's RectTransform becomes the screen divided by the scale factor.
//
// Usage:
//   auto& canvas = go.AddComponent<UI::Canvas>();      // go has (or gets) a RectTransform
//   canvas.UpdateLayout({1080, 1920});                 // the UI renderer and the event system call this
// Several canvases draw and take pointers by SortOrder (higher on top). A Canvas below another canvas
// is ignored: its subtree belongs to the outer canvas. The host sets the safe-area insets of notched
// screens (SetSafeAreaInsets); SafeArea components keep their rectangles inside them.
// Errors: none; a zero screen size lays out an empty canvas.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class Graphic;

// FitReference: the whole reference layout fits the screen (the smaller of the width and height
// ratios), so a tall phone or a tablet only adds room along one side and never cuts the other.
enum class CanvasScaleMode : unsigned char { ConstantPixelSize, ScaleWithScreenSize, FitReference };

}  // namespace Engine::UI

namespace Engine {
template <>
struct EnumNames<UI::CanvasScaleMode> {
    static constexpr std::pair<const char*, UI::CanvasScaleMode> Values[] = {
        {"ConstantPixelSize", UI::CanvasScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", UI::CanvasScaleMode::ScaleWithScreenSize},
        {"FitReference", UI::CanvasScaleMode::FitReference}};
};
}  // namespace Engine

namespace Engine::UI {

class Canvas : public Component {
public:
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("_scaleMode", ScaleMode);
        v.Field("_referenceResolution", ReferenceResolution);
        v.Field("_matchWidthOrHeight", MatchWidthOrHeight);
        v.Field("_scaleFactor", ConstantScaleFactor);
        v.Field("_sortOrder", SortOrder);
    }

    CanvasScaleMode ScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 ReferenceResolution{1080.f, 1920.f};
    float MatchWidthOrHeight = 0.5f;
    float ConstantScaleFactor = 1.f;
    int SortOrder = 0;

    // Density-independent pixels (dp), the unit touch targets are sized in (48 dp at least): the
    // reference resolution stands for a phone ReferenceWidthDp wide, so one dp is
    // ReferenceResolution.x / 360 reference units (3 at 1080 x 1920) and PixelsPerDp() screen pixels
    // after scaling (1 on a 360 x 640 screen, 3 on a 1080 x 1920 one).
    static constexpr float ReferenceWidthDp = 360.f;
    float PixelsPerDp() const { return _scaleFactor * ReferenceResolution.x / ReferenceWidthDp; }

    // The scale from reference units to pixels for `screen`.
    static float ComputeScaleFactor(glm::vec2 screen, glm::vec2 reference, float match);
    // The factor of the last layout.
    float ScaleFactor() const { return _scaleFactor; }
    // The screen of the last layout, or the host's screen size before the first one.
    glm::ivec2 ScreenSize() const;

    // Sizes the root to the screen and lays out every active rectangle below it.
    void UpdateLayout(glm::ivec2 screen);
    // The same for the screen of the last layout (or the host's).
    void UpdateLayout() { UpdateLayout(ScreenSize()); }

    RectTransform& Root() const { return RectTransform::Require(GetGameObject()); }
    // Active, enabled graphics of the subtree in draw order (appended to `out`).
    void CollectGraphics(std::vector<Graphic*>& out) const;

    // Enabled canvases that are not below another canvas, by ascending SortOrder (stable).
    static void RootCanvases(std::vector<Canvas*>& out);
    // The canvas whose subtree holds `transform` (the outermost one), or nullptr.
    static Canvas* Find(const Transform& transform);

    // Insets of the screen's unsafe borders in pixels: left, bottom, right, top. Set by the host.
    static void SetSafeAreaInsets(glm::vec4 leftBottomRightTop);
    static glm::vec4 SafeAreaInsets();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float _scaleFactor = 1.f;
    glm::ivec2 _screenSize{0, 0};
};

}  // namespace Engine::UI
