// Test helper for pixel tests of text and effects: an offscreen GL context (skipped with a message
// when none can be made), a camera looking down +z from z = -10, a colour target, one draw of a pass
// tag, and picture statistics (coverage in a rectangle, connected ink blobs). Saves the frame as a PNG
// under PELLOW_TEST_OUTPUT_DIR/<folder>/ so the result can be looked at.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/gfx/GlDevice.h"
#include "engine/gfx/ImageIo.h"
#include "engine/gfx/RenderContext.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/math/MathUtil.h"
#include "engine/platform/sdl/GlContext.h"

namespace Engine::Testing {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;  // bottom row first

    glm::vec4 At(int x, int y) const {
        const uint8_t* p = &Rgba[(static_cast<size_t>(y) * Width + x) * 4];
        return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
    }
    float Luminance(int x, int y) const {
        const glm::vec4 c = At(x, y);
        return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    }
    // Fraction of pixels in [x0, x1) x [y0, y1) brighter than `threshold`.
    float InkFraction(int x0, int y0, int x1, int y1, float threshold = 0.5f) const {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, Width), y1 = std::min(y1, Height);
        int ink = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                ink += Luminance(x, y) > threshold;
        return all ? float(ink) / float(all) : 0.f;
    }
    // Fraction of bright pixels outside the rectangle.
    float InkOutside(int x0, int y0, int x1, int y1, float threshold = 0.5f) const {
        int ink = 0, all = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
                ++all;
                ink += Luminance(x, y) > threshold;
            }
        return all ? float(ink) / float(all) : 0.f;
    }
    // Connected (4-neighbour) groups of pixels brighter than `threshold`.
    int Blobs(float threshold = 0.5f) const {
        std::vector<uint8_t> seen(static_cast<size_t>(Width) * Height, 0);
        std::vector<int> stack;
        int blobs = 0;
        for (int start = 0; start < Width * Height; ++start) {
            if (seen[start] || Luminance(start % Width, start / Width) <= threshold) continue;
            ++blobs;
            stack.assign(1, start);
            seen[start] = 1;
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                const int x = p % Width, y = p / Width;
                const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next) {
                    if (n[0] < 0 || n[1] < 0 || n[0] >= Width || n[1] >= Height) continue;
                    const int q = n[1] * Width + n[0];
                    if (seen[q] || Luminance(n[0], n[1]) <= threshold) continue;
                    seen[q] = 1;
                    stack.push_back(q);
                }
            }
        }
        return blobs;
    }
};

class OffscreenRenderTest : public ::testing::Test {
protected:
    static constexpr int W = 512, H = 192;

    static void SetUpTestSuite() {
        s_gl = GlContext::Create(
            {.Width = 64, .Height = 64, .Title = "Pixel tests", .Offscreen = true, .VSync = false}, s_error);
    }
    static void TearDownTestSuite() { s_gl.reset(); }

    void SetUp() override {
        if (!s_gl) GTEST_SKIP() << "No GL context: " << s_error;
        s_gl->MakeCurrent();
        device = std::make_unique<Gfx::GlDevice>(glm::ivec2(64, 64));
        context = std::make_unique<Gfx::RenderContext>(*device);
        target = Gfx::RenderTarget::Create({.Width = W, .Height = H});
        camera.Rect = {0, 0, W, H};
        camera.Position = {0, 0, -10};
        camera.NearClip = 0.1f;
        camera.FarClip = 100.f;
        camera.TargetTexture = target;
    }
    void TearDown() override {
        if (!s_gl) return;
        Gfx::RenderTarget::Destroy(target);
        context.reset();
        device.reset();
    }

    // World units per screen pixel at the camera's distance to the z = 0 plane.
    float UnitsPerPixel() const { return 2.f * 10.f * std::tan(glm::radians(camera.FieldOfView) * 0.5f) / H; }
    glm::vec2 Screen(const glm::vec3& world) const {
        const glm::vec3 s = Math::WorldToScreenPoint(world, camera.ViewMatrix(), camera.ProjectionMatrix(),
                                                     glm::vec4(0, 0, W, H));
        return {s.x, s.y};
    }

    // Clears to black, draws every visible renderer with a pass of `lightMode`, reads the target back.
    Picture Draw(const char* lightMode, const std::string& saveAs) {
        Gfx::CullingResults cull;
        EXPECT_TRUE(context->Cull(camera, 10.f, cull));
        context->SetupCameraProperties(camera);
        Gfx::CommandList cmd;
        cmd.SetRenderTarget(Gfx::RenderTargetIdentifier::CameraTarget(), Gfx::LoadAction::DontCare,
                            Gfx::StoreAction::Store);
        cmd.ClearRenderTarget(true, true, {0, 0, 0, 1});
        context->ExecuteCommandList(cmd);
        context->DrawRenderers(
            cull, Gfx::DrawingSettings(Gfx::ShaderTagId(lightMode), Gfx::SortingCriteria::CommonTransparent),
            Gfx::FilteringSettings{});
        context->Submit();
        Picture p{W, H, {}};
        EXPECT_TRUE(device->ReadPixels(target, {0, 0, W, H}, p.Rgba));
        Save(p, saveAs);
        return p;
    }
    void Save(const Picture& p, const std::string& name) const {
        const std::string dir = std::string(PELLOW_TEST_OUTPUT_DIR) + "/" + Folder();
        std::filesystem::create_directories(dir);
        Gfx::WritePng(dir + "/" + name + ".png", p.Width, p.Height, p.Rgba, /*bottomUp=*/true);
    }
    virtual std::string Folder() const { return "text"; }

    static inline std::unique_ptr<GlContext> s_gl;
    static inline std::string s_error;
    std::unique_ptr<Gfx::GlDevice> device;
    std::unique_ptr<Gfx::RenderContext> context;
    Gfx::RenderTargetHandle target;
    Gfx::CameraView camera;
};

}  // namespace Engine::Testing
