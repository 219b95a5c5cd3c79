/*
 * Turns a screen size into pixel-space rectangles for a UI tree and lists the canvases and
 * graphics to draw. UpdateLayout picks a scale factor, pins the root to the screen, then hands
 * over to the recursive LayOut, which needs the root's size and scale in place first. Enabled
 * canvases sit in one shared list that OnEnable and OnDisable maintain; RootCanvases filters it
 * through Find and sorts it. The safe-area insets are shared by all canvases in the same way.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/base/StaticResets.h"
#include "engine/gfx/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/SafeArea.h"

namespace Engine::UI {
namespace {

// A function-local static is built on first use, whatever the order of static initialisation. The
// pointers are not owned, so a canvas must leave the list before it dies.
std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

glm::vec4& Insets() {
    static glm::vec4 insets{0.f};
    StaticResets::Register([] { Insets() = glm::vec4(0.f); });
    return insets;
}

// Each node is finished before its children, which is why ApplyLayout can skip the ancestors. An
// inactive child is left out with its whole subtree.
void LayOut(const Canvas& canvas, Transform& node) {
    GameObject& object = node.GetGameObject();
    if (RectTransform* rect = object.GetComponent<RectTransform>()) {
        if (SafeArea* safe = object.GetComponent<SafeArea>(); safe && safe->IsActiveAndEnabled())
            safe->Apply(canvas);
        rect->ApplyLayout(/*ancestors=*/false);
        // Runs once the group's own rectangle is known and before the loop below visits the
        // children, so they are laid out with whatever the group has set.
        if (LayoutGroup* group = object.GetComponent<LayoutGroup>(); group && group->IsActiveAndEnabled())
            group->SetLayout();
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        Transform* child = node.GetChild(i);
        if (child->GetGameObject().ActiveSelf()) LayOut(canvas, *child);
    }
}

// A disabled graphic is skipped but its children are still visited; an inactive object cuts off
// everything below it.
void Collect(const Transform& node, std::vector<Graphic*>& out) {
    const GameObject& object = node.GetGameObject();
    for (int i = 0; i < object.ComponentCount(); ++i)
        if (auto* graphic = dynamic_cast<Graphic*>(object.GetComponentAt(i));
            graphic && graphic->IsActiveAndEnabled())
            out.push_back(graphic);
    for (int i = 0; i < node.ChildCount(); ++i) {
        const Transform* child = node.GetChild(i);
        if (child->GetGameObject().ActiveSelf()) Collect(*child, out);
    }
}

}  // namespace

void Canvas::RegisterComponent() {
    ComponentRegistry::Register<Canvas>("Canvas");
}

