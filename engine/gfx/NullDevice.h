// A device that draws nothing and records every call it receives, so the command list, culling,
// sorting and temporary-target logic can be tested (and headless runs can render) without GL.
//
// Usage: NullDevice device; RenderContext ctx(device); ...; ctx.Submit();
//        then inspect device.Calls() (or DrawCalls()) and device.Clear() it between frames.
// Caps are writable so tests can play a device without direct texture copies.
#pragma once

#include <vector>

#include "engine/gfx/Device.h"

namespace Engine::Gfx {

class NullDevice final : public Device {
public:
    enum class CallKind { SetRenderTarget, Clear, Viewport, DepthBias, Draw, Copy };

    struct DrawRecord {
        MeshHandle Mesh;
        int SubMesh = 0;
        int ProceduralVertexCount = 0;
        ShaderHandle Shader;
        int Pass = 0;
        uint32_t Variant = 0;
        RenderState State;
        glm::mat4 ObjectToWorld{1.f};
        int InstanceCount = 0;
        const Material* SourceMaterial = nullptr;
        const Renderer* SourceRenderer = nullptr;
    };

    struct Call {
        CallKind Kind = CallKind::Draw;
        TargetBinding Target;  // SetRenderTarget
        bool ClearColor = false, ClearDepth = false;
        glm::vec4 ClearColorValue{0.f};
        float ClearDepthValue = 1.f;
        PixelRect Viewport;                              // Viewport
        glm::vec2 DepthBias{0.f};                        // DepthBias (bias, slope)
        DrawRecord Draw;                                 // Draw
        RenderTargetHandle CopySource, CopyDestination;  // Copy
    };

    explicit NullDevice(glm::ivec2 backbufferSize = {640, 480}) : _backbuffer(backbufferSize) {}

    DeviceCaps& MutableCaps() { return _caps; }
    const DeviceCaps& Caps() const override { return _caps; }
    glm::ivec2 BackbufferSize() const override { return _backbuffer; }

    void SetRenderTarget(const TargetBinding& binding) override;
    void Clear(bool color, bool depth, const glm::vec4& colorValue, float depthValue) override;
    void SetViewport(const PixelRect& rect) override;
    void SetDepthBias(float bias, float slopeBias) override;
    void Draw(const DrawCall& call) override;
    bool CopyTexture(RenderTargetHandle src, RenderTargetHandle dst) override;
    bool ReadPixels(RenderTargetHandle, const PixelRect&, std::vector<uint8_t>&) override { return false; }

    const std::vector<Call>& Calls() const { return _calls; }
    std::vector<DrawRecord> DrawCalls() const;
    int CountOf(CallKind kind) const;
    void ClearCalls() { _calls.clear(); }

private:
    DeviceCaps _caps;
    glm::ivec2 _backbuffer;
    std::vector<Call> _calls;
};

}  // namespace Engine::Gfx
