// A recorded list of render commands. A pipeline fills one, hands it to RenderContext::
// ExecuteCommandList (which copies it into the frame's queue) and clears it; nothing runs on the
// device until RenderContext::Submit. Commands are plain values, so tests can read them back.
//
// Usage:
//   CommandList cmd("Post FX");
//   cmd.GetTemporaryRT(BloomId, {.Width = w / 2, .Height = h / 2, .Format = TextureFormat::RGBA16F});
//   cmd.SetGlobalTexture(SourceId, RenderTargetIdentifier::CameraTarget());
//   cmd.SetRenderTarget(BloomId, LoadAction::DontCare, StoreAction::Store);
//   cmd.DrawProcedural(glm::mat4(1.f), material, pass, MeshTopology::Triangles, 3);
//   context.ExecuteCommandList(cmd); cmd.Clear();
//
// A material passed to DrawProcedural is referenced, not copied: it must live until Submit.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/GfxTypes.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/RenderTargetIdentifier.h"

namespace Engine::Gfx {

class Material;

namespace Cmd {
// A sample's label, kept in the command itself (longer names are cut): markers are recorded every
// frame and must not allocate, and the browser build's strings keep only 10 characters inline.
struct SampleName {
    char Text[24] = {};
    SampleName() = default;
    explicit SampleName(std::string_view name) { name.copy(Text, sizeof Text - 1); }
    std::string_view View() const { return Text; }
};
struct BeginSample {
    SampleName Name;
};
struct EndSample {
    SampleName Name;
};
struct SetGlobalFloat {
    int Id;
    float Value;
};
struct SetGlobalVector {
    int Id;
    glm::vec4 Value;
};
struct SetGlobalMatrix {
    int Id;
    glm::mat4 Value;
};
// Array values live in the list's own buffers (ArrayData), so recording them allocates nothing
// once the buffers have grown: Offset and Count index the list's buffer of that element type.
struct SetGlobalFloatArray {
    int Id;
    uint32_t Offset, Count;
};
struct SetGlobalVectorArray {
    int Id;
    uint32_t Offset, Count;
};
struct SetGlobalMatrixArray {
    int Id;
    uint32_t Offset, Count;
};
struct SetGlobalTexture {
    int Id;
    RenderTargetIdentifier Texture;
};
struct SetKeyword {
    int KeywordId;
    bool Enabled;
};
struct GetTemporaryRT {
    int NameId;
    RenderTargetDesc Desc;
};
struct ReleaseTemporaryRT {
    int NameId;
};
struct SetRenderTarget {
    RenderTargetIdentifier Color;
    LoadAction ColorLoad;
    StoreAction ColorStore;
    RenderTargetIdentifier Depth;
    LoadAction DepthLoad;
    StoreAction DepthStore;
};
struct ClearRenderTarget {
    bool Depth;
    bool Color;
    glm::vec4 ColorValue;
    float DepthValue;
};
struct SetViewport {
    PixelRect Rect;
};
struct CopyTexture {
    RenderTargetIdentifier Source;
    RenderTargetIdentifier Destination;
};
struct DrawProcedural {
    glm::mat4 Matrix;
    const Material* Mat;
    int Pass;
    MeshTopology Topology;
    int VertexCount;
};
struct SetViewProjectionMatrices {
    glm::mat4 View;
    glm::mat4 Projection;
};
struct SetGlobalDepthBias {
    float Bias;
    float SlopeBias;
};
}  // namespace Cmd

using Command = std::variant<Cmd::BeginSample, Cmd::EndSample, Cmd::SetGlobalFloat, Cmd::SetGlobalVector,
                             Cmd::SetGlobalMatrix, Cmd::SetGlobalFloatArray, Cmd::SetGlobalVectorArray,
                             Cmd::SetGlobalMatrixArray, Cmd::SetGlobalTexture, Cmd::SetKeyword,
                             Cmd::GetTemporaryRT, Cmd::ReleaseTemporaryRT, Cmd::SetRenderTarget,
                             Cmd::ClearRenderTarget, Cmd::SetViewport, Cmd::CopyTexture, Cmd::DrawProcedural,
                             Cmd::SetViewProjectionMatrices, Cmd::SetGlobalDepthBias>;

class CommandList {
public:
    explicit CommandList(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    const std::vector<Command>& Commands() const { return _commands; }
    int Count() const { return static_cast<int>(_commands.size()); }
    void Clear() {
        _commands.clear();
        _floats.clear();
        _vectors.clear();
        _matrices.clear();
    }
    // The values of an array command recorded in this list.
    std::span<const float> ArrayData(const Cmd::SetGlobalFloatArray& c) const { return Slice(_floats, c); }
    std::span<const glm::vec4> ArrayData(const Cmd::SetGlobalVectorArray& c) const {
        return Slice(_vectors, c);
    }
    std::span<const glm::mat4> ArrayData(const Cmd::SetGlobalMatrixArray& c) const {
        return Slice(_matrices, c);
    }

    void BeginSample(std::string_view name) { _commands.push_back(Cmd::BeginSample{Cmd::SampleName(name)}); }
    void EndSample(std::string_view name) { _commands.push_back(Cmd::EndSample{Cmd::SampleName(name)}); }

    void SetGlobalFloat(int id, float v) { _commands.push_back(Cmd::SetGlobalFloat{id, v}); }
    void SetGlobalInt(int id, int v) { _commands.push_back(Cmd::SetGlobalFloat{id, static_cast<float>(v)}); }
    void SetGlobalVector(int id, const glm::vec4& v) { _commands.push_back(Cmd::SetGlobalVector{id, v}); }
    void SetGlobalMatrix(int id, const glm::mat4& v) { _commands.push_back(Cmd::SetGlobalMatrix{id, v}); }
    void SetGlobalFloatArray(int id, std::span<const float> v) {
        _commands.push_back(
            Cmd::SetGlobalFloatArray{id, Append(_floats, v), static_cast<uint32_t>(v.size())});
    }
    void SetGlobalVectorArray(int id, std::span<const glm::vec4> v) {
        _commands.push_back(
            Cmd::SetGlobalVectorArray{id, Append(_vectors, v), static_cast<uint32_t>(v.size())});
    }
    void SetGlobalMatrixArray(int id, std::span<const glm::mat4> v) {
        _commands.push_back(
            Cmd::SetGlobalMatrixArray{id, Append(_matrices, v), static_cast<uint32_t>(v.size())});
    }
    void SetGlobalTexture(int id, const RenderTargetIdentifier& t) {
        _commands.push_back(Cmd::SetGlobalTexture{id, t});
    }
    void EnableShaderKeyword(std::string_view keyword);
    void DisableShaderKeyword(std::string_view keyword);

    // Takes a pooled target matching `desc` and names it `nameId` (also as a global texture) until
    // released or until the end of the submit.
    void GetTemporaryRT(int nameId, const RenderTargetDesc& desc) {
        _commands.push_back(Cmd::GetTemporaryRT{nameId, desc});
    }
    void GetTemporaryRT(int nameId, int width, int height, TextureFormat format,
                        FilterMode filter = FilterMode::Bilinear) {
        GetTemporaryRT(
            nameId, RenderTargetDesc{.Width = width, .Height = height, .Format = format, .Filter = filter});
    }
    void ReleaseTemporaryRT(int nameId) { _commands.push_back(Cmd::ReleaseTemporaryRT{nameId}); }

    // One target: a colour target (no depth), a depth target (no colour), or the camera target
    // (its colour and depth).
    void SetRenderTarget(const RenderTargetIdentifier& target, LoadAction load = LoadAction::Load,
                         StoreAction store = StoreAction::Store) {
        _commands.push_back(Cmd::SetRenderTarget{target, load, store, target, load, store});
    }
    void SetRenderTarget(const RenderTargetIdentifier& color, LoadAction colorLoad, StoreAction colorStore,
                         const RenderTargetIdentifier& depth, LoadAction depthLoad, StoreAction depthStore) {
        _commands.push_back(Cmd::SetRenderTarget{color, colorLoad, colorStore, depth, depthLoad, depthStore});
    }
    void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth = 1.f) {
        _commands.push_back(Cmd::ClearRenderTarget{clearDepth, clearColor, color, depth});
    }
    void SetViewport(const PixelRect& rect) { _commands.push_back(Cmd::SetViewport{rect}); }
    void CopyTexture(const RenderTargetIdentifier& src, const RenderTargetIdentifier& dst) {
        _commands.push_back(Cmd::CopyTexture{src, dst});
    }
    void DrawProcedural(const glm::mat4& matrix, const Material& material, int pass, MeshTopology topology,
                        int vertexCount) {
        _commands.push_back(Cmd::DrawProcedural{matrix, &material, pass, topology, vertexCount});
    }
    // The full-screen triangle: three vertices whose positions the pass derives from gl_VertexID.
    void DrawFullScreenTriangle(const Material& material, int pass) {
        DrawProcedural(glm::mat4(1.f), material, pass, MeshTopology::Triangles, 3);
    }
    void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection) {
        _commands.push_back(Cmd::SetViewProjectionMatrices{view, projection});
    }
    void SetGlobalDepthBias(float bias, float slopeBias) {
        _commands.push_back(Cmd::SetGlobalDepthBias{bias, slopeBias});
    }

private:
    template <typename T>
    static uint32_t Append(std::vector<T>& buffer, std::span<const T> values) {
        const auto offset = static_cast<uint32_t>(buffer.size());
        for (const T& v : values)
            buffer.push_back(v);
        return offset;
    }
    template <typename T, typename C>
    static std::span<const T> Slice(const std::vector<T>& buffer, const C& c) {
        return std::span<const T>(buffer).subspan(c.Offset, c.Count);
    }

    std::string _name;
    std::vector<Command> _commands;
    std::vector<float> _floats;
    std::vector<glm::vec4> _vectors;
    std::vector<glm::mat4> _matrices;
};

}  // namespace Engine::Gfx
