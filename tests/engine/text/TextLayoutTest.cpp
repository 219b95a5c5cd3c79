#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include "engine/text/Font.h"
#include "tests/engine/text/TextTestSupport.h"

namespace Engine {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Testing::GameFont();
        ASSERT_TRUE(font);
    }
    TextLayoutResult Lay(std::string_view text, const TextSettings& s) {
        return layout.Build(*font, text, s, quads);
    }

    std::shared_ptr<Font> font;
    TextLayout layout;
    std::vector<GlyphQuad> quads;
};

TEST_F(TextLayoutTest, AlignsTheBlockInsideTheBox) {
    const glm::vec2 lo{0, 0}, hi{400, 200};
    struct Case {
        HorizontalAlignment H;
        VerticalAlignment V;
    };
    const Case cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top},
        {HorizontalAlignment::Center, VerticalAlignment::Middle},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom},
        {HorizontalAlignment::Left, VerticalAlignment::Bottom},
        {HorizontalAlignment::Right, VerticalAlignment::Top},
    };
    for (const Case& c : cases) {
        const TextLayoutResult r =
            Lay("Gold 25$", {.FontSize = 40, .Horizontal = c.H, .Vertical = c.V, .BoxMin = lo, .BoxMax = hi});
        SCOPED_TRACE(testing::Message() << int(c.H) << "/" << int(c.V));
        const glm::vec2 size = r.BlockMax - r.BlockMin;
        EXPECT_GT(size.x, 100.f);
        EXPECT_NEAR(size.y, (font->Ascent() - font->Descent()) * 40 / font->BakeSize(), 1e-3f);
        if (c.H == HorizontalAlignment::Left) {
            EXPECT_FLOAT_EQ(r.BlockMin.x, lo.x);
        }
        if (c.H == HorizontalAlignment::Right) {
            EXPECT_FLOAT_EQ(r.BlockMax.x, hi.x);
        }
        if (c.H == HorizontalAlignment::Center) {
            EXPECT_NEAR(r.BlockMin.x + r.BlockMax.x, lo.x + hi.x, 1e-3f);
        }
        if (c.V == VerticalAlignment::Top) {
            EXPECT_FLOAT_EQ(r.BlockMax.y, hi.y);
        }
        if (c.V == VerticalAlignment::Bottom) {
            EXPECT_FLOAT_EQ(r.BlockMin.y, lo.y);
        }
        if (c.V == VerticalAlignment::Middle) {
            EXPECT_NEAR(r.BlockMin.y + r.BlockMax.y, lo.y + hi.y, 1e-3f);
        }
        // Every glyph's ink (its cell less the distance padding) lies inside the block.
        const float pad = font->Padding() * 40 / font->BakeSize();
        ASSERT_EQ(r.QuadCount, 7);
        for (const GlyphQuad& q : quads) {
            EXPECT_GE(q.Min.x + pad, r.BlockMin.x - 1.f);
            EXPECT_LE(q.Max.x - pad, r.BlockMax.x + 1.f);
            EXPECT_GE(q.Min.y + pad, r.BlockMin.y - 1.f);
            EXPECT_LE(q.Max.y - pad, r.BlockMax.y + 1.f);
        }
    }
}

TEST_F(TextLayoutTest, GlyphsRunLeftToRightAndScaleWithTheFontSize) {
    Lay("ABC", {.FontSize = 24});
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_LT(quads[0].Max.x, quads[2].Min.x + 1.f);
    EXPECT_LT(quads[0].Min.x, quads[1].Min.x);
    EXPECT_LT(quads[1].Min.x, quads[2].Min.x);
    // All three stand on one baseline: same cap height means the same top.
    EXPECT_NEAR(quads[0].Max.y, quads[2].Max.y, 0.5f);
    const float small = Lay("Pellow", {.FontSize = 24}).BlockMax.x;
    const float big = Lay("Pellow", {.FontSize = 96}).BlockMax.x;
    EXPECT_NEAR(big / small, 4.f, 1e-3f);
    // Kerning: "AV" is narrower than "A" and "V" laid apart.
    const float av = Lay("AV", {}).BlockMax.x;
    const float a = Lay("A", {}).BlockMax.x, v = Lay("V", {}).BlockMax.x;
    EXPECT_LT(av, a + v - 0.5f);
}

