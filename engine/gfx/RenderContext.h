// The render interface a custom pipeline records into: culling, drawing culled renderers by pass
// tag, the sky, shadow casters, command lists, temporary targets and device capabilities. Calls
// only queue work; Submit() runs the queue on the device in order, so the null device can stand in
// for GL in tests.
//
// Usage (one camera):
//   CullingResults cull;
//   if (!context.Cull(camera, shadowDistance, cull)) { Log::Warning("Can't get culling params"); return; }
//   context.SetupCameraProperties(camera);
//   cmd.ClearRenderTarget(true, true, {0, 0, 0, 0}); context.ExecuteCommandList(cmd); cmd.Clear();
//   context.DrawRenderers(cull, DrawingSettings(ShaderTagId("RivuzOriro"), SortingCriteria::CommonOpaque),
//                         FilteringSettings{RenderQueueRange::Opaque()});
//   context.DrawSkybox(camera);
//   context.Submit();
//
// Anything referenced by queued work (culling results, materials, renderers, lights) must live until
// Submit. Temporary targets still held at the end of a submit are released then.
// Errors: a draw that cannot be made (stale mesh, shader or material, pass out of range) is skipped;
// a copy on a device without direct copies logs an error once.
#pragma once

#include <array>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/gfx/CameraView.h"
#include "engine/gfx/CommandList.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/Device.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/TemporaryTargetPool.h"

namespace Engine::Gfx {

// A pass tag value ("LightMode"), by id.
struct ShaderTagId {
    int Id = -1;
    ShaderTagId() = default;
    explicit ShaderTagId(std::string_view name) : Id(Shader::PropertyToID(name)) {}
};

enum class SortingCriteria : uint8_t {
    None,
    CommonOpaque,       // queue, then front to back, then material
    CommonTransparent,  // queue, then back to front
};

struct DrawingSettings {
    static constexpr int MaxPasses = 4;
    std::array<ShaderTagId, MaxPasses> Passes{};
    SortingCriteria Sorting = SortingCriteria::CommonOpaque;
    bool EnableInstancing = false;
    bool EnableDynamicBatching = false;  // accepted, not used
    uint32_t PerObjectData = 0;          // accepted, not used

    DrawingSettings() = default;
    DrawingSettings(ShaderTagId pass, SortingCriteria sorting) : Sorting(sorting) { Passes[0] = pass; }
    void SetShaderPassName(int index, ShaderTagId pass) {
        if (index >= 0 && index < MaxPasses) Passes[index] = pass;
    }
};

struct FilteringSettings {
    RenderQueueRange Range = RenderQueueRange::All();
    int32_t LayerMask = -1;
    uint32_t RenderingLayerMask = 0xffffffffu;
};

struct ShadowDrawingSettings {
    const CullingResults* Results = nullptr;
    int LightIndex = 0;
    ShadowSplitData SplitData;
    bool UseRenderingLayerMaskTest = false;

    ShadowDrawingSettings() = default;
    ShadowDrawingSettings(const CullingResults& results, int lightIndex)
        : Results(&results), LightIndex(lightIndex) {}
};

// Ids of the values the render interface itself sets.
struct BuiltinShaderIds {
    static int ObjectToWorld();
    static int WorldToObject();
    static int MatrixV();
    static int MatrixP();
    static int MatrixVP();
    static int MatrixInvVP();  // the inverse view-projection
    static int WorldSpaceCameraPos();
    static int ScreenParams();
};

class RenderContext {
public:
    explicit RenderContext(Device& device);
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    Device& GetDevice() const { return _device; }

    // Culls for `camera`; false when the camera cannot be culled (see CameraView::IsUsable). Runs now.
    bool Cull(const CameraView& camera, float shadowDistance, CullingResults& out) const {
        return CullingResults::Cull(camera, shadowDistance, out);
    }

    // Queued work.
    void SetupCameraProperties(const CameraView& camera);
    void ExecuteCommandList(const CommandList& list);
    void DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                       const FilteringSettings& filtering);
    void DrawSkybox(const CameraView& camera);
    void DrawShadows(const ShadowDrawingSettings& settings);
    // Runs everything queued, in order, then releases the temporaries still held.
    void Submit();

    // Capabilities.
    bool UsesReversedZBuffer() const { return _device.Caps().UsesReversedZBuffer; }
    bool SupportsCopyTexture() const { return _device.Caps().CopyTextureSupport; }
    TextureFormat DefaultFormat() const { return TextureFormat::RGBA8; }
    TextureFormat DefaultHdrFormat() const {
        return _device.Caps().FloatColorBuffer ? TextureFormat::RGBA16F : TextureFormat::RGBA8;
    }
    // The projection as the device wants it when drawing into a texture; GL needs no change.
    glm::mat4 GpuProjectionMatrix(const glm::mat4& projection, bool renderIntoTexture) const;

    // Inspection.
    int PendingCount() const { return static_cast<int>(_queue.size()); }
    const TemporaryTargetPool& Temporaries() const { return _temporaries; }
    // The target named `nameId` right now (during or after a submit), or none.
    RenderTargetHandle FindTemporary(int nameId) const { return _temporaries.Find(nameId); }
    int LastSubmitDrawCount() const { return _lastDrawCount; }

private:
    struct SetupCamera {
        CameraView View;
    };
    struct DrawRenderersWork {
        const CullingResults* Results;
        DrawingSettings Drawing;
        FilteringSettings Filtering;
    };
    struct DrawSky {
        CameraView View;
    };
    struct DrawShadowsWork {
        ShadowDrawingSettings Settings;
    };
    using Work = std::variant<Command, SetupCamera, DrawRenderersWork, DrawSky, DrawShadowsWork>;

    struct DrawItem {
        const Renderer* Source;
        const Material* Mat;
        MeshHandle Mesh;
        int SubMesh;
        int Pass;
        int Queue;
        float Depth;
        glm::mat4 Matrix;
        int Order;  // place in the list before sorting: ties keep it
    };

    void Run(const Command& c);
    void Run(const SetupCamera& w);
    void Run(const DrawRenderersWork& w);
    void Run(const DrawSky& w);
    void Run(const DrawShadowsWork& w);

    void SetCameraGlobals(const glm::mat4& view, const glm::mat4& projection);
    TextureBinding ResolveTexture(const RenderTargetIdentifier& id) const;
    RenderTargetHandle ResolveTarget(const RenderTargetIdentifier& id) const;
    PixelRect TargetRect(const TargetBinding& b) const;
    RenderState ResolveState(const PassState& s, const PropertySheet* block,
                             const PropertySheet* material) const;
    void Draw(const Material& mat, int pass, MeshHandle mesh, int subMesh, int vertexCount,
              const glm::mat4& matrix, const Renderer* source, std::span<const glm::mat4> instances,
              bool twoSided = false);

    Device& _device;
    std::vector<Work> _queue;
    // Values of the queued array commands, until Submit.
    std::vector<float> _arrayFloats;
    std::vector<glm::vec4> _arrayVectors;
    std::vector<glm::mat4> _arrayMatrices;
    TemporaryTargetPool _temporaries;
    CameraView _camera;
    TargetBinding _binding;
    std::vector<DrawItem> _items;
    std::vector<glm::mat4> _instances;
    int _drawCount = 0;
    int _lastDrawCount = 0;
};

}  // namespace Engine::Gfx
