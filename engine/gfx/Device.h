// The graphics device: the low-level backend that a RenderContext drives when it submits. Two
// implementations: NullDevice (records what it is asked, draws nothing; unit tests and headless
// runs) and GlDevice (GLES 3.0 / WebGL2).
//
// A device never owns resources: meshes, textures, shaders and targets live in their registries as
// plain data, and a device keeps GPU copies keyed by handle, refreshed when the data's version
// changes and dropped when the registry reports the handle destroyed (NotifyDestroyed).
//
// The active device (at most one) receives those notifications; devices make themselves active on
// construction when none is, and step down on destruction.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

class Material;
class PropertySheet;
class Renderer;

struct DeviceCaps {
    bool CopyTextureSupport = true;    // direct texture copies (GL: framebuffer blits)
    bool FloatColorBuffer = true;      // RGBA16F can be rendered to; else it falls back to RGBA8
    bool UsesReversedZBuffer = false;  // GL clip depth runs -1..1 near to far
    int MaxTextureSize = 4096;
};

// Render state of one draw with material-driven values already resolved.
struct RenderState {
    bool Blend = false;
    BlendFactor SrcBlend = BlendFactor::One;
    BlendFactor DstBlend = BlendFactor::Zero;
    CompareFunction ZTest = CompareFunction::LessEqual;
    bool ZWrite = true;
    CullMode Cull = CullMode::Back;
    uint8_t ColorMask = ColorWriteAll;
    friend bool operator==(const RenderState&, const RenderState&) = default;
};

// What to draw into. A colour or depth "backbuffer" flag means the window's default framebuffer.
struct TargetBinding {
    RenderTargetHandle Color;
    bool ColorBackbuffer = false;
    RenderTargetHandle Depth;
    bool DepthBackbuffer = false;
    LoadAction ColorLoad = LoadAction::Load;
    StoreAction ColorStore = StoreAction::Store;
    LoadAction DepthLoad = LoadAction::Load;
    StoreAction DepthStore = StoreAction::Store;
};

struct DrawCall {
    MeshHandle Mesh;  // none: a procedural draw of ProceduralVertexCount vertices
    int SubMesh = 0;
    int ProceduralVertexCount = 0;
    ShaderHandle Shader;
    int Pass = 0;
    uint32_t Variant = 0;
    RenderState State;
    // Property lookup order: block, then material, then globals.
    const PropertySheet* BlockProps = nullptr;
    const PropertySheet* MaterialProps = nullptr;
    const PropertySheet* Globals = nullptr;
    glm::mat4 ObjectToWorld{1.f};
    std::span<const glm::mat4> Instances{};  // non-empty: one instanced draw with these matrices
    // Who asked for the draw, for inspection by tests and tools.
    const Material* SourceMaterial = nullptr;
    const Renderer* SourceRenderer = nullptr;
};

class Device {
public:
    virtual ~Device();

    virtual const DeviceCaps& Caps() const = 0;
    virtual glm::ivec2 BackbufferSize() const = 0;

    virtual void SetRenderTarget(const TargetBinding& binding) = 0;
    virtual void Clear(bool color, bool depth, const glm::vec4& colorValue, float depthValue) = 0;
    virtual void SetViewport(const PixelRect& rect) = 0;
    virtual void SetDepthBias(float bias, float slopeBias) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    // Copies the whole of `src` into `dst` (same size and kind). False when the device cannot.
    virtual bool CopyTexture(RenderTargetHandle src, RenderTargetHandle dst) = 0;
    // Called at the end of a submit.
    virtual void Flush() {}
    // Reads RGBA8 pixels of a colour target (or the backbuffer when `target` is none), bottom row
    // first. False when the device has no pixels (the null device) or the target is not colour.
    virtual bool ReadPixels(RenderTargetHandle target, const PixelRect& rect, std::vector<uint8_t>& rgba) = 0;

    // Told before the draws of one DrawRenderers, with the LightMode tags (shader property ids) it
    // draws, into the target bound now, even when nothing is drawn: a warm-up lends that target to
    // what the picture did not show.
    virtual void WillDrawLightModes(std::span<const int> /*lightModes*/) {}

    // Builds the program of one variant ahead of its first draw, so no draw waits for a compile.
    // False when the variant does not build (or the device has no programs).
    virtual bool PrepareProgram(ShaderHandle /*shader*/, int /*pass*/, uint32_t /*variant*/) { return false; }

    // Changes whenever what targets hold may be gone or was never drawn (draws recorded instead of
    // made, a lost context): a pass that keeps a target's contents between frames draws it again
    // when this is not the value it drew under.
    uint64_t ContentsGeneration() const { return _contentsGeneration; }
    void ForgetContents() { ++_contentsGeneration; }

    virtual void OnDestroyed(MeshHandle) {}
    virtual void OnDestroyed(TextureHandle) {}
    virtual void OnDestroyed(ShaderHandle) {}
    virtual void OnDestroyed(RenderTargetHandle) {}

    static Device* Active() { return s_active; }
    static void SetActive(Device* device) { s_active = device; }
    template <typename H>
    static void NotifyDestroyed(H handle) {
        if (s_active) s_active->OnDestroyed(handle);
    }

protected:
    Device();

private:
    uint64_t _contentsGeneration = 0;
    static inline Device* s_active = nullptr;
};

}  // namespace Engine::Gfx
