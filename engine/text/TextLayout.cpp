/*
 * Turns a string into positioned glyph quads in two passes over the scratch vectors _chars and
 * _lines. The first pass decodes code points, gives each a pen position within its line and closes
 * lines at '\n' or where the box width is exceeded. The second needs the finished line widths to
 * align the text, then writes the quads. Blanks and line breaks are stored as well, so an index in
 * _chars is also the code point index that the visible limit and CharacterIndex rely on. Build
 * overwrites the scratch vectors, so one instance cannot serve two calls at once.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/Font.h"

namespace Engine {

namespace {

// A tab borrows the space glyph, so it advances by one space and does not jump to a tab stop.
const FontGlyph& GlyphOf(const Font& font, uint32_t cp) {
    const FontGlyph* g = font.Find(cp == '\t' ? ' ' : cp);
    return g ? *g : font.Fallback();
}

bool IsBreak(uint32_t cp) {
    return cp == '\n';
}
// Blanks never trigger a wrap, add nothing to a line's width at its end, and produce no quad.
bool IsBlank(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r';
}
// Characters that take no room at all.
bool IsZeroWidth(uint32_t cp) {
    return cp == '\n' || cp == '\r';
}

}  // namespace

int TextLayout::CharacterCount(std::string_view text) {
    int count = 0;
    // DecodeUtf8 moves i forward, so the loop header only counts; each malformed byte counts as
    // one character, just as in Build.
    for (size_t i = 0; i < text.size(); ++count)
        DecodeUtf8(text, i);
    return count;
}

TextLayoutResult TextLayout::Build(const Font& font, std::string_view text, const TextSettings& settings,
                                   std::vector<GlyphQuad>& quads) {
    quads.clear();
    _chars.clear();
    _lines.clear();
    TextLayoutResult result;
    // Converts bake pixels to box units: FontSize 24 with a 48 px bake gives 0.5, so an advance of
    // 30 becomes 15.
    const float scale = settings.FontSize / font.BakeSize();
    const float boxWidth = settings.BoxMax.x - settings.BoxMin.x;
    // An infinite width makes the overflow test below fail every time, so unwrapped text needs no
    // branch of its own.
    const float wrapWidth =
        settings.WordWrap && boxWidth > 0.f ? boxWidth : std::numeric_limits<float>::infinity();

    // Pass 1: pen positions within lines, and the line breaks.
    int line = 0;
    float pen = 0.f;
    uint32_t prev = 0;
    size_t lineStart = 0;
    long lastSpace = -1;  // index in _chars of the last space on the current line
    const auto advanceOf = [&](uint32_t cp) {
        return IsZeroWidth(cp) ? 0.f : GlyphOf(font, cp).Advance * scale;
    };
    // A left character of 0 marks the start of a line, where there is nothing to kern against.
    const auto kernOf = [&](uint32_t a, uint32_t b) {
        return a == 0 || IsZeroWidth(a) || IsZeroWidth(b) ? 0.f : font.Kerning(a, b) * scale;
    };
    // Walks back from `end` to the last non-blank character, so trailing spaces do not push
    // centred or right-aligned text sideways. A line with only blanks gets width 0. Call it before
    // lineStart moves on, since that bounds the walk.
    const auto closeLine = [&](size_t end) {
        float width = 0.f;
        for (size_t k = end; k > lineStart; --k) {
            const Placed& c = _chars[k - 1];
            if (!IsBlank(c.Codepoint)) {
                width = c.X + advanceOf(c.Codepoint);
                break;
            }
        }
        _lines.push_back({width});
    };

    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = DecodeUtf8(text, i);
        if (IsBreak(cp)) {
            // The break is stored on the line it ends, which keeps the character indices in step
            // with the string.
            _chars.push_back({cp, pen, line});
            closeLine(_chars.size());
            ++line;
            pen = 0.f;
            prev = 0;
            lineStart = _chars.size();
            lastSpace = -1;
            continue;
        }
        float kern = kernOf(prev, cp);
        const float advance = advanceOf(cp);
        // Spaces may hang past the edge. Requiring pen > 0 lets a character wider than the box
        // still take its place at the start of a line.
        if (!IsBlank(cp) && pen > 0.f && pen + kern + advance > wrapWidth) {
            if (lastSpace >= 0) {
                // The word in progress moves down: the line ends at its last space.
                closeLine(static_cast<size_t>(lastSpace));
                ++line;
                lineStart = static_cast<size_t>(lastSpace) + 1;
                pen = 0.f;
                prev = 0;
                for (size_t k = lineStart; k < _chars.size(); ++k) {
                    Placed& c = _chars[k];
                    pen += kernOf(prev, c.Codepoint);
                    c.X = pen;
                    c.Line = line;
                    pen += advanceOf(c.Codepoint);
                    prev = c.Codepoint;
                }
            } else {
                // One word longer than the box: break inside it.
                closeLine(_chars.size());
                ++line;
                lineStart = _chars.size();
                pen = 0.f;
                prev = 0;
            }
            // That space now belongs to the line above; keeping its index would break there again.
            lastSpace = -1;
            // The earlier kern was measured against the old neighbour, which may now be on the
            // previous line.
            kern = kernOf(prev, cp);
        }
        if (cp == ' ' || cp == '\t') lastSpace = static_cast<long>(_chars.size());
        _chars.push_back({cp, pen + kern, line});
        pen += kern + advance;
        prev = cp;
    }
    result.CharacterCount = static_cast<int>(_chars.size());
    // Empty text yields no lines, and its block collapses to the point of the box that the
    // alignment selects.
    if (_chars.empty()) {
        const glm::vec2 anchor{settings.Horizontal == HorizontalAlignment::Left ? settings.BoxMin.x
                               : settings.Horizontal == HorizontalAlignment::Right
                                   ? settings.BoxMax.x
                                   : (settings.BoxMin.x + settings.BoxMax.x) * 0.5f,
                               settings.Vertical == VerticalAlignment::Top ? settings.BoxMax.y
                               : settings.Vertical == VerticalAlignment::Bottom
                                   ? settings.BoxMin.y
                                   : (settings.BoxMin.y + settings.BoxMax.y) * 0.5f};
        result.BlockMin = result.BlockMax = anchor;
        return result;
    }
    // The last line has no break to close it. Text ending in '\n' therefore gains an empty line:
    // "a\n" has two.
    closeLine(_chars.size());
    result.LineCount = static_cast<int>(_lines.size());

    // Pass 2: alignment of the block and of each line, then the quads.
    const float ascent = font.Ascent() * scale;
    const float descent = font.Descent() * scale;
    const float lineHeight = font.LineHeight() * scale * settings.LineSpacing;
    const float blockHeight = ascent - descent + static_cast<float>(result.LineCount - 1) * lineHeight;
    float top = settings.BoxMax.y;
    if (settings.Vertical == VerticalAlignment::Middle)
        top = (settings.BoxMin.y + settings.BoxMax.y) * 0.5f + blockHeight * 0.5f;
    else if (settings.Vertical == VerticalAlignment::Bottom)
        top = settings.BoxMin.y + blockHeight;

    const auto lineX = [&](int l) {
        const float w = _lines[static_cast<size_t>(l)].Width;
        switch (settings.Horizontal) {
            case HorizontalAlignment::Left:
                return settings.BoxMin.x;
            case HorizontalAlignment::Center:
                return (settings.BoxMin.x + settings.BoxMax.x) * 0.5f - w * 0.5f;
            case HorizontalAlignment::Right:
                return settings.BoxMax.x - w;
        }
        return settings.BoxMin.x;
    };
    float minX = std::numeric_limits<float>::infinity(), maxX = -minX;
    for (int l = 0; l < result.LineCount; ++l) {
        minX = std::min(minX, lineX(l));
        maxX = std::max(maxX, lineX(l) + _lines[static_cast<size_t>(l)].Width);
    }
    result.BlockMin = {minX, top - blockHeight};
    result.BlockMax = {maxX, top};

    // The limit trims only the quads; positions and block size already cover the whole string.
    const int limit = settings.MaxVisibleCharacters < 0
                          ? result.CharacterCount
                          : std::min(settings.MaxVisibleCharacters, result.CharacterCount);
    for (int k = 0; k < limit; ++k) {
        const Placed& c = _chars[static_cast<size_t>(k)];
        if (IsBlank(c.Codepoint)) continue;
        const FontGlyph& g = GlyphOf(font, c.Codepoint);
        if (g.Width == 0 || g.Height == 0) continue;
        const float baseline = top - ascent - static_cast<float>(c.Line) * lineHeight;
        GlyphQuad q;
        q.Min.x = lineX(c.Line) + c.X + g.OffsetX * scale;
        q.Max.x = q.Min.x + static_cast<float>(g.Width) * scale;
        // OffsetY locates the top edge with y up, so the height is subtracted: baseline 10, offset
        // 40, height 50 and scale 0.5 span 30 down to 5.
        q.Max.y = baseline + g.OffsetY * scale;
        q.Min.y = q.Max.y - static_cast<float>(g.Height) * scale;
        q.UvMin = g.UvMin;
        q.UvMax = g.UvMax;
        q.CharacterIndex = k;
        q.Line = c.Line;
        quads.push_back(q);
    }
    result.QuadCount = static_cast<int>(quads.size());
    return result;
}

}  // namespace Engine