TEST_F(TextLayoutTest, BreaksLinesAtNewlinesAndWhenWrappingAtSpaces) {
    const float lineHeight = font->LineHeight() * 32 / font->BakeSize();
    TextLayoutResult r = Lay("ab\ncd", {.FontSize = 32});
    EXPECT_EQ(r.LineCount, 2);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[2].Line, 1);
    EXPECT_NEAR(quads[0].Max.y - quads[2].Max.y, lineHeight, 0.5f);  // 'a' and 'c' have one height
    EXPECT_NEAR(quads[2].Min.x, quads[0].Min.x, 0.5f);               // each line starts at the left edge

    // A box a little wider than the widest word holds one word per line.
    const float em = 32;
    const float word =
        std::max(Lay("mmm", {.FontSize = em}).BlockMax.x, Lay("www", {.FontSize = em}).BlockMax.x);
    const glm::vec2 box{1.2f * word, 0};
    r = Lay("mmm www mmm", {.FontSize = em, .BoxMin = {0, 0}, .BoxMax = box, .WordWrap = true});
    EXPECT_EQ(r.LineCount, 3);
    EXPECT_LE(r.BlockMax.x, box.x);
    ASSERT_EQ(quads.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(quads[i].Line, i / 3) << i;
    // The wrapped line starts at the box's left edge: the space it broke at is not carried over.
    EXPECT_NEAR(quads[3].Min.x, font->Find('w')->OffsetX * em / font->BakeSize(), 1e-3f);

    // A word wider than the box breaks inside it rather than overflowing forever.
    r = Lay("mmmmmmmmm", {.FontSize = em, .BoxMin = {0, 0}, .BoxMax = box, .WordWrap = true});
    EXPECT_EQ(r.LineCount, 3);
    EXPECT_LE(r.BlockMax.x, box.x);
    // Without WordWrap the same box does not break.
    EXPECT_EQ(Lay("mmm www mmm", {.FontSize = em, .BoxMin = {0, 0}, .BoxMax = box}).LineCount, 1);
}

TEST_F(TextLayoutTest, VisibleCharacterLimitShowsTheFirstKCharactersWithoutMovingThem) {
    const TextLayoutResult all = Lay("IIIII", {});
    const std::vector<GlyphQuad> full = quads;
    ASSERT_EQ(all.QuadCount, 5);
    for (int k = 0; k <= 6; ++k) {
        const TextLayoutResult r = Lay("IIIII", {.MaxVisibleCharacters = k});
        EXPECT_EQ(r.QuadCount, std::min(k, 5)) << k;
        EXPECT_EQ(r.BlockMax, all.BlockMax);
        for (size_t i = 0; i < quads.size(); ++i)
            EXPECT_EQ(quads[i].Min, full[i].Min);
    }
    // Spaces and line breaks count as characters but draw nothing.
    EXPECT_EQ(Lay("I I\nI", {.MaxVisibleCharacters = 3}).QuadCount, 2);
    EXPECT_EQ(Lay("I I\nI", {.MaxVisibleCharacters = 4}).QuadCount, 2);
    EXPECT_EQ(Lay("I I\nI", {.MaxVisibleCharacters = 5}).QuadCount, 3);
    EXPECT_EQ(Lay("I I\nI", {}).CharacterCount, 5);
}

TEST_F(TextLayoutTest, CountsCodePointsAndDrawsUnknownCharactersAsTheFallback) {
    EXPECT_EQ(TextLayout::CharacterCount("caf\xC3\xA9"), 4);
    const TextLayoutResult r = Lay("\xC3\xA9", {});
    EXPECT_EQ(r.CharacterCount, 1);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].UvMin, font->Fallback().UvMin);
    // An empty string has no lines and sits at the box's anchor.
    const TextLayoutResult e =
        Lay("", {.Horizontal = HorizontalAlignment::Center, .BoxMin = {0, 0}, .BoxMax = {10, 10}});
    EXPECT_EQ(e.LineCount, 0);
    EXPECT_TRUE(quads.empty());
    EXPECT_EQ(e.BlockMin, glm::vec2(5, 10));
}

}  // namespace
}  // namespace Engine
