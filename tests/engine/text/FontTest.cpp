#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/gfx/Texture.h"
#include "tests/engine/text/TextTestSupport.h"

namespace Engine {
namespace {

TEST(Font, BakesEveryPrintableAsciiCharacterIntoSeparateAtlasCells) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->AtlasWidth(), 512);
    const int h = font->AtlasHeight();
    EXPECT_EQ(h & (h - 1), 0) << "atlas height " << h << " is not a power of two";
    ASSERT_EQ(font->AtlasPixels().size(), size_t(font->AtlasWidth()) * h);

    for (uint32_t c = 32; c < 127; ++c) {
        const FontGlyph* g = font->Find(c);
        ASSERT_NE(g, nullptr) << "character " << c;
        EXPECT_GT(g->Advance, 0.f) << char(c);
        if (c == ' ') {
            EXPECT_EQ(g->Width, 0);
            continue;
        }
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
            if (!p.Width || !q.Width) continue;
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
    EXPECT_FLOAT_EQ(g.UvMin.x, float(g.AtlasX) / font->AtlasWidth());
}

TEST(Font, UnbakedCharactersFallBackAndKerningPullsPairsTogether) {
    const auto font = Testing::GameFont();
    ASSERT_TRUE(font);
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
    EXPECT_EQ(font->AtlasTexture(), h);
    // A texture destroyed behind the font's back is made again.
    Gfx::Texture::Destroy(h);
    EXPECT_NE(Gfx::Texture::Get(font->AtlasTexture()), nullptr);
}

TEST(Font, BadInputIsReportedNotBaked) {
    std::string error;
    EXPECT_EQ(Font::FromMemory(std::vector<uint8_t>(64, 0x42), {}, error), nullptr);
    EXPECT_NE(error, "");

    Testing::GameFont();  // sets the asset root
    LogCapture log;
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_EQ(Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_EQ(log.Count("NoSuchFont"), 1);  // once per path
}

TEST(Font, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        std::string Text;
        std::vector<uint32_t> Expected;
    };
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
        for (size_t i = 0; i < c.Text.size();)
            got.push_back(DecodeUtf8(c.Text, i));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

}  // namespace
}  // namespace Engine