float Canvas::ComputeScaleFactor(glm::vec2 screen, glm::vec2 reference, float match) {
    // Zero or negative sizes have no usable logarithm, and a factor of 1 keeps later divisions by
    // it finite.
    if (screen.x <= 0.f || screen.y <= 0.f || reference.x <= 0.f || reference.y <= 0.f) return 1.f;
    // Blending the logarithms keeps the result between the two ratios in a way that treats halving
    // and doubling alike.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    const float t = std::clamp(match, 0.f, 1.f);
    // For 2160 x 960 against 1080 x 1920 the logarithms are 1 and -1; a match of 0.5 gives 0, so
    // the factor is 1, where a plain average of the ratios would give 1.25.
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

glm::ivec2 Canvas::ScreenSize() const {
    if (_screenSize.x > 0 && _screenSize.y > 0) return _screenSize;
    return Gfx::Camera::ScreenSize();
}

void Canvas::UpdateLayout(glm::ivec2 screen) {
    // Stored before the walk so that ScreenSize() already answers with the new screen during
    // layout.
    _screenSize = screen;
    switch (ScaleMode) {
        case CanvasScaleMode::ScaleWithScreenSize:
            _scaleFactor = ComputeScaleFactor(glm::vec2(screen), ReferenceResolution, MatchWidthOrHeight);
            break;
        case CanvasScaleMode::FitReference:
            // A match of 0 yields the pure width ratio and 1 the pure height ratio. A 1080 x 2400
            // screen with a 1080 x 1920 reference gives 1 and 1.25, so 1 is used and the root
            // becomes 1080 x 2400.
            _scaleFactor = std::min(ComputeScaleFactor(glm::vec2(screen), ReferenceResolution, 0.f),
                                    ComputeScaleFactor(glm::vec2(screen), ReferenceResolution, 1.f));
            break;
        case CanvasScaleMode::ConstantPixelSize:
            // The floor keeps the division of the screen size below away from zero.
            _scaleFactor = std::max(ConstantScaleFactor, 1e-4f);
            break;
    }
    RectTransform& root = Root();
    const glm::vec2 size = glm::vec2(std::max(screen.x, 0), std::max(screen.y, 0));
    if (root.AnchorMin() != root.AnchorMax()) root.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    if (root.Pivot() != glm::vec2(0.5f)) root.SetPivot(glm::vec2(0.5f));
    root.SetSizeDelta(size / _scaleFactor);
    // The root's centre sits at the screen's centre; placed through the RectTransform so that its
    // own bookkeeping agrees (a canvas is a root object or sits under unrotated, unscaled ones).
    Transform& transform = GetTransform();
    const Transform* parent = transform.Parent();
    const glm::vec3 centre(size * 0.5f, 0.f);
    const glm::vec3 local = parent ? parent->InverseTransformPoint(centre) : centre;
    if (transform.LocalRotation() != glm::quat(1.f, 0.f, 0.f, 0.f))
        transform.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
    // Divides out the parent's scale so that the world scale equals the factor: a factor of 1.5
    // under a parent scaled by 2 gives a local 0.75.
    const glm::vec3 scale = glm::vec3(_scaleFactor) / parentScale;
    if (transform.LocalScale() != scale) transform.SetLocalScale(scale);
    if (root.AnchoredPosition() != glm::vec2(local)) root.SetAnchoredPosition(glm::vec2(local));
    LayOut(*this, transform);
}

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
    if (!IsActiveAndEnabled()) return;
    Collect(GetTransform(), out);
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) {
    out.clear();
    // Find ignores whether a canvas is enabled, so one nested below a disabled canvas is not a
    // root either.
    for (Canvas* canvas : EnabledCanvases())
        if (Find(canvas->GetTransform()) == canvas) out.push_back(canvas);
    // Stable insertion sort, in place: there are a handful of canvases, and std::stable_sort would
    // take a temporary buffer from the heap on every pointer move.
    for (size_t i = 1; i < out.size(); ++i) {
        Canvas* canvas = out[i];
        size_t j = i;
        // The strict comparison leaves equal orders as they were enabled: A2, B0, C2, D1 becomes
        // B0, D1, A2, C2.
        for (; j > 0 && canvas->SortOrder < out[j - 1]->SortOrder; --j)
            out[j] = out[j - 1];
        out[j] = canvas;
    }
}

// The walk goes on to the top and overwrites earlier finds, which makes the outermost canvas win.
Canvas* Canvas::Find(const Transform& transform) {
    Canvas* found = nullptr;
    for (const Transform* t = &transform; t; t = t->Parent())
        if (Canvas* canvas = t->GetGameObject().GetComponent<Canvas>()) found = canvas;
    return found;
}

void Canvas::SetSafeAreaInsets(glm::vec4 leftBottomRightTop) {
    Insets() = glm::max(leftBottomRightTop, glm::vec4(0.f));
}

glm::vec4 Canvas::SafeAreaInsets() {
    return Insets();
}

void Canvas::OnEnable() {
    EnabledCanvases().push_back(this);
}

void Canvas::OnDisable() {
    auto& list = EnabledCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace Engine::UI
