#include "engine/ui/Text.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/text/Font.h"
#include "engine/text/TextMeshBuilder.h"
#include "engine/ui/UIMaterials.h"

namespace Engine::UI {

void Text::RegisterComponent() {
    ComponentRegistry::Register<Text>("Text");
}

Text::Text() {
    SetRaycastTarget(false);
}

void Text::SetText(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    SetVerticesDirty();
}

void Text::SetFontSize(float size) {
    if (size == _fontSize) return;
    _fontSize = size;
    SetVerticesDirty();
}

void Text::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical) {
    if (horizontal == _horizontal && vertical == _vertical) return;
    _horizontal = horizontal;
    _vertical = vertical;
    SetVerticesDirty();
}

void Text::SetWordWrap(bool wrap) {
    if (wrap == _wordWrap) return;
    _wordWrap = wrap;
    SetVerticesDirty();
}

void Text::SetMaxVisibleCharacters(int count) {
    if (count < 0) count = -1;
    if (count == _maxVisibleCharacters) return;
    _maxVisibleCharacters = count;
    SetVerticesDirty();
}

std::shared_ptr<Font> Text::GetFont() const {
    // The path is a reflected field, so a prefab or a copy may have changed it behind our back.
    if (_font && _loadedPath == _fontPath) return _font;
    if (_loadTried && _loadedPath == _fontPath) return nullptr;
    _loadTried = true;
    _loadedPath = _fontPath;
    _font = _fontPath.empty() ? Font::Default() : Font::Load(_fontPath);
    return _font;
}

void Text::SetFont(std::shared_ptr<Font> font) {
    _font = std::move(font);
    _loadedPath = _fontPath;
    _loadTried = true;
    SetVerticesDirty();
}

std::shared_ptr<Gfx::Material> Text::MaterialForRendering() const {
    if (Material()) return Material();
    if (auto material = TextMeshBuilder::SharedMaterial(GetFont())) return material;
    return UIMaterials::Default();
}

Gfx::TextureHandle Text::MainTexture() const {
    const std::shared_ptr<Font> font = GetFont();
    return font ? font->AtlasTexture() : Gfx::TextureHandle{};
}

void Text::OnPopulateMesh(VertexList& vertices, const Rect& rect) {
    _quads.clear();
    _layout = {};
    const std::shared_ptr<Font> font = GetFont();
    if (!font) return;
    TextSettings settings;
    settings.FontSize = _fontSize;
    settings.Horizontal = _horizontal;
    settings.Vertical = _vertical;
    settings.BoxMin = rect.Min;
    settings.BoxMax = rect.Max();
    settings.WordWrap = _wordWrap;
    settings.LineSpacing = _lineSpacing;
    settings.MaxVisibleCharacters = _maxVisibleCharacters;
    _layout = _layouter.Build(*font, _text, settings, _quads);
    const glm::vec4 color = Color();
    for (const GlyphQuad& q : _quads)
        vertices.AddQuad({{q.Min.x, q.Min.y, 0.f}, color, {q.UvMin.x, q.UvMin.y}, {}},
                         {{q.Min.x, q.Max.y, 0.f}, color, {q.UvMin.x, q.UvMax.y}, {}},
                         {{q.Max.x, q.Max.y, 0.f}, color, {q.UvMax.x, q.UvMax.y}, {}},
                         {{q.Max.x, q.Min.y, 0.f}, color, {q.UvMax.x, q.UvMin.y}, {}});
}

}  // namespace Engine::UI
