// Shared pieces of the pipeline tests: a scene of renderers and lights that cleans up after itself,
// the world shaders by name, and for pixel tests an offscreen GL ES context (EGL on Mesa's
// surfaceless platform, so no window system is needed) with picture statistics and PNGs of the
// frames under PELLOW_TEST_OUTPUT_DIR/rendering/.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/fx/EngineShaders.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/LightSource.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Primitives.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Shader.h"
#include "engine/math/MathUtil.h"

#if PELLOW_HAS_GL
#include "tests/rendering/OffscreenGl.h"
#endif

namespace Tessel::Rendering::Testing {

using namespace Engine::Gfx;

inline std::filesystem::path ShaderRoot() {
    return std::filesystem::path(PELLOW_SOURCE_DIR) / "shaders";
}

// Renderers, lights, meshes and materials of one test, released in the right order.
struct TestScene {
    std::vector<std::unique_ptr<Renderer>> Renderers;
    std::vector<std::unique_ptr<LightSource>> Lights;
    std::vector<MeshHandle> Meshes;

    TestScene() { Engine::EngineShaders::SetRoot(ShaderRoot()); }
    ~TestScene() {
        Renderers.clear();
        Lights.clear();
        for (MeshHandle m : Meshes)
            Mesh::Destroy(m);
    }
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    static std::shared_ptr<Material> WorldMaterial(const char* shader, glm::vec4 color = glm::vec4(1.f)) {
        auto m = std::make_shared<Material>(Engine::EngineShaders::Load(shader), shader);
        m->SetColor("_BaseColor", color);
        return m;
    }
    MeshHandle Keep(MeshHandle m) {
        Meshes.push_back(m);
        return m;
    }
    Renderer& Add(MeshHandle mesh, std::shared_ptr<Material> material, const glm::mat4& world) {
        Renderers.push_back(std::make_unique<Renderer>());
        Renderer& r = *Renderers.back();
        r.SetMesh(mesh);
        r.SetMaterial(std::move(material));
        r.SetLocalToWorld(world);
        return r;
    }
    Renderer& AddBox(std::shared_ptr<Material> material, glm::vec3 centre, glm::vec3 size) {
        return Add(Keep(Primitives::Cube()), std::move(material),
                   glm::scale(glm::translate(glm::mat4(1.f), centre), size));
    }
    // A directional light shining along `eulerDegrees` (x pitches it down towards the ground).
    LightSource& AddSun(glm::vec3 eulerDegrees, glm::vec4 color = glm::vec4(1.f),
                        LightShadows shadows = LightShadows::Soft) {
        Lights.push_back(std::make_unique<LightSource>());
        LightSource& l = *Lights.back();
        l.Kind = LightType::Directional;
        l.Color = color;
        l.Shadows = shadows;
        // As the game's sun is authored: enough slope and normal bias that flat ground does not
        // shadow itself.
        l.ShadowBias = 1.5f;
        l.ShadowNormalBias = 1.2f;
        l.SetLocalToWorld(glm::mat4_cast(Engine::Math::EulerToQuaternion(eulerDegrees)));
        return l;
    }
    // A position-only grid in the xz plane with gentle bumps, like the snow patches.
    MeshHandle SnowField(float size, int cells) {
        return Keep(Primitives::BumpyGrid(size, cells, 0.15f, {1.3f, 1.1f}));
    }
};

struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // bottom row first

    glm::vec4 At(int x, int y) const {
        x = std::clamp(x, 0, Width - 1), y = std::clamp(y, 0, Height - 1);
        const uint8_t* p = &Rgba[(static_cast<size_t>(y) * Width + x) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
    }
    // Mean colour of a square of side 2r+1 around (x, y).
    glm::vec4 Mean(glm::ivec2 at, int r = 2) const {
        glm::vec4 sum(0.f);
        int n = 0;
        for (int j = std::max(0, at.y - r); j <= std::min(Height - 1, at.y + r); ++j)
            for (int i = std::max(0, at.x - r); i <= std::min(Width - 1, at.x + r); ++i, ++n)
                sum += At(i, j);
        return n ? sum / float(n) : sum;
    }
    static float Luminance(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
    void Save(const std::string& name) const {
        if (Rgba.empty()) return;
        const std::filesystem::path dir = std::filesystem::path(PELLOW_TEST_OUTPUT_DIR) / "rendering";
        std::filesystem::create_directories(dir);
        const std::string path = (dir / (name + ".png")).string();
        WritePng(path, Width, Height, Rgba, true);
        std::cerr << "saved " << path << "\n";
    }
};

}  // namespace Tessel::Rendering::Testing
