// Text layout: places the glyphs of a string in a rectangle (alignment, font size, explicit and word-wrap
// line breaks) and emits one quad per visible glyph, honouring a visible-character limit.
//
// What it does: measures every character of the string with the font's advances and kerning, breaks
// lines at '\n' and (with WordWrap) at spaces so lines fit the box width, aligns the block left, centre
// or right and top, middle or bottom inside the box, and writes the quads of the first
// MaxVisibleCharacters characters. The whole string is laid out whatever the limit, so a label that is
// typed out character by character never shifts.
// What it does not: markup, right-to-left text, hyphenation.
// Usage:
//   Engine::TextLayout layout;                     // keep one: its scratch storage is reused
//   std::vector<Engine::GlyphQuad> quads;
//   TextSettings s{.FontSize = 24, .Horizontal = HorizontalAlignment::Center, .BoxMin = {0, 0}, .BoxMax =
//   {200, 50}}; TextLayoutResult r = layout.Build(*font, "Hello", s, quads);
// Units: the box and FontSize share one unit (canvas pixels for UI, world units for labels); y points up.
// Characters count as Unicode code points; spaces and line breaks count but draw nothing.
// Errors: none; characters the font lacks draw as its fallback glyph.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

class Font;

enum class HorizontalAlignment : uint8_t { Left, Center, Right };
enum class VerticalAlignment : uint8_t { Top, Middle, Bottom };

// Defaults: 32 units per em, top-left in an empty box at the origin (text hangs right and down from the
// point), no wrapping, single spacing, every character visible.
struct TextSettings {
    float FontSize = 32.f;
    HorizontalAlignment Horizontal = HorizontalAlignment::Left;
    VerticalAlignment Vertical = VerticalAlignment::Top;
    glm::vec2 BoxMin{0.f};
    glm::vec2 BoxMax{0.f};
    bool WordWrap = false;          // break at spaces to fit BoxMax.x - BoxMin.x (when positive)
    float LineSpacing = 1.f;        // multiple of the font's line height
    int MaxVisibleCharacters = -1;  // negative: no limit
};

// One glyph to draw: its rectangle (distance-field padding included) and texture coordinates.
struct GlyphQuad {
    glm::vec2 Min{0.f};
    glm::vec2 Max{0.f};
    glm::vec2 UvMin{0.f};
    glm::vec2 UvMax{0.f};
    int CharacterIndex = 0;  // position of the character in the string, in code points
    int Line = 0;
};

struct TextLayoutResult {
    int CharacterCount = 0;  // code points in the string
    int QuadCount = 0;       // quads written (visible glyphs with ink)
    int LineCount = 0;
    // The laid-out block of every character (visible or not): widest line by the line stack's
    // height from the first line's ascent to the last line's descent.
    glm::vec2 BlockMin{0.f};
    glm::vec2 BlockMax{0.f};
};

class TextLayout {
public:
    // Clears `quads` and fills it; see the header comment.
    TextLayoutResult Build(const Font& font, std::string_view text, const TextSettings& settings,
                           std::vector<GlyphQuad>& quads);

    // The number of characters (code points) of a string, as MaxVisibleCharacters counts them.
    static int CharacterCount(std::string_view text);

private:
    struct Placed {
        uint32_t Codepoint;
        float X;  // pen position within its line, before alignment
        int Line;
    };
    struct LineInfo {
        float Width;  // up to the end of the last non-space character
    };
    std::vector<Placed> _chars;
    std::vector<LineInfo> _lines;
};

}  // namespace Engine
