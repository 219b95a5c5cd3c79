// Render targets: a colour or a depth texture that draws can write and shaders can sample, owned by
// a handle registry. A device allocates the GPU texture when the target is first bound or sampled.
//
// Formats: RGBA8, RGBA16F (stored as RGBA8 on devices without float colour buffers, see
// DeviceCaps::FloatColorBuffer), R8, Depth24, Depth32F. A depth target sampled through a
// sampler2DShadow compares (hardware PCF with a bilinear filter); through a sampler2D it reads depth.
//
// Usage: RenderTargetHandle rt = RenderTarget::Create({.Width = 256, .Height = 256});
// Pipelines usually take temporary targets through the command list instead (GetTemporaryRT).
#pragma once

#include <string>
#include <string_view>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

// Defaults: 1x1 RGBA8, bilinear, clamped, one sample.
struct RenderTargetDesc {
    int Width = 1;
    int Height = 1;
    TextureFormat Format = TextureFormat::RGBA8;
    FilterMode Filter = FilterMode::Bilinear;
    WrapMode Wrap = WrapMode::Clamp;
    int Samples = 1;  // multisampling is not used yet; kept in the key so pools never mix them

    bool IsDepth() const { return IsDepthFormat(Format); }
    friend bool operator==(const RenderTargetDesc&, const RenderTargetDesc&) = default;
};

class RenderTarget {
public:
    RenderTarget(const RenderTargetDesc& desc, std::string name) : _desc(desc), _name(std::move(name)) {}

    static RenderTargetHandle Create(const RenderTargetDesc& desc, std::string name = {});
    static RenderTarget* Get(RenderTargetHandle handle);
    static void Destroy(RenderTargetHandle handle);
    static int LiveCount();

    const RenderTargetDesc& Desc() const { return _desc; }
    const std::string& Name() const { return _name; }
    // Assigned in place: a pooled target renamed every frame keeps its name's storage.
    void SetName(std::string_view name) { _name.assign(name); }

private:
    RenderTargetDesc _desc;
    std::string _name;
};

}  // namespace Engine::Gfx
