/*
 * Turns a TrueType file or a previously baked file into a Font: glyph metrics, kerning pairs and
 * one single-channel atlas of signed distances. Load is the cached way in; it prefers the baked
 * file when its settings match and otherwise rasterises the TrueType file through FromMemory.
 * ToBaked and FromBaked are mirror images, so a field added to one must be added to the other at
 * the same place. Glyphs are addressed by their index in _glyphs, which the codepoint map and the
 * fallback both store. The atlas stays in memory and is uploaded when AtlasTexture is first
 * called.
 */
#include "engine/text/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/gfx/Texture.h"
#include "engine/text/TrueTypeCheck.h"

// The browser build ships only baked fonts, so it carries no rasteriser.
#if !defined(__EMSCRIPTEN__)
#define PELLOW_FONT_BAKING 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop
#endif

namespace Engine {

namespace {

// The left character fills the high half, so (A, B) and (B, A) are different keys: 'A' (0x41) then
// 'V' (0x56) gives 0x0000004100000056. ToBaked splits keys by the same layout.
uint64_t PairKey(uint32_t a, uint32_t b) {
    return (uint64_t(a) << 32) | b;
}

#if PELLOW_FONT_BAKING
// Smallest power of two not below v: 300 gives 512, 512 stays 512, and anything up to 1 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Pixels is memory owned by stb_truetype's allocator and must go back through stbtt_FreeSDF; it is
// null for a glyph with nothing to draw.
struct BakedBitmap {
    unsigned char* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
};
#endif

// The baked file: magic, then little-endian fields in the order ToBaked writes them.
constexpr char BakedMagic[8] = {'P', 'L', 'W', 'F', 'O', 'N', 'T', '1'};
constexpr size_t BakedGlyphBytes = size_t{4} * 8;    // codepoint, x, y, w, h, offset x, offset y, advance
constexpr size_t BakedKerningBytes = size_t{4} * 3;  // left, right, value
// These limits are checked before a count read from a file is used to size anything.
constexpr uint32_t MaxBakedGlyphs = 1u << 16;
constexpr uint32_t MaxBakedCharacterBytes = 1u << 20;

class BakedWriter {
public:
    template <typename T>
    void Put(T value) {
        // Values are copied as they lie in memory, so the writer and reader must agree on width;
        // the assert limits them to 4 or 8 bytes, which is why callers cast ints to fixed-width
        // types.
        static_assert(sizeof(T) == 4 || sizeof(T) == 8);
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        Bytes.insert(Bytes.end(), raw, raw + sizeof(T));
    }
    void PutBytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + n);
    }
    std::vector<uint8_t> Bytes;
};

// A bounds-checked cursor over bytes it does not own, so the vector must outlive it. A Take or
// Span that does not fit returns failure without moving, which keeps _at within the size and Left
// from wrapping below zero.
class BakedReader {
public:
    explicit BakedReader(const std::vector<uint8_t>& bytes) : _bytes(bytes) {}
    template <typename T>
    bool Take(T& out) {
        static_assert(sizeof(T) == 4 || sizeof(T) == 8);
        if (Left() < sizeof(T)) return false;
        std::memcpy(&out, _bytes.data() + _at, sizeof(T));
        _at += sizeof(T);
        return true;
    }
    // A NaN or infinity is consumed and stored in out before false is returned, so the caller must
    // give up on the data.
    bool TakeFinite(float& out) { return Take(out) && std::isfinite(out); }
    // The next n bytes, or nullptr when fewer are left.
    const uint8_t* Span(size_t n) {
        if (Left() < n) return nullptr;
        const uint8_t* p = _bytes.data() + _at;
        _at += n;
        return p;
    }
    size_t Left() const { return _bytes.size() - _at; }

private:
    const std::vector<uint8_t>& _bytes;
    size_t _at = 0;
};

// Shared by baking and loading, so both accept the same settings. A NaN size fails the first
// comparison, and padding of at least 1 keeps FromMemory's division by it valid.
bool BakeSettingsFit(float bakeSize, int padding, int atlasWidth) {
    return bakeSize >= 4.f && bakeSize <= 256.f && padding >= 1 && padding <= 64 && atlasWidth >= 64 &&
           atlasWidth <= 8192;
}

}  // namespace

