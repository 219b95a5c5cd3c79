// Text: a UI label drawn from the SDF font atlas inside its rectangle, with a font size in canvas
// units, alignment, optional word wrap and a visible-character limit (the first N characters show;
// the layout of the whole string is kept so a typed-out label never shifts). Drawn with the font's
// text material unless another one is set. Text does not take pointers unless RaycastTarget is set.
// Prefab fields (besides Graphic's): "_text", "_font" (an asset path; empty for the game's face),
// "_fontSize", "_horizontal" ("Left", "Center", "Right"), "_vertical" ("Top", "Middle", "Bottom"),
// "_wordWrap", "_lineSpacing", "_maxVisibleCharacters" (negative: all).
// Errors: a font that cannot be loaded is logged once by Font::Load and the label draws nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextLayout.h"
#include "engine/text/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace Engine {
class Font;
}

namespace Engine::UI {

class Text : public Graphic {
public:
    static void RegisterComponent();
    Text();

    template <class V>
    void Reflect(V& v) {
        Graphic::Reflect(v);
        v.Field("_text", _text);
        v.Field("_font", _fontPath);
        v.Field("_fontSize", _fontSize);
        v.Field("_horizontal", _horizontal);
        v.Field("_vertical", _vertical);
        v.Field("_wordWrap", _wordWrap);
        v.Field("_lineSpacing", _lineSpacing);
        v.Field("_maxVisibleCharacters", _maxVisibleCharacters);
    }

    const std::string& GetText() const { return _text; }
    void SetText(std::string_view text);
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    HorizontalAlignment Horizontal() const { return _horizontal; }
    VerticalAlignment Vertical() const { return _vertical; }
    void SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);
    bool WordWrap() const { return _wordWrap; }
    void SetWordWrap(bool wrap);
    int MaxVisibleCharacters() const { return _maxVisibleCharacters; }
    // Negative shows every character.
    void SetMaxVisibleCharacters(int count);

    // The face in use (loaded on first use), or nullptr when it cannot be loaded.
    std::shared_ptr<Font> GetFont() const;
    void SetFont(std::shared_ptr<Font> font);
    // The layout of the last rebuild (characters, lines, the laid-out block in local units).
    const TextLayoutResult& Layout() const { return _layout; }

    std::shared_ptr<Gfx::Material> MaterialForRendering() const override;
    Gfx::TextureHandle MainTexture() const override;

protected:
    void OnPopulateMesh(VertexList& vertices, const Rect& rect) override;

private:
    std::string _text;
    std::string _fontPath;
    float _fontSize = 36.f;
    HorizontalAlignment _horizontal = HorizontalAlignment::Left;
    VerticalAlignment _vertical = VerticalAlignment::Top;
    bool _wordWrap = false;
    float _lineSpacing = 1.f;
    int _maxVisibleCharacters = -1;

    mutable std::shared_ptr<Font> _font;
    mutable std::string _loadedPath;
    mutable bool _loadTried = false;
    TextLayout _layouter;
    TextLayoutResult _layout;
    std::vector<GlyphQuad> _quads;
};

}  // namespace Engine::UI
