/*
 * Exercises baking a typeface into a distance-field atlas, looking up glyphs and kerning, saving
 * the result as a baked file and reading it back. The first tests inspect the font from
 * Testing::GameFont, while the file-format tests bake the shipped face themselves, so that source
 * bytes, baked bytes and reread font can be compared. Font::Load is then tried with a baked file,
 * a face, or both present. Testing::GameFont also sets the asset root, so it has to run before a
 * test reads assets by path. The last test covers the UTF-8 decoder on its own.
 */
#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "engine/assets/Problems.h"
#include "engine/base/Log.h"
#include "engine/gfx/Texture.h"
#include "tests/engine/assets/AssetFolder.h"
#include "tests/engine/text/TextTestSupport.h"

namespace Engine {
namespace {

TEST(Font, BakesEveryPrintableAsciiCharacterIntoSeparateAtlasCells) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->AtlasWidth(), 512);
    const int h = font->AtlasHeight();
    // A power of two has one bit set, so clearing the lowest set bit leaves zero: 256 & 255 is 0,
    // while 384 & 383 is 256.
    EXPECT_EQ(h & (h - 1), 0) << "atlas height " << h << " is not a power of two";
    ASSERT_EQ(font->AtlasPixels().size(), size_t(font->AtlasWidth()) * h);

    for (uint32_t c = 32; c < 127; ++c) {
        const FontGlyph* g = font->Find(c);
        ASSERT_NE(g, nullptr) << "character " << c;
        EXPECT_GT(g->Advance, 0.f) << char(c);
        // A space moves the pen but has no cell, so the size and position checks below would fail
        // for it.
        if (c == ' ') {
            EXPECT_EQ(g->Width, 0);
            continue;
        }
        // The padding sits on both sides of the ink, so a cell has to be wider than twice the
        // padding to hold ink at all.
        ASSERT_GT(g->Width, 2 * font->Padding()) << char(c);
        EXPECT_GE(g->AtlasX, 0);
        EXPECT_LE(g->AtlasX + g->Width, font->AtlasWidth());
        EXPECT_LE(g->AtlasY + g->Height, h);
    }
    // No two glyph cells overlap, or one glyph would bleed into another.
    const auto& glyphs = font->Glyphs();
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b) {
            const FontGlyph &p = glyphs[a], &q = glyphs[b];
            // A glyph without width occupies no atlas area, so its position cannot collide with
            // anything.
            if (!p.Width || !q.Width) continue;
            // Two rectangles are disjoint when one ends at or before the other's start on either
            // axis. Touching is allowed: a cell at x = 0 with width 10 and another at x = 10 count
            // as apart.
            const bool apart = p.AtlasX + p.Width <= q.AtlasX || q.AtlasX + q.Width <= p.AtlasX ||
                               p.AtlasY + p.Height <= q.AtlasY || q.AtlasY + q.Height <= p.AtlasY;
            EXPECT_TRUE(apart) << char(p.Codepoint) << " overlaps " << char(q.Codepoint);
        }
}

TEST(Font, DistancesAreInsideAboveTheEdgeValueAndOutsideBelowIt) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
    // 'I' is a bar: its centre is deep inside, its cell's corners are outside.
    const FontGlyph& g = *font->Find('I');
    // Reads one distance byte by cell-relative position. The atlas is row-major with one byte per
    // texel, and y grows downwards from the cell's top row.
    const auto at = [&](int x, int y) {
        return font->AtlasPixels()[size_t(g.AtlasY + y) * font->AtlasWidth() + g.AtlasX + x];
    };
    EXPECT_GT(at(g.Width / 2, g.Height / 2), 170);  // about 4 px inside the bar
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(g.Width - 1, g.Height - 1), 0);
    // The bar stands on the baseline and rises to the cap height: its cell's top is above the
    // baseline by about the cap height plus the padding.
    EXPECT_NEAR(g.OffsetY, 0.73f * font->BakeSize() + font->Padding(), 3.f);
    EXPECT_GT(font->Ascent(), 0.f);
    EXPECT_LT(font->Descent(), 0.f);
    // The UVs name the same cell, with v = 1 at the atlas's top row.
    EXPECT_FLOAT_EQ(g.UvMax.y, 1.f - float(g.AtlasY) / font->AtlasHeight());
    // Horizontally nothing is flipped: a cell at x = 128 in the 512-wide atlas starts at u = 0.25.
    EXPECT_FLOAT_EQ(g.UvMin.x, float(g.AtlasX) / font->AtlasWidth());
}

TEST(Font, UnbakedCharactersFallBackAndKerningPullsPairsTogether) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
    // Find gives null for a missing character instead of substituting one, so the caller has to
    // reach for Fallback itself.
    EXPECT_EQ(font->Find(0x00E9), nullptr);  // é: not baked
    EXPECT_EQ(font->Fallback().Codepoint, uint32_t('?'));
    EXPECT_LT(font->Kerning('A', 'V'), 0.f);
    EXPECT_EQ(font->Kerning('I', 'I'), 0.f);
}