// Reads one character at i, which must be below text.size(), and moves i past it. Malformed input
// yields the replacement character and advances one byte, so a loop over the text always ends. For
// E2 82 AC the lead byte gives 2, then (2 << 6) | 2 = 130, then (130 << 6) | 0x2C = 0x20AC, the
// euro sign.
uint32_t DecodeUtf8(std::string_view text, size_t& i) {
    constexpr uint32_t Replacement = 0xFFFD;
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return Replacement;
    }
    // i + extra is the index of the sequence's last byte. With i = 5, two bytes to follow and a
    // size of 7, that index is 7 and the sequence is cut off.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return Replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const uint8_t b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, because the byte that broke the sequence may itself
            // start a valid character.
            ++i;
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

// Bakes in stages: validate, collect characters, rasterise each glyph, pack the rectangles, copy
// the pixels, then read kerning. Failures set error and return nullptr, dropping the half-built
// font.
std::shared_ptr<Font> Font::FromMemory(const std::vector<uint8_t>& ttf, const FontDesc& desc,
                                       std::string& error) {
    if (ttf.size() < 12) {
        error = "not a TrueType font (" + std::to_string(ttf.size()) + " bytes)";
        return nullptr;
    }
    // Runs before stb_truetype sees the data, because that library follows offsets in the file
    // without checking them against its length.
    if (std::string unfit = CheckTrueType(ttf); !unfit.empty()) {
        error = "damaged or unsupported TrueType font: " + unfit;
        return nullptr;
    }
#if !PELLOW_FONT_BAKING
    (void)desc;
    error = "this build draws baked fonts only (the build bakes them with tools/fontbake)";
    return nullptr;
#else
    // info keeps a pointer into ttf rather than a copy, so the bytes must stay put until the
    // kerning loop is done.
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), 0)) {
        error = "not a TrueType font";
        return nullptr;
    }
    if (!BakeSettingsFit(desc.BakeSize, desc.Padding, desc.AtlasWidth)) {
        error = "bake size must be 4..256 px, padding 1..64 px and the atlas 64..8192 px wide";
        return nullptr;
    }

    // The characters to bake, each once, in order; '?' always, because it is the fallback.
    std::vector<uint32_t> codepoints;
    // The set rejects repeats while the vector keeps first-seen order, which becomes the glyph
    // order.
    std::set<uint32_t> seen;
    const auto add = [&](uint32_t cp) {
        if (seen.insert(cp).second) codepoints.push_back(cp);
    };
    if (desc.Characters.empty()) {
        for (uint32_t c = 32; c < 127; ++c)
            add(c);
    } else {
        for (size_t i = 0; i < desc.Characters.size();)
            add(DecodeUtf8(desc.Characters, i));
    }
    add('?');

    std::shared_ptr<Font> font(new Font());
    font->_desc = desc;
    font->_sourceHash = HashSource(ttf);
    // Converts font units to pixels so that one em is BakeSize high. In a face with 2048 units per
    // em baked at 64 px the scale is 1/32, and an advance of 1024 units becomes 32 px.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, desc.BakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->_bakeSize = desc.BakeSize;
    font->_ascent = static_cast<float>(ascent) * scale;
    font->_descent = static_cast<float>(descent) * scale;
    font->_lineGap = static_cast<float>(lineGap) * scale;
    font->_padding = desc.Padding;

    std::vector<int> glyphIndices;
    std::vector<BakedBitmap> bitmaps;
    // Makes the stored distance fall from OnEdgeValue at the outline to 0 at Padding pixels
    // outside it, so the falloff just fits the border added around each glyph.
    const float distanceScale = static_cast<float>(OnEdgeValue) / static_cast<float>(desc.Padding);
    // The bitmaps are raw allocations, so each return from here on has to call this first.
    const auto freeBitmaps = [&] {
        for (BakedBitmap& b : bitmaps)
            stbtt_FreeSDF(b.Pixels, nullptr);
    };
    for (uint32_t cp : codepoints) {
        // A four-byte sequence can decode to values above the last Unicode code point; those are
        // skipped.
        if (cp > 0x10FFFF) continue;
        int glyphIndex = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // A character map may name glyphs the face does not have; those count as missing.
        if (glyphIndex < 0 || glyphIndex >= info.numGlyphs) glyphIndex = 0;
        // Glyph 0 is the face's missing-character glyph, so characters that land there are left
        // out and Find returns nullptr for them. Space is the exception and stays in the font
        // whatever it maps to.
        if (glyphIndex == 0 && cp != ' ') continue;  // the face has no such character
        FontGlyph g;
        g.Codepoint = cp;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyphIndex, &advance, &lsb);
        g.Advance = static_cast<float>(advance) * scale;
        // The glyph box comes from the file: one far larger than the em would bake a huge bitmap.
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
        // Eight ems per side, so 512 px at a bake size of 64. The extents are subtracted as floats
        // because extreme box values could overflow an int.
        const float limit = 8.f * desc.BakeSize;
        if (x1 < x0 || y1 < y0 || float(x1) - float(x0) > limit || float(y1) - float(y0) > limit) {
            freeBitmaps();
            error =
                "damaged TrueType font: glyph " + std::to_string(glyphIndex) + " is far larger than its em";
            return nullptr;
        }
        BakedBitmap bitmap;
        int xoff = 0, yoff = 0;
        bitmap.Pixels = stbtt_GetGlyphSDF(&info, scale, glyphIndex, desc.Padding, OnEdgeValue, distanceScale,
                                          &bitmap.Width, &bitmap.Height, &xoff, &yoff);
        // Blank glyphs such as space come back with no bitmap. They stay in the list for their
        // advance, and zero width makes the packer pass over them.
        if (!bitmap.Pixels) bitmap.Width = bitmap.Height = 0;
        g.Width = bitmap.Width;
        g.Height = bitmap.Height;
        g.OffsetX = static_cast<float>(xoff);
        // stb_truetype measures y downwards from the baseline, so a bitmap starting 50 px above it
        // has yoff -50 and is stored as +50.
        g.OffsetY = static_cast<float>(-yoff);
        // _glyphs, glyphIndices and bitmaps grow together and share one index, which the pixel
        // copy and the kerning loop depend on.
        font->_byCodepoint[cp] = static_cast<int>(font->_glyphs.size());
        font->_glyphs.push_back(g);
        glyphIndices.push_back(glyphIndex);
        bitmaps.push_back(bitmap);
    }
    if (font->_glyphs.empty() || !font->_byCodepoint.count('?')) {
        freeBitmaps();
        error = "the face has none of the requested characters, or no '?'";
        return nullptr;
    }
    font->_fallback = font->_byCodepoint['?'];

    // Shelf packing, tallest first, with a blank pixel between glyphs so bilinear filtering never
    // reads a neighbour's distances.
    constexpr int Gap = 1;
    // Indices are sorted instead of the glyphs, since moving glyphs would break the codepoint map
    // and the parallel arrays. The stable sort keeps equal heights in bake order, so the layout is
    // repeatable.
    std::vector<int> order(font->_glyphs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return font->_glyphs[a].Height > font->_glyphs[b].Height; });
    int x = Gap, y = Gap, rowHeight = 0;
    for (int index : order) {
        FontGlyph& g = font->_glyphs[index];
        if (g.Width == 0) continue;
        // Tests the glyph alone in an empty row with a gap on both sides. If that does not fit,
        // starting new rows would never help.
        if (g.Width + 2 * Gap > desc.AtlasWidth) {
            freeBitmaps();
            error = "a glyph is wider than the atlas";
            return nullptr;
        }
        // Starts a new row when the glyph and its trailing gap would cross the edge: in a 512 px
        // atlas at x = 480, a 40 px glyph needs 521. The next row begins below the tallest glyph
        // of this one.
        if (x + g.Width + Gap > desc.AtlasWidth) {
            x = Gap;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        g.AtlasX = x;
        g.AtlasY = y;
        x += g.Width + Gap;
        rowHeight = std::max(rowHeight, g.Height);
    }
    font->_atlasWidth = desc.AtlasWidth;
    // The width is fixed by the settings and the height follows from the packing: a last row at y
    // = 201 that is 60 px tall needs 262 rows and gets 512.
    font->_atlasHeight = NextPowerOfTwo(y + rowHeight + Gap);
    // Zero is the value farthest outside an outline, so gaps and unused space read as empty.
    font->_atlas.assign(static_cast<size_t>(font->_atlasWidth) * font->_atlasHeight, 0);
    const float w = static_cast<float>(font->_atlasWidth), h = static_cast<float>(font->_atlasHeight);
    for (size_t i = 0; i < font->_glyphs.size(); ++i) {
        FontGlyph& g = font->_glyphs[i];
        for (int row = 0; row < g.Height; ++row)
            std::memcpy(&font->_atlas[static_cast<size_t>(g.AtlasY + row) * font->_atlasWidth + g.AtlasX],
                        bitmaps[i].Pixels + static_cast<size_t>(row) * g.Width, static_cast<size_t>(g.Width));
        // Atlas rows count down from the top while v counts up, so UvMin is the bottom-left
        // corner. In a 256 px high atlas, a glyph at y = 1 and 40 px tall spans v from 1 - 41/256
        // to 1 - 1/256. FromBaked must use the same formula.
        g.UvMin = {static_cast<float>(g.AtlasX) / w, 1.f - static_cast<float>(g.AtlasY + g.Height) / h};
        g.UvMax = {static_cast<float>(g.AtlasX + g.Width) / w, 1.f - static_cast<float>(g.AtlasY) / h};
    }
    freeBitmaps();

    // Tries each ordered pair, which for 95 glyphs is 9025 lookups. Only non-zero values are
    // stored, since Kerning already answers 0 for an absent pair.
    for (size_t a = 0; a < font->_glyphs.size(); ++a)
        for (size_t b = 0; b < font->_glyphs.size(); ++b) {
            const int kern = stbtt_GetGlyphKernAdvance(&info, glyphIndices[a], glyphIndices[b]);
            if (kern != 0)
                font->_kerning[PairKey(font->_glyphs[a].Codepoint, font->_glyphs[b].Codepoint)] =
                    static_cast<float>(kern) * scale;
        }
    return font;
#endif
}

