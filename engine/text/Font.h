// Font: a TrueType face baked once into a signed-distance-field glyph atlas (one R8 texture), with the
// metrics and kerning that text layout needs.
//
// What it does: bakes every requested character (printable ASCII by default) with stb_truetype's SDF
// rasteriser at one size, packs the glyphs into rows of an atlas, and keeps each glyph's atlas rectangle,
// placement and advance plus the face's line metrics and pair kerning, all measured in pixels at the
// bake size. Because the atlas stores distances rather than coverage, one bake serves every text size:
// the text shader turns the distance into a smooth edge at whatever scale the glyph is drawn.
// What it does not: shape complex scripts, fall back to other faces, or bake characters later.
//
// Baking costs a noticeable moment at start-up, so the build bakes the game's face once
// (tools/fontbake) into a ".font" file beside the TrueType file: Load reads that file when it was
// baked with the asked-for settings and bakes at run time only when there is none (or it does not
// match). The web build ships the baked file alone and has no rasteriser: FromMemory fails there.
// Usage:
//   std::shared_ptr<Engine::Font> font = Engine::Font::Default();   // fonts/DejaVuSans-Bold.ttf
//   if (font) { const FontGlyph* g = font->Find('A'); Gfx::TextureHandle atlas = font->AtlasTexture(); }
// Errors: Load logs one error per path and returns nullptr (a missing or unreadable file, a file that is
// not a TrueType face, or one whose tables do not fit the file: see TrueTypeCheck.h); FromMemory and
// FromBaked return nullptr with the reason in `error`. A damaged baked file is logged and passed over
// for the TrueType file when there is one. Characters that were not baked lay out as the fallback glyph
// ('?'). Threads: baking and AtlasTexture() on the main thread; a baked font is read-only and may be read by
// worker jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/gfx/Handles.h"

namespace Engine {

class Problems;

// One baked character. Pixel values are at the font's bake size.
struct FontGlyph {
    uint32_t Codepoint = 0;
    // The glyph's rectangle in the atlas, in pixels from the atlas's top-left corner (zero size for
    // blank glyphs such as the space).
    int AtlasX = 0;
    int AtlasY = 0;
    int Width = 0;
    int Height = 0;
    // Texture coordinates of the rectangle's corners; v = 1 is the atlas's top row (GL convention).
    glm::vec2 UvMin{0.f};  // bottom-left
    glm::vec2 UvMax{0.f};  // top-right
    // Top-left corner of the rectangle relative to the pen on the baseline, x to the right, y up.
    float OffsetX = 0.f;
    float OffsetY = 0.f;
    float Advance = 0.f;
};

// Defaults: 48 px em, 8 px distance range, a 512 px wide atlas, printable ASCII (32..126).
struct FontDesc {
    float BakeSize = 48.f;   // em size in atlas pixels
    int Padding = 8;         // atlas pixels of distance range around each glyph
    int AtlasWidth = 512;    // the height is the smallest power of two that holds every glyph
    std::string Characters;  // UTF-8; empty means printable ASCII

    bool operator==(const FontDesc&) const = default;
};

class Font {
public:
    static constexpr const char* DefaultPath = "fonts/DejaVuSans-Bold.ttf";
    // The SDF value (0..255) that marks the glyph's outline.
    static constexpr int OnEdgeValue = 128;

    // Bakes a face from TrueType bytes; nullptr with `error` set when they are not a usable face.
    static std::shared_ptr<Font> FromMemory(const std::vector<uint8_t>& ttf, const FontDesc& desc,
                                            std::string& error);
    // A font read back from the bytes ToBaked wrote; every count, size and rectangle is checked
    // against the data before use. nullptr with `error` set when they are damaged.
    static std::shared_ptr<Font> FromBaked(const std::vector<uint8_t>& baked, std::string& error);
    // Reads a face from the asset folder: its baked file when that was baked with `desc`, else the
    // TrueType file, baked here. Each path and desc is made once per process. nullptr, logged once
    // per path, on failure.
    static std::shared_ptr<Font> Load(std::string_view assetPath, const FontDesc& desc = {});
    // Where the build puts the baked copy of a TrueType file: "fonts/A.ttf" -> "fonts/A.font".
    static std::string BakedPath(std::string_view assetPath);
    // The game's face (DefaultPath).
    static std::shared_ptr<Font> Default() { return Load(DefaultPath); }
    // Start-up check of a face the game will draw with: a sound baked file, or else the TrueType
    // file read and checked (the glyph library trusts every offset in it); adds one problem line for
    // `assetPath` when neither is fit. True when the face is fit to load.
    static bool Check(std::string_view assetPath, Problems& problems);

    // The whole font (settings, metrics, glyphs, kerning, atlas, the source's hash) as the bytes
    // FromBaked reads.
    std::vector<uint8_t> ToBaked() const;
    // What a baked file records of its source, so a stale one can be told from a current one.
    static uint64_t HashSource(const std::vector<uint8_t>& ttf);
    // HashSource of the TrueType bytes this font was baked from.
    uint64_t SourceHash() const { return _sourceHash; }
    const FontDesc& Desc() const { return _desc; }

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // nullptr when the character was not baked.
    const FontGlyph* Find(uint32_t codepoint) const;
    // The glyph drawn for a character that was not baked.
    const FontGlyph& Fallback() const { return _glyphs[_fallback]; }
    // Extra advance between two characters (usually negative), in bake pixels.
    float Kerning(uint32_t left, uint32_t right) const;

    float BakeSize() const { return _bakeSize; }
    float Ascent() const { return _ascent; }    // above the baseline, positive
    float Descent() const { return _descent; }  // below the baseline, negative
    float LineGap() const { return _lineGap; }
    float LineHeight() const { return _ascent - _descent + _lineGap; }
    // Atlas pixels over which the SDF goes from the outline to fully outside.
    int Padding() const { return _padding; }

    int AtlasWidth() const { return _atlasWidth; }
    int AtlasHeight() const { return _atlasHeight; }
    // R8 distances, row 0 at the top.
    const std::vector<uint8_t>& AtlasPixels() const { return _atlas; }
    const std::vector<FontGlyph>& Glyphs() const { return _glyphs; }
    // The atlas as a bilinear, clamped R8 texture, made on first use (and again if the texture was
    // destroyed behind the font's back).
    Gfx::TextureHandle AtlasTexture() const;

private:
    Font() = default;

    std::vector<FontGlyph> _glyphs;
    std::unordered_map<uint32_t, int> _byCodepoint;
    std::unordered_map<uint64_t, float> _kerning;
    int _fallback = 0;
    float _bakeSize = 0.f;
    float _ascent = 0.f;
    float _descent = 0.f;
    float _lineGap = 0.f;
    int _padding = 0;
    int _atlasWidth = 0;
    int _atlasHeight = 0;
    std::vector<uint8_t> _atlas;
    FontDesc _desc;
    uint64_t _sourceHash = 0;
    mutable Gfx::TextureHandle _texture;
};

// Decodes one UTF-8 sequence at `text[i]`, advancing i; malformed bytes decode as U+FFFD one byte at a time.
uint32_t DecodeUtf8(std::string_view text, size_t& i);

}  // namespace Engine