TEST(Font, AtlasTextureIsAnR8CopyOfTheDistances) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
    const Gfx::TextureHandle h = font->AtlasTexture();
    const Gfx::Texture* t = Gfx::Texture::Get(h);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Desc().Format, Gfx::TextureFormat::R8);
    EXPECT_EQ(t->Pixels(), font->AtlasPixels());
    // Asking again has to return the same handle, so repeated calls do not create a texture each
    // time.
    EXPECT_EQ(font->AtlasTexture(), h);
    // A texture destroyed behind the font's back is made again.
    Gfx::Texture::Destroy(h);
    EXPECT_NE(Gfx::Texture::Get(font->AtlasTexture()), nullptr);
}

TEST(Font, BadInputIsReportedNotBaked) {
    std::string error;
    // 64 repeated bytes do not form a font face. The failure shows up as a null result plus a
    // message in `error`.
    EXPECT_EQ(Font::FromMemory(std::vector<uint8_t>(64, 0x42), {}, error), nullptr);
    EXPECT_NE(error, "");

    Testing::GameFont();  // sets the asset root
    // The capture has to exist before both loads, or the first and only message would be missed.
    LogCapture log;
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_EQ(log.Count("NoSuchFont"), 1);  // once per path
}

// Returns the raw bytes of the default face. The result is dereferenced directly, so the face must
// be present under the asset root.
std::vector<uint8_t> ShippedFace() {
    Testing::GameFont();  // sets the asset root
    return *AssetRoot::ReadBytes(Font::DefaultPath);
}

// Copies by iterator range, so zero bytes inside the font data are kept and do not end the string.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(Font, ABakedFileReadsBackAsTheFontItWasMadeFrom) {
    std::string error;
    const auto baked = Font::FromMemory(ShippedFace(), {}, error);
    ASSERT_TRUE(baked) << error;
    const std::vector<uint8_t> bytes = baked->ToBaked();
    const auto read = Font::FromBaked(bytes, error);
    ASSERT_TRUE(read) << error;

    EXPECT_EQ(read->AtlasPixels(), baked->AtlasPixels());
    EXPECT_EQ(read->AtlasHeight(), baked->AtlasHeight());
    EXPECT_EQ(read->Desc(), baked->Desc());
    // The baked file carries the hash of the face it came from, which is how a bake can be matched
    // to its source.
    EXPECT_EQ(read->SourceHash(), Font::HashSource(ShippedFace()));
    EXPECT_FLOAT_EQ(read->LineHeight(), baked->LineHeight());
    // Fatal on a mismatch, because the loop below indexes both lists with the same i and also
    // relies on their order being preserved.
    ASSERT_EQ(read->Glyphs().size(), baked->Glyphs().size());
    for (size_t i = 0; i < baked->Glyphs().size(); ++i) {
        const FontGlyph &a = baked->Glyphs()[i], &b = read->Glyphs()[i];
        EXPECT_EQ(a.Codepoint, b.Codepoint);
        // std::tie makes tuples of references, which compares all four fields in one expectation.
        EXPECT_EQ(std::tie(a.AtlasX, a.AtlasY, a.Width, a.Height),
                  std::tie(b.AtlasX, b.AtlasY, b.Width, b.Height));
        EXPECT_EQ(std::tie(a.OffsetX, a.OffsetY, a.Advance), std::tie(b.OffsetX, b.OffsetY, b.Advance));
        EXPECT_EQ(a.UvMin, b.UvMin);
        EXPECT_EQ(a.UvMax, b.UvMax);
    }
    EXPECT_EQ(read->Kerning('A', 'V'), baked->Kerning('A', 'V'));
    EXPECT_EQ(read->Fallback().Codepoint, uint32_t('?'));
    // Written again, the same bytes: the build's bake is stable.
    EXPECT_EQ(read->ToBaked(), bytes);
}