uint64_t Font::HashSource(const std::vector<uint8_t>& ttf) {
    // FNV-1a, 64 bits.
    uint64_t hash = 1469598103934665603ull;
    // The result depends on byte order as well as content, and the unsigned multiply wraps modulo
    // 2^64. Empty input returns the starting value.
    for (const uint8_t b : ttf) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Writes the settings as well as the results, so that Load can tell whether a bake matches the
// request. UVs are left out because FromBaked derives them from the rectangles and the atlas size.
std::vector<uint8_t> Font::ToBaked() const {
    BakedWriter w;
    w.PutBytes(BakedMagic, sizeof BakedMagic);
    w.Put(_sourceHash);
    w.Put(_desc.BakeSize);
    w.Put(static_cast<int32_t>(_desc.Padding));
    w.Put(static_cast<int32_t>(_desc.AtlasWidth));
    // Characters has no terminator in the file; this byte count tells the reader where the next
    // field starts.
    w.Put(static_cast<uint32_t>(_desc.Characters.size()));
    w.PutBytes(_desc.Characters.data(), _desc.Characters.size());
    w.Put(_ascent);
    w.Put(_descent);
    w.Put(_lineGap);
    w.Put(static_cast<int32_t>(_atlasHeight));
    w.Put(static_cast<uint32_t>(_glyphs.size()));
    for (const FontGlyph& g : _glyphs) {
        w.Put(g.Codepoint);
        w.Put(static_cast<int32_t>(g.AtlasX));
        w.Put(static_cast<int32_t>(g.AtlasY));
        w.Put(static_cast<int32_t>(g.Width));
        w.Put(static_cast<int32_t>(g.Height));
        w.Put(g.OffsetX);
        w.Put(g.OffsetY);
        w.Put(g.Advance);
    }
    w.Put(static_cast<uint32_t>(_fallback));
    // Pairs in a fixed order, so the same font always writes the same bytes.
    std::vector<std::pair<uint64_t, float>> pairs(_kerning.begin(), _kerning.end());
    std::sort(pairs.begin(), pairs.end());
    w.Put(static_cast<uint32_t>(pairs.size()));
    for (const auto& [key, value] : pairs) {
        w.Put(static_cast<uint32_t>(key >> 32));
        w.Put(static_cast<uint32_t>(key & 0xFFFFFFFFu));
        w.Put(value);
    }
    // The atlas goes last and without a length of its own; the reader takes width times height and
    // expects exactly that many bytes to remain.
    w.PutBytes(_atlas.data(), _atlas.size());
    // Bytes is a member of the local writer, not a local itself, so without std::move the whole
    // vector would be copied.
    return std::move(w.Bytes);
}

// Treats the bytes as untrusted: counts are checked against their limits and the bytes left before
// memory is sized from them. The first failure names its cause and returns nullptr, so no partly
// filled font gets out.
std::shared_ptr<Font> Font::FromBaked(const std::vector<uint8_t>& baked, std::string& error) {
    BakedReader r(baked);
    const auto fail = [&](const char* what) {
        error = std::string("damaged baked font: ") + what;
        return nullptr;
    };
    const uint8_t* magic = r.Span(sizeof BakedMagic);
    if (!magic || std::memcmp(magic, BakedMagic, sizeof BakedMagic) != 0)
        return fail("not a baked font (wrong magic)");
    std::shared_ptr<Font> font(new Font());
    int32_t padding = 0, atlasWidth = 0, atlasHeight = 0;
    uint32_t characterBytes = 0;
    if (!r.Take(font->_sourceHash) || !r.TakeFinite(font->_desc.BakeSize) || !r.Take(padding) ||
        !r.Take(atlasWidth) || !r.Take(characterBytes))
        return fail("the header is cut short");
    if (!BakeSettingsFit(font->_desc.BakeSize, padding, atlasWidth))
        return fail("bake settings out of range");
    if (characterBytes > MaxBakedCharacterBytes) return fail("too many characters");
    const uint8_t* characters = r.Span(characterBytes);
    if (!characters) return fail("the character list is cut short");
    font->_desc.Characters.assign(reinterpret_cast<const char*>(characters), characterBytes);
    font->_desc.Padding = padding;
    font->_desc.AtlasWidth = atlasWidth;
    font->_bakeSize = font->_desc.BakeSize;
    font->_padding = padding;
    font->_atlasWidth = atlasWidth;
    uint32_t glyphCount = 0;
    if (!r.TakeFinite(font->_ascent) || !r.TakeFinite(font->_descent) || !r.TakeFinite(font->_lineGap) ||
        !r.Take(atlasHeight) || !r.Take(glyphCount))
        return fail("the metrics are cut short");
    if (atlasHeight < 1 || atlasHeight > 8192) return fail("atlas height out of range");
    font->_atlasHeight = atlasHeight;
    if (glyphCount == 0 || glyphCount > MaxBakedGlyphs) return fail("glyph count out of range");
    // Checks room for the whole table at once, 32 bytes a glyph, so 95 glyphs need 3040. That is
    // why the integer reads in the loop can ignore their results.
    if (r.Left() < size_t(glyphCount) * BakedGlyphBytes) return fail("the glyphs are cut short");
    font->_glyphs.resize(glyphCount);
    const float w = static_cast<float>(atlasWidth), h = static_cast<float>(atlasHeight);
    for (uint32_t i = 0; i < glyphCount; ++i) {
        FontGlyph& g = font->_glyphs[i];
        int32_t x = 0, y = 0, gw = 0, gh = 0;
        r.Take(g.Codepoint);
        r.Take(x);
        r.Take(y);
        r.Take(gw);
        r.Take(gh);
        if (!r.TakeFinite(g.OffsetX) || !r.TakeFinite(g.OffsetY) || !r.TakeFinite(g.Advance))
            return fail("a glyph's placement is not a number");
        // Every rectangle lies inside the atlas, or a label would sample outside it.
        if (gw < 0 || gh < 0 || x < 0 || y < 0 || x > atlasWidth - gw || y > atlasHeight - gh)
            return fail("a glyph's rectangle leaves the atlas");
        if (!font->_byCodepoint.emplace(g.Codepoint, static_cast<int>(i)).second)
            return fail("a character is baked twice");
        g.AtlasX = x;
        g.AtlasY = y;
        g.Width = gw;
        g.Height = gh;
        // The rectangle was checked to lie inside the atlas, so every value is exact in a float.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float fw = static_cast<float>(gw), fh = static_cast<float>(gh);
        g.UvMin = {fx / w, 1.f - (fy + fh) / h};
        g.UvMax = {(fx + fw) / w, 1.f - fy / h};
    }
    uint32_t fallback = 0, pairCount = 0;
    if (!r.Take(fallback) || !r.Take(pairCount)) return fail("the kerning is cut short");
    // The range test has to precede the lookup, and the glyph found must really be '?', as it is
    // in a font built by FromMemory.
    if (fallback >= glyphCount || font->_glyphs[fallback].Codepoint != '?')
        return fail("no '?' to fall back to");
    font->_fallback = static_cast<int>(fallback);
    // Divides rather than multiplying pairCount, whose product could wrap where size_t is 32 bits.
    // With 100 bytes left, at most 8 pairs of 12 bytes are accepted.
    if (pairCount > r.Left() / BakedKerningBytes) return fail("the kerning is cut short");
    font->_kerning.reserve(pairCount);
    for (uint32_t i = 0; i < pairCount; ++i) {
        uint32_t left = 0, right = 0;
        float value = 0.f;
        r.Take(left);
        r.Take(right);
        if (!r.TakeFinite(value)) return fail("a kerning value is not a number");
        // A pair that appears twice is not an error; the later value wins.
        font->_kerning[PairKey(left, right)] = value;
    }
    const size_t atlasBytes = static_cast<size_t>(atlasWidth) * static_cast<size_t>(atlasHeight);
    // Inequality rejects trailing bytes as well as a short atlas.
    if (r.Left() != atlasBytes) return fail("the atlas is not the size its header names");
    const uint8_t* pixels = r.Span(atlasBytes);
    font->_atlas.assign(pixels, pixels + atlasBytes);
    return font;
}

// Swaps a lower-case ".ttf" for ".font", so "ui/Main.ttf" becomes "ui/Main.font". Any other name
// keeps its extension and gains the suffix: "a.otf" becomes "a.otf.font".
std::string Font::BakedPath(std::string_view assetPath) {
    std::string path(assetPath);
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ttf") == 0) path.resize(path.size() - 4);
    return path + ".font";
}

// Looks in the cache, then the baked file, then the TrueType file. Successes are held for the life
// of the process, and callers asking for the same key share one Font.
std::shared_ptr<Font> Font::Load(std::string_view assetPath, const FontDesc& desc) {
    // Baking takes a noticeable moment, so each face and size is baked once per process.
    using Key = std::tuple<std::string, float, int, int, std::string>;
    // Never destroyed: a font's destructor releases its texture, and at exit the texture registry may
    // already be gone.
    static auto& cache = *new std::map<Key, std::shared_ptr<Font>>();
    // Remembering failures keeps a missing or damaged font from being read and logged again on
    // each request.
    static auto& failed = *new std::set<Key>();
    const Key key{std::string(assetPath), desc.BakeSize, desc.Padding, desc.AtlasWidth, desc.Characters};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (failed.count(key)) return nullptr;

    std::string error;
    std::shared_ptr<Font> font;
    // The build's bake, when it was made with these settings; a damaged one is passed over.
    const std::string bakedPath = BakedPath(assetPath);
    if (bakedPath != assetPath && AssetRoot::Exists(bakedPath)) {
        if (auto bytes = AssetRoot::ReadBytes(bakedPath, &error)) font = FromBaked(*bytes, error);
        // A bake with other settings is dropped without a log line, since the file is sound but
        // answers a different request; only an unreadable or damaged one is reported.
        if (font && !(font->Desc() == desc))
            font.reset();
        else if (!font)
            Log::Error(bakedPath, ": ", error, "; baking the TrueType file instead");
        // Cleared so that a later failure message speaks of the TrueType file and not of the bake.
        error.clear();
    }
    if (!font && AssetRoot::Exists(assetPath)) {
        if (auto bytes = AssetRoot::ReadBytes(assetPath, &error)) font = FromMemory(*bytes, desc, error);
    } else if (!font) {
        error = "no such file";
    }
    if (!font) {
        Log::Error(std::string(assetPath) + ": cannot load font: " + error);
        failed.insert(key);
        return nullptr;
    }
    cache[key] = font;
    return font;
}

// Validates without baking or touching Load's cache, so it stays cheap. A sound bake is enough by
// itself; otherwise the TrueType file decides, and only what leaves the font unusable goes into
// problems.
bool Font::Check(std::string_view assetPath, Problems& problems) {
    std::string error;
    const std::string bakedPath = BakedPath(assetPath);
    if (bakedPath != assetPath && AssetRoot::Exists(bakedPath)) {
        if (const auto baked = AssetRoot::ReadBytes(bakedPath, &error); baked && FromBaked(*baked, error))
            return true;
        // A damaged bake is not fatal while the TrueType file is there to bake from.
        if (!AssetRoot::Exists(assetPath)) {
            problems.AddFileProblem(bakedPath, error);
            return false;
        }
        Log::Error(bakedPath, ": ", error);
        error.clear();
    }
    const auto bytes = AssetRoot::ReadBytes(assetPath, &error);
    if (bytes) {
        error = CheckTrueType(*bytes);
        // From here error alone carries the verdict, whether the read or the format check filled
        // it.
        if (!error.empty()) error = "damaged or unsupported TrueType font: " + error;
    }
    if (error.empty()) return true;
    problems.AddFileProblem(assetPath, error);
    return false;
}

Font::~Font() {
    if (_texture) Gfx::Texture::Destroy(_texture);
}

// Returns nullptr for a character that was not baked and leaves the fallback to the caller. The
// pointer goes into _glyphs, so it must not outlive the font.
const FontGlyph* Font::Find(uint32_t codepoint) const {
    auto it = _byCodepoint.find(codepoint);
    return it == _byCodepoint.end() ? nullptr : &_glyphs[it->second];
}

// The order of the arguments matters, as in PairKey. The value is in pixels at the bake size, so
// text drawn at another size has to scale it.
float Font::Kerning(uint32_t left, uint32_t right) const {
    if (_kerning.empty()) return 0.f;
    auto it = _kerning.find(PairKey(left, right));
    return it == _kerning.end() ? 0.f : it->second;
}

Gfx::TextureHandle Font::AtlasTexture() const {
    // A handle can outlive its texture, so it is looked up as well as tested; if the texture is
    // gone, a new one is built from _atlas, which is why the pixels are kept after upload.
    if (_texture && Gfx::Texture::Get(_texture)) return _texture;
    Gfx::TextureDesc desc;
    desc.Width = _atlasWidth;
    desc.Height = _atlasHeight;
    desc.Format = Gfx::TextureFormat::R8;
    desc.Sampler = {Gfx::FilterMode::Bilinear, Gfx::WrapMode::Clamp};
    desc.Name = "FontAtlas";
    _texture = Gfx::Texture::Create(desc);
    // If creation gave no usable texture the upload is skipped, and the next call tries again.
    if (Gfx::Texture* t = Gfx::Texture::Get(_texture)) {
        t->SetPixels(_atlas);
        t->Apply();
    }
    return _texture;
}

}  // namespace Engine
