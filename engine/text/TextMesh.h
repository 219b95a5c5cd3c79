// TextMesh: a world-space text label as a scene component. It lays out its text with the SDF font in the
// XY plane of its transform (centred box of `_size`, glyphs `_fontSize` world units per em) and is
// itself the renderer of the resulting mesh, drawn by the pipeline's world-UI pass.
//
// Usage:
//   auto& label = go.AddComponent<Engine::TextMesh>();
//   label.SetText("- 25$");  label.SetMaxVisibleCharacters(3);   // typed-out labels show k characters
// The mesh is rebuilt lazily, the first time it is asked for after a change, so several changes in one
// frame cost one rebuild. Prefab fields: _text, _fontSize, _color, _horizontal, _vertical ("Left",
// "Center", "Right" / "Top", "Middle", "Bottom"), _size, _wordWrap, _maxVisibleCharacters, _font (an
// asset path; empty for the default face).
// Errors: a font that cannot be loaded is logged once by Font::Load and the label draws nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextMeshBuilder.h"

namespace Engine {

template <>
struct EnumNames<HorizontalAlignment> {
    static constexpr std::pair<const char*, HorizontalAlignment> Values[] = {
        {"Left", HorizontalAlignment::Left},
        {"Center", HorizontalAlignment::Center},
        {"Right", HorizontalAlignment::Right}};
};
template <>
struct EnumNames<VerticalAlignment> {
    static constexpr std::pair<const char*, VerticalAlignment> Values[] = {
        {"Top", VerticalAlignment::Top},
        {"Middle", VerticalAlignment::Middle},
        {"Bottom", VerticalAlignment::Bottom}};
};

class Font;

class TextMesh : public Component, public Gfx::Renderer {
public:
    // The component's enabled state, not the renderer flag of the same name.
    using Component::Enabled;

    // Makes the type known to prefab files under the name "TextMesh".
    static void RegisterComponent();

    TextMesh();
    ~TextMesh() override;

    template <class V>
    void Reflect(V& v) {
        v.Field("_text", _text);
        v.Field("_fontSize", _fontSize);
        v.Field("_color", _color);
        v.Field("_horizontal", _horizontal);
        v.Field("_vertical", _vertical);
        v.Field("_size", _size);
        v.Field("_wordWrap", _wordWrap);
        v.Field("_maxVisibleCharacters", _maxVisibleCharacters);
        v.Field("_font", _fontPath);
    }

    const std::string& Text() const { return _text; }
    void SetText(std::string_view text);
    // Characters (code points) of the text; a limit at or above it shows everything.
    int CharacterCount() const { return TextLayout::CharacterCount(_text); }
    int MaxVisibleCharacters() const { return _maxVisibleCharacters; }
    // Negative: no limit.
    void SetMaxVisibleCharacters(int count);
    glm::vec4 Color() const { return _color; }
    void SetColor(const glm::vec4& color);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
    glm::vec2 Size() const { return _size; }
    void SetSize(glm::vec2 size);
    void SetFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& GetFont() const;

    // Lays out and uploads now if anything changed; returns the glyph quads drawn.
    int Rebuild() const;
    int QuadCount() const {
        Rebuild();
        return _quadCount;
    }
    // The laid-out block in the label's local XY plane.
    const TextLayoutResult& Layout() const {
        Rebuild();
        return _layout;
    }

    // Renderer.
    Gfx::MeshHandle GetMesh() const override;
    glm::mat4 LocalToWorld() const override;
    bool IsRenderable() const override;

protected:
    void OnDestroy() override;

private:
    void MarkDirty() { _dirty = true; }

    std::string _text;
    float _fontSize = 1.f;
    glm::vec4 _color{1.f};
    HorizontalAlignment _horizontal = HorizontalAlignment::Center;
    VerticalAlignment _vertical = VerticalAlignment::Middle;
    glm::vec2 _size{0.f};
    bool _wordWrap = false;
    int _maxVisibleCharacters = -1;
    std::string _fontPath;

    // Derived state; a copy made by Instantiate starts dirty and builds its own mesh.
    mutable std::shared_ptr<Font> _font;
    mutable Gfx::MeshHandle _mesh;
    mutable bool _dirty = true;
    mutable TextLayout _layouter;
    mutable TextLayoutResult _layout;
    mutable std::vector<GlyphQuad> _quads;
    mutable std::vector<TextVertex> _vertices;
    mutable std::vector<uint16_t> _indices;
    mutable int _quadCount = 0;
};

}  // namespace Engine