TEST(Font, DamagedBakedFilesAreRefusedWithAReason) {
    std::string error;
    const auto font = Font::FromMemory(ShippedFace(), {}, error);
    ASSERT_TRUE(font) << error;
    const std::vector<uint8_t> good = font->ToBaked();
    // Field offsets: magic 0, source hash 8, bake size 16, padding 20, atlas width 24, character
    // bytes 28 (none), ascent 32, descent 36, line gap 40, atlas height 44, glyph count 48, glyphs 52.
    const auto put = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const size_t firstGlyph = 52;
    struct Case {
        const char* What;
        std::vector<uint8_t> Bytes;
    };
    // Each case breaks one thing. A character list length of 0xFFFFFFF0 added to offset 32 would
    // wrap to 16 in 32-bit arithmetic, so bounds checks must not overflow. 600 lies beyond the
    // 512-texel width, 0xFFFFFFFF reads as -1 when signed, and the last two bit patterns are a
    // float NaN and infinity, which slip through careless range comparisons.
    const Case cases[] = {
        {"empty", {}},
        {"wrong magic", put(good, 0, 0x21212121)},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"cut in the glyphs", std::vector<uint8_t>(good.begin(), good.begin() + firstGlyph + 40)},
        {"one atlas byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"a byte too many",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"huge character list", put(good, 28, 0xFFFFFFF0u)},
        {"atlas too tall", put(good, 44, 1u << 20)},
        {"huge glyph count", put(good, 48, 0xFFFFFFFFu)},
        {"more glyphs than bytes", put(good, 48, 60000)},
        {"glyph past the atlas's right edge", put(good, firstGlyph + 4, 600)},
        {"glyph with a negative height", put(good, firstGlyph + 16, 0xFFFFFFFFu)},
        {"advance not a number", put(good, firstGlyph + 28, 0x7FC00000u)},
        {"bake size out of range", put(good, 16, 0x7F800000u)},
    };
    for (const Case& c : cases) {
        // Cleared so that the message checked below comes from this case and not the previous one.
        error.clear();
        EXPECT_EQ(Font::FromBaked(c.Bytes, error), nullptr) << c.What;
        EXPECT_NE(error.find("baked font"), std::string::npos) << c.What << ": " << error;
    }
    // The undamaged bytes still load, which shows that the refusals above come from the damage.
    ASSERT_TRUE(Font::FromBaked(good, error)) << error;
}

TEST(Font, LoadTakesTheBakedFileAndFallsBackToTheFaceWhenItIsDamaged) {
    const std::vector<uint8_t> face = ShippedFace();
    std::string error;
    const auto font = Font::FromMemory(face, {}, error);
    ASSERT_TRUE(font) << error;
    std::vector<uint8_t> baked = font->ToBaked();
    // A tell-tale atlas: only the baked file has it.
    baked.back() = 77;

    Testing::AssetFolder folder;
    // Four situations: a baked file alone, a face beside a damaged bake, a damaged bake alone, and
    // a face beside a sound bake.
    folder.WriteAsset("fonts/OnlyBaked.font", AsText(baked));
    folder.WriteAsset("fonts/Damaged.ttf", AsText(face));
    folder.WriteAsset("fonts/Damaged.font", "PLWFONT1 cut short");
    folder.WriteAsset("fonts/DamagedAlone.font", "PLWFONT1 cut short");
    folder.WriteAsset("fonts/Other.ttf", AsText(face));
    folder.WriteAsset("fonts/Other.font", AsText(baked));

    Problems problems;
    // The caller names the .ttf even though only the .font exists; the marker byte proves where
    // the atlas came from.
    const auto onlyBaked = Font::Load("fonts/OnlyBaked.ttf");
    ASSERT_TRUE(onlyBaked);
    EXPECT_EQ(onlyBaked->AtlasPixels().back(), 77);
    EXPECT_TRUE(Font::Check("fonts/OnlyBaked.ttf", problems)) << problems.ToString();

    LogCapture log;
    const auto damaged = Font::Load("fonts/Damaged.ttf");
    ASSERT_TRUE(damaged);
    // Matches the fresh bake, so the atlas was rebuilt from the face, and the damaged file is
    // still logged once.
    EXPECT_EQ(damaged->AtlasPixels(), font->AtlasPixels());
    EXPECT_EQ(log.Count("Damaged.font"), 1);
    EXPECT_TRUE(Font::Check("fonts/Damaged.ttf", problems)) << problems.ToString();

    // With no face to fall back on, the same damage becomes a failure for both Check and Load.
    EXPECT_FALSE(Font::Check("fonts/DamagedAlone.ttf", problems));
    EXPECT_NE(problems.ToString().find("DamagedAlone.font"), std::string::npos) << problems.ToString();
    EXPECT_EQ(Font::Load("fonts/DamagedAlone.ttf"), nullptr);

    // Other settings than the bake's: baked here from the face.
    FontDesc smaller;
    smaller.BakeSize = 32.f;
    // Other.font is sound but was baked with the default settings, so it cannot serve a request
    // for 32.
    const auto bigger = Font::Load("fonts/Other.ttf", smaller);
    ASSERT_TRUE(bigger);
    EXPECT_EQ(bigger->BakeSize(), 32.f);
}

TEST(Font, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        std::string Text;
        std::vector<uint32_t> Expected;
    };
    // The euro sign shows the decoding: E2 82 AC contributes 2, 0x02 and 0x2C, giving 0x2000 +
    // 0x80 + 0x2C = 0x20AC. In the last case 0x28 is no continuation byte, so only E2 is replaced
    // and '(' is decoded by itself. The "\x80" literal is split because the hex escape would
    // otherwise swallow the A.
    const Case cases[] = {
        {"A$", {'A', '$'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x94\xA5", {0x1F525}},
        {"\xC3", {0xFFFD}},  // truncated
        {"\x80"
         "A",
         {0xFFFD, 'A'}},  // stray continuation byte
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // There is no increment here: DecodeUtf8 advances i itself, and must do so even on
        // malformed bytes or the loop would not end.
        for (size_t i = 0; i < c.Text.size();)
            got.push_back(DecodeUtf8(c.Text, i));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

}  // namespace
}  // namespace Engine
