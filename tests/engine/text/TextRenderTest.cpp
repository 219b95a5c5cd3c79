// Pixel tests of world-space text on the offscreen GL device: the SDF atlas, the layout and the text
// shader together. The frames are saved under PELLOW_TEST_OUTPUT_DIR/text/.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextMesh.h"
#include "tests/engine/text/OffscreenPicture.h"
#include "tests/engine/text/TextTestSupport.h"

namespace Engine {
namespace {

class TextRenderTest : public Testing::OffscreenRenderTest {
protected:
    void SetUp() override {
        Testing::OffscreenRenderTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(Testing::GameFont());
    }
    void TearDown() override {
        scene.Clear();
        Testing::OffscreenRenderTest::TearDown();
    }
    TextMesh& Label(const char* text, float pixels) {
        TextMesh& label = scene.CreateGameObject("Label").AddComponent<TextMesh>();
        label.SetText(text);
        label.SetFontSize(pixels * UnitsPerPixel());
        return label;
    }
    // The label's laid-out block on screen, in whole pixels, grown by `margin`.
    glm::ivec4 ScreenBlock(const TextMesh& label, int margin) const {
        const glm::vec2 lo = Screen(glm::vec3(label.Layout().BlockMin, 0.f));
        const glm::vec2 hi = Screen(glm::vec3(label.Layout().BlockMax, 0.f));
        return {int(std::floor(std::min(lo.x, hi.x))) - margin,
                int(std::floor(std::min(lo.y, hi.y))) - margin, int(std::ceil(std::max(lo.x, hi.x))) + margin,
                int(std::ceil(std::max(lo.y, hi.y))) + margin};
    }

    Scene scene;
};

TEST_F(TextRenderTest, CaptionsAreLegibleAtTwelveAndNinetySixPixels) {
    struct Case {
        const char* Text;
        float Pixels;
        const char* File;
    };
    const Case cases[] = {{"Trade 25 gems for 10$: 3/4 keys", 12.f, "caption_12px"},
                          {"Gold 5$", 96.f, "caption_96px"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        TextMesh& label = Label(c.Text, c.Pixels);
        const Testing::Picture p = Draw("ZoruzOzuzeVA", c.File);
        const glm::ivec4 box = ScreenBlock(label, 1);
        ASSERT_GT(box.z - box.x, 2 * c.Pixels);
        ASSERT_LT(box.z - box.x, W);
        const float inside = p.InkFraction(box.x, box.y, box.z, box.w);
        EXPECT_GT(inside, 0.12f);
        EXPECT_LT(inside, 0.6f);
        EXPECT_LT(p.InkOutside(box.x - 2, box.y - 2, box.z + 2, box.w + 2, 0.1f), 1e-4f);

        // Edges are smooth but narrow: solid ink exists even at 12 px, and at 96 px (twice the bake
        // size) only a rim about a pixel wide is partly covered, where a stretched bitmap would blur.
        int solid = 0, partial = 0, touched = 0;
        for (int y = box.y; y < box.w; ++y)
            for (int x = box.x; x < box.z; ++x) {
                const float l = p.Luminance(x, y);
                solid += l > 0.95f;
                partial += l > 0.05f && l < 0.95f;
                touched += l > 0.05f;
            }
        EXPECT_GT(solid, 20);
        EXPECT_GT(partial, 0) << "anti-aliased, not hard-edged";
        if (c.Pixels > 50.f) {
            EXPECT_LT(float(partial) / float(touched), 0.22f);
        }
        scene.Destroy(&label.GetGameObject());
        scene.FlushDestroyed();
    }
}

TEST_F(TextRenderTest, TheVisibleCharacterLimitShowsExactlyKGlyphs) {
    TextMesh& label = Label("IIIII", 48.f);
    for (int k : {0, 1, 3, 5}) {
        label.SetMaxVisibleCharacters(k);
        EXPECT_EQ(label.QuadCount(), k);
        const Testing::Picture p = Draw("ZoruzOzuzeVA", "visible_" + std::to_string(k));
        EXPECT_EQ(p.Blobs(), k) << "k = " << k;
    }
    // The limit reveals from the left: three glyphs end where the third bar of five ends.
    label.SetMaxVisibleCharacters(3);
    const Testing::Picture three = Draw("ZoruzOzuzeVA", "visible_3_again");
    label.SetMaxVisibleCharacters(-1);
    const Testing::Picture all = Draw("ZoruzOzuzeVA", "visible_all");
    int sameLeft = 0, differRight = 0;
    const glm::ivec4 box = ScreenBlock(label, 0);
    const int mid = (box.x + box.z) / 2;
    for (int y = box.y; y < box.w; ++y)
        for (int x = box.x; x < box.z; ++x) {
            const bool a = three.Luminance(x, y) > 0.5f, b = all.Luminance(x, y) > 0.5f;
            if (x < mid - 10) sameLeft += a == b;
            if (x > mid + 10) differRight += a != b;
        }
    EXPECT_EQ(sameLeft, (mid - 10 - box.x) * (box.w - box.y));
    EXPECT_GT(differRight, 50);
}

}  // namespace
}  // namespace Engine
