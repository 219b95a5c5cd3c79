/*
 * Checks which renderers and lights culling picks up from a live scene. The fixture shares one
 * cube mesh, one material and one camera; MakeBox turns a game object into a drawable box, and
 * Visible runs a cull and returns the renderers found. Tests change transforms, active flags or
 * enabled flags and then cull again, comparing the results before and after. Cull receives a
 * camera but no scene, so the tests depend on TearDown clearing their objects.
 */
#include "engine/gfx/MeshRenderer.h"

#include <gtest/gtest.h>

#include "engine/gfx/CullingResults.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/Primitives.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace Engine::Gfx {
namespace {

// The camera keeps its default pose, from which the boxes at z = 10 are in view and one at z = -10
// is not.
class SceneRendering : public ::testing::Test {
protected:
    void SetUp() override {
        cube = Primitives::Cube();
        material = std::make_shared<Material>(ShaderHandle{}, "M");
        camera.Rect = {0, 0, 100, 100};
        camera.NearClip = 0.1f;
        camera.FarClip = 100.f;
    }
    // The scene goes first, so no MeshFilter still holds the cube's handle when the mesh is
    // destroyed.
    void TearDown() override {
        scene.Clear();
        Mesh::Destroy(cube);
    }
    // Takes an existing object rather than creating one, so the same setup serves ordinary objects
    // and templates.
    GameObject& MakeBox(GameObject& go, glm::vec3 position) {
        go.GetTransform().SetPosition(position);
        go.AddComponent<MeshFilter>().SetMesh(cube);
        MeshRenderer& r = go.AddComponent<MeshRenderer>();
        r.SetMaterial(material);
        // The template test reads this mode back from a copy to show that Instantiate carries it
        // over.
        r.ShadowCasting = ShadowCastingMode::TwoSided;
        return go;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    // The pointers are borrowed from the scene and are good only while their objects live.
    std::vector<const Renderer*> Visible() {
        CullingResults cull;
        EXPECT_TRUE(CullingResults::Cull(camera, 50.f, cull));
        return cull.VisibleRenderers;
    }

    Scene scene;
    MeshHandle cube;
    std::shared_ptr<Material> material;
    CameraView camera;
};

TEST_F(SceneRendering, MeshRendererDrawsItsFiltersMeshWhereItsTransformIs) {
    GameObject& go = MakeBox(scene.CreateGameObject("Box"), {0, 0, 10});
    MeshRenderer* r = go.GetComponent<MeshRenderer>();
    EXPECT_EQ(r->GetMesh(), cube);
    EXPECT_EQ(r->WorldBounds().Center, glm::vec3(0, 0, 10));
    go.GetTransform().SetLocalScale({2, 2, 2});
    // The unit cube has half-extents of 0.5, so a scale of 2 gives 1. The bounds follow the
    // transform without any explicit refresh.
    EXPECT_EQ(r->WorldBounds().Extents, glm::vec3(1.f));
    EXPECT_EQ(Visible(), (std::vector<const Renderer*>{r}));

    go.GetTransform().SetPosition({0, 0, -10});  // behind the camera
    EXPECT_TRUE(Visible().empty());
}

TEST_F(SceneRendering, InactiveDisabledAndTemplateRenderersAreNotCulledIn) {
    // All three stand within the view, so an absence from the result is due to their state and not
    // their position.
    GameObject& a = MakeBox(scene.CreateGameObject("A"), {0, 0, 10});
    GameObject& b = MakeBox(scene.CreateGameObject("B"), {1, 0, 10});
    GameObject& t = MakeBox(scene.CreateTemplate("T"), {0, 1, 10});
    a.SetActive(false);
    b.GetComponent<MeshRenderer>()->SetEnabled(false);
    EXPECT_TRUE(Visible().empty());
    a.SetActive(true);
    EXPECT_EQ(Visible(), (std::vector<const Renderer*>{a.GetComponent<MeshRenderer>()}));

    // A copy of the template draws, with the template's materials and shadow mode.
    GameObject& copy = scene.Instantiate(t, glm::vec3(0, -1, 10), glm::quat(1, 0, 0, 0));
    const MeshRenderer* r = copy.GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetMaterial(), material);
    EXPECT_EQ(r->ShadowCasting, ShadowCastingMode::TwoSided);
    EXPECT_EQ(r->GetMesh(), cube);
    // A and the copy: B is still disabled, and the template itself stays out.
    EXPECT_EQ(Visible().size(), 2u);

    scene.Destroy(&copy);
    EXPECT_EQ(Visible().size(), 1u);
}

TEST_F(SceneRendering, LightShinesAlongItsObjectsForwardWhileActive) {
    GameObject& go = scene.CreateGameObject("Sun");
    Light& light = go.AddComponent<Light>();
    go.GetTransform().SetRotation(Math::EulerToQuaternion({90, 0, 0}));
    const glm::vec3 f = light.Forward();
    // A 90 degree turn about x carries forward from +z to -y, straight down. The tolerance absorbs
    // rounding in the trigonometry.
    EXPECT_NEAR(f.y, -1.f, 1e-5f);
    CullingResults cull;
    ASSERT_TRUE(CullingResults::Cull(camera, 10.f, cull));
    ASSERT_EQ(cull.VisibleLights.size(), 1u);
    EXPECT_EQ(cull.VisibleLights[0].Light, &light);
    light.SetEnabled(false);
    // The same result object is used again, so the empty list also shows that a cull replaces
    // earlier lights instead of adding to them.
    ASSERT_TRUE(CullingResults::Cull(camera, 10.f, cull));
    EXPECT_TRUE(cull.VisibleLights.empty());
}

}  // namespace
}  // namespace Engine::Gfx
