/*
 * Checks when an image rebuilds its mesh and what shape a partly filled image takes. GetMesh is
 * the point where pending changes turn into vertices, so the tests set properties first and then
 * read the mesh. Vertex positions are relative to the rectangle's own centre here: a 200 x 100
 * image runs from -100 to 100 and from -50 to 50. A counting mesh effect shows rebuilds, and
 * summed triangle areas show how much is covered.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/BaseMeshEffect.h"
#include "tests/engine/ui/UITestSupport.h"

namespace Engine::UI {
namespace {

// Counts its calls and marks every vertex, so a test can tell its output reached the mesh.
class CountingEffect : public BaseMeshEffect {
public:
    // The vertex is fetched, changed and stored back with Set. The marker 7 differs from the 0
    // that an unmarked vertex holds in this test.
    void ModifyMesh(VertexList& vertices) override {
        ++Calls;
        for (int i = 0; i < vertices.Count(); ++i) {
            UIVertex v = vertices.Get(i);
            v.Uv1 = {7.f, 0.f, 0.f, 0.f};
            vertices.Set(i, v);
        }
    }
    // Counts up over the whole test and is not reset between steps.
    int Calls = 0;
};

class ImageTest : public Testing::UIFixture {
protected:
    void SetUp() override {
        Testing::UIFixture::SetUp();
        PixelCanvas({1000, 1000});
    }
};

float Area(const VertexList& mesh) {
    float area = 0.f;
    const auto v = mesh.Vertices();
    const auto idx = mesh.Indices();
    // Half the absolute cross product is a triangle's area whichever way it winds. Adding 2 to i,
    // rather than subtracting 2 from the unsigned size, keeps an empty mesh from wrapping around,
    // so its area is 0. Overlapping triangles would count twice.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::vec2 a(v[idx[i]].Position), b(v[idx[i + 1]].Position), c(v[idx[i + 2]].Position);
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

TEST_F(ImageTest, MeshEffectsRunWhenTheMeshIsRebuiltNotEveryFrame) {
    Image& image = ImageAt("Panel", {500, 500}, {200, 100});
    auto& effect = image.GetGameObject().AddComponent<CountingEffect>();
    struct Step {
        const char* Name;
        std::function<void()> Change;
        int Calls;
    };
    // Calls holds the running total, so the steps depend on their order. Moving the image costs no
    // rebuild, while colour, size, scale and a new screen size cost one each. The fill step
    // changes two properties but adds only one call, since the rebuild waits for GetMesh.
    const Step steps[] = {
        {"first build", [] {}, 1},
        {"nothing changed", [] {}, 1},
        {"moved",
         [&] {
             image.GetRectTransform().SetAnchoredPosition({300, 300});
         },
         1},
        {"recoloured",
         [&] {
             image.SetColor({1, 0, 0, 1});
         },
         2},
        {"resized",
         [&] {
             image.GetRectTransform().SetSizeDelta({250, 100});
         },
         3},
        {"scaled", [&] { image.GetTransform().SetLocalScale(glm::vec3(2.f)); }, 4},
        {"new screen",
         [&] {
             canvas->UpdateLayout({800, 800});
         },
         5},
        {"new fill amount", [&] { image.SetType(ImageType::Filled), image.SetFillAmount(0.5f); }, 6},
        {"effect disabled", [&] { effect.SetEnabled(false); }, 6},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Change();
        const VertexList& mesh = image.GetMesh();
        EXPECT_EQ(effect.Calls, step.Calls);
        // Stops the test here if the count is wrong, before vertex 0 is read.
        ASSERT_EQ(mesh.Count(), 4);
        // After the effect is disabled its count stays at 6, but the marker must be gone: the mesh
        // was rebuilt without it.
        EXPECT_EQ(mesh.Get(0).Uv1.x, effect.Enabled() ? 7.f : 0.f);
    }
}

TEST_F(ImageTest, FilledImagesCoverTheirFillAmount) {
    Image& image = ImageAt("Bar", {500, 500}, {200, 100});
    image.SetType(ImageType::Filled);
    struct Case {
        FillMethod Method;
        int Origin;
        float Amount;
    };
    // Radial fills sweep an angle, which covers a proportional area at every eighth of a turn.
    const Case cases[] = {{FillMethod::Horizontal, 0, 0.25f}, {FillMethod::Horizontal, 1, 0.7f},
                          {FillMethod::Vertical, 0, 0.4f},    {FillMethod::Radial360, 2, 0.125f},
                          {FillMethod::Radial360, 1, 0.375f}, {FillMethod::Radial360, 3, 0.875f},
                          {FillMethod::Radial360, 0, 0.5f},   {FillMethod::Radial360, 0, 1.f},
                          {FillMethod::Horizontal, 0, 0.f},   {FillMethod::Radial360, 0, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Method) << " origin " << c.Origin << " amount " << c.Amount);
        image.SetFillMethod(c.Method);
        image.SetFillOrigin(c.Origin);
        image.SetFillAmount(c.Amount);
        const VertexList& mesh = image.GetMesh();
        // An eighth of a turn from the top ends in the corner, even though the image is not
        // square. The triangle from the centre to the top middle to that corner is 0.5 * 100 * 50
        // = 2500, which is 20000 * 0.125.
        EXPECT_NEAR(Area(mesh), 200.f * 100.f * c.Amount, 1.f);
        for (const UIVertex& v : mesh.Vertices()) {
            // Texture coordinates stay tied to the position inside the full rectangle.
            EXPECT_NEAR(v.Uv0.x, (v.Position.x + 100.f) / 200.f, 1e-4f);
            // A cut edge shows the texture at that place instead of squeezing it: x = -50 gives
            // (-50 + 100) / 200 = 0.25.
            EXPECT_NEAR(v.Uv0.y, (v.Position.y + 50.f) / 100.f, 1e-4f);
        }
    }
    // Horizontal from the right keeps the right edge.
    image.SetFillMethod(FillMethod::Horizontal);
    image.SetFillOrigin(1);
    image.SetFillAmount(0.25f);
    float left = 1e9f;
    for (const UIVertex& v : image.GetMesh().Vertices())
        left = std::min(left, v.Position.x);
    // The right quarter of 200 is 50 wide, so it starts at 100 - 50 = 50.
    EXPECT_NEAR(left, 50.f, 1e-4f);
    // NaN compares false with everything, so an ordinary range check could let it through; the
    // setter has to store 0.
    image.SetFillAmount(std::nanf(""));
    EXPECT_EQ(image.FillAmount(), 0.f);
}

TEST_F(ImageTest, RadialFillStartsAtItsOriginAndTurnsClockwise) {
    Image& image = ImageAt("Dial", {500, 500}, {100, 100});
    image.SetType(ImageType::Filled);
    image.SetFillMethod(FillMethod::Radial360);
    image.SetFillOrigin(2);  // top
    image.SetFillAmount(0.25f);
    // A quarter from the top, clockwise, is the top-right quadrant.
    for (const UIVertex& v : image.GetMesh().Vertices()) {
        // The centre is (0, 0), so the top-right quadrant has no negative coordinates beyond
        // rounding.
        EXPECT_GE(v.Position.x, -1e-3f);
        EXPECT_GE(v.Position.y, -1e-3f);
    }
    // The start stays at the top and only the direction flips, so the quarter moves to the top
    // left: x changes sign, y does not.
    image.SetFillClockwise(false);
    for (const UIVertex& v : image.GetMesh().Vertices()) {
        EXPECT_LE(v.Position.x, 1e-3f);
        EXPECT_GE(v.Position.y, -1e-3f);
    }
}

}  // namespace
}  // namespace Engine::UI
