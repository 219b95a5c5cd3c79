/*
 * Records rendering work in a queue and carries it out in order when Submit is called. Command
 * lists, camera setups, renderer draws, sky and shadows each become a queue entry, and Submit
 * sends every entry to the matching Run overload. The overloads pass state on through the global
 * shader sheet, the current camera and the temporary targets, so a camera must be set up before
 * the work that relies on it. The draws meet in Draw, which resolves pass state and keywords and
 * hands one DrawCall to the device.
 */
#include "engine/gfx/RenderContext.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/base/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderSettings.h"
#include "engine/gfx/RenderWorld.h"
#include "engine/gfx/Renderer.h"

namespace Engine::Gfx {
namespace {

// Joins several lambdas into one callable so std::visit can pick the lambda that matches the
// command's type.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Kept as an id and turned back into its name when the shadow work looks up a material's pass.
const int ShadowCasterTag = Shader::PropertyToID("ShadowCaster");

// A float that may come from the block, the material or the globals, in that order.
bool LookupFloat(int id, const PropertySheet* block, const PropertySheet* material, float& out) {
    // A value of another kind does not stop the search: if the block holds a vector under the id,
    // the material's float is still found. When no sheet has a float, out is left untouched.
    const PropertySheet* sheets[3] = {block, material, &Shader::Globals()};
    for (const PropertySheet* sheet : sheets) {
        if (!sheet) continue;
        const PropertyValue* v = sheet->Find(id);
        if (v && std::holds_alternative<float>(*v)) {
            out = std::get<float>(*v);
            return true;
        }
    }
    return false;
}

}  // namespace

// The function-local static makes the name lookup happen once, on the first call. The other ids
// below work the same way.
int BuiltinShaderIds::ObjectToWorld() {
    static const int id = Shader::PropertyToID("_ObjectToWorld");
    return id;
}
int BuiltinShaderIds::WorldToObject() {
    static const int id = Shader::PropertyToID("_WorldToObject");
    return id;
}
int BuiltinShaderIds::MatrixV() {
    static const int id = Shader::PropertyToID("_MatrixV");
    return id;
}
int BuiltinShaderIds::MatrixP() {
    static const int id = Shader::PropertyToID("_MatrixP");
    return id;
}
int BuiltinShaderIds::MatrixVP() {
    static const int id = Shader::PropertyToID("_MatrixVP");
    return id;
}
int BuiltinShaderIds::MatrixInvVP() {
    static const int id = Shader::PropertyToID("_MatrixInvVP");
    return id;
}
int BuiltinShaderIds::WorldSpaceCameraPos() {
    static const int id = Shader::PropertyToID("_WorldSpaceCameraPos");
    return id;
}
int BuiltinShaderIds::ScreenParams() {
    static const int id = Shader::PropertyToID("_ScreenParams");
    return id;
}

RenderContext::RenderContext(Device& device) : _device(device) {}

// Nothing changes until Submit reaches this entry, so shader globals read right after this call
// still belong to earlier work.
void RenderContext::SetupCameraProperties(const CameraView& camera) {
    _queue.emplace_back(SetupCamera{camera});
}

void RenderContext::ExecuteCommandList(const CommandList& list) {
    // Array values move into this context's buffers (the list may be cleared before Submit).
    const auto rebase = [&](auto c, auto& buffer) {
        // The values are fetched while c still carries its offset into the list, and only then is
        // the offset rewritten for this context. If _arrayFloats already holds 8 values, an array
        // of 4 gets offset 8 and its count stays 4.
        const auto values = list.ArrayData(c);
        c.Offset = static_cast<uint32_t>(buffer.size());
        for (const auto& v : values)
            buffer.push_back(v);
        _queue.emplace_back(Command(c));
    };
    for (const Command& c : list.Commands()) {
        if (const auto* a = std::get_if<Cmd::SetGlobalFloatArray>(&c))
            rebase(*a, _arrayFloats);
        else if (const auto* v = std::get_if<Cmd::SetGlobalVectorArray>(&c))
            rebase(*v, _arrayVectors);
        else if (const auto* m = std::get_if<Cmd::SetGlobalMatrixArray>(&c))
            rebase(*m, _arrayMatrices);
        else
            _queue.emplace_back(c);
    }
}

void RenderContext::DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                                  const FilteringSettings& filtering) {
    // Only the address of the results is stored, so they must stay alive and unchanged until
    // Submit has run.
    _queue.emplace_back(DrawRenderersWork{&results, drawing, filtering});
}

void RenderContext::DrawSkybox(const CameraView& camera) {
    _queue.emplace_back(DrawSky{camera});
}

void RenderContext::DrawShadows(const ShadowDrawingSettings& settings) {
    _queue.emplace_back(DrawShadowsWork{settings});
}

glm::mat4 RenderContext::GpuProjectionMatrix(const glm::mat4& projection, bool /*renderIntoTexture*/) const {
    // GL samples textures bottom-up and keeps clip depth -1..1, so the projection stays as it is.
    return projection;
}

// Temporaries are released after the whole queue has run, so one that no command released stays
// usable by all later work of the same submit. The array buffers are emptied together with the
// queue because queued commands hold offsets into them. The draw count is published last and
// covers this submit alone.
void RenderContext::Submit() {
    _drawCount = 0;
    // Work may not queue more work, but index access keeps this safe even if it did.
    for (size_t i = 0; i < _queue.size(); ++i) {
        std::visit([this](const auto& w) { Run(w); }, _queue[i]);
    }
    _queue.clear();
    _arrayFloats.clear();
    _arrayVectors.clear();
    _arrayMatrices.clear();
    _temporaries.ReleaseAll();
    _temporaries.EndFrame();
    _device.Flush();
    _lastDrawCount = _drawCount;
}

// --- Globals and targets ----------------------------------------------------------------------------

void RenderContext::SetCameraGlobals(const glm::mat4& view, const glm::mat4& projection) {
    PropertySheet& g = Shader::Globals();
    // The view is applied first, then the projection. The inverse set below takes clip positions
    // back to world space.
    const glm::mat4 vp = projection * view;
    g.SetMatrix(BuiltinShaderIds::MatrixV(), view);
    g.SetMatrix(BuiltinShaderIds::MatrixP(), projection);
    g.SetMatrix(BuiltinShaderIds::MatrixVP(), vp);
    g.SetMatrix(BuiltinShaderIds::MatrixInvVP(), glm::inverse(vp));
}

// Turns an identifier into what it stands for at this point of the queue, so the same name can
// give different textures before and after a command. An unset result for CameraTarget means the
// camera has no target texture.
TextureBinding RenderContext::ResolveTexture(const RenderTargetIdentifier& id) const {
    switch (id.Type) {
        case RenderTargetIdentifier::Kind::None:
            return {};
        case RenderTargetIdentifier::Kind::CameraTarget:
            return TextureBinding{{}, _camera.TargetTexture};
        case RenderTargetIdentifier::Kind::Target:
            return TextureBinding{{}, id.Target};
        case RenderTargetIdentifier::Kind::Texture:
            return TextureBinding{id.Texture, {}};
        case RenderTargetIdentifier::Kind::NameId:
            // A live temporary wins over a global texture of the same name.
            if (RenderTargetHandle t = _temporaries.Find(id.NameId)) return TextureBinding{{}, t};
            return Shader::Globals().GetTexture(id.NameId);
    }
    return {};
}

RenderTargetHandle RenderContext::ResolveTarget(const RenderTargetIdentifier& id) const {
    // A loaded texture has no render target, so it comes back as an invalid handle, just like an
    // identifier that resolves to nothing.
    return ResolveTexture(id).Target;
}

PixelRect RenderContext::TargetRect(const TargetBinding& b) const {
    // The colour target decides the size and the depth target counts only without one. With
    // neither, the rectangle covers the backbuffer.
    const RenderTarget* t = RenderTarget::Get(b.Color ? b.Color : b.Depth);
    if (t) return {0, 0, t->Desc().Width, t->Desc().Height};
    const glm::ivec2 size = _device.BackbufferSize();
    return {0, 0, size.x, size.y};
}

// Every command type needs a lambda here, otherwise the visit does not compile.
void RenderContext::Run(const Command& command) {
    PropertySheet& g = Shader::Globals();
    std::visit(Overloaded{
                   [](const Cmd::BeginSample&) {},
                   [](const Cmd::EndSample&) {},
                   [&](const Cmd::SetGlobalFloat& c) { g.SetFloat(c.Id, c.Value); },
                   [&](const Cmd::SetGlobalVector& c) { g.SetVector(c.Id, c.Value); },
                   [&](const Cmd::SetGlobalMatrix& c) { g.SetMatrix(c.Id, c.Value); },
                   [&](const Cmd::SetGlobalFloatArray& c) {
                       // The pointer is formed now and not when queued, because the buffer may
                       // have moved while later arrays were appended.
                       g.SetFloatArray(c.Id, _arrayFloats.data() + c.Offset, static_cast<int>(c.Count));
                   },
                   [&](const Cmd::SetGlobalVectorArray& c) {
                       g.SetVectorArray(c.Id, _arrayVectors.data() + c.Offset, static_cast<int>(c.Count));
                   },
                   [&](const Cmd::SetGlobalMatrixArray& c) {
                       g.SetMatrixArray(c.Id, _arrayMatrices.data() + c.Offset, static_cast<int>(c.Count));
                   },
                   [&](const Cmd::SetGlobalTexture& c) { g.SetTexture(c.Id, ResolveTexture(c.Texture)); },
                   [&](const Cmd::SetKeyword& c) {
                       if (c.Enabled)
                           Shader::EnableKeyword(Shader::IDToName(c.KeywordId));
                       else
                           Shader::DisableKeyword(Shader::IDToName(c.KeywordId));
                   },
                   [&](const Cmd::GetTemporaryRT& c) {
                       // The name also reads as a global texture, so shaders can sample it by name.
                       g.SetTexture(c.NameId, _temporaries.Get(c.NameId, c.Desc));
                   },
                   [&](const Cmd::ReleaseTemporaryRT& c) {
                       const RenderTargetHandle t = _temporaries.Find(c.NameId);
                       // The global is removed only if it still points at this temporary. If
                       // another texture was set under the name in the meantime, that one stays
                       // bound.
                       if (t && g.GetTexture(c.NameId).Target == t) g.Remove(c.NameId);
                       _temporaries.Release(c.NameId);
                   },
                   [&](const Cmd::SetRenderTarget& c) {
                       TargetBinding b;
                       b.ColorLoad = c.ColorLoad;
                       b.ColorStore = c.ColorStore;
                       b.DepthLoad = c.DepthLoad;
                       b.DepthStore = c.DepthStore;
                       using K = RenderTargetIdentifier::Kind;
                       // A camera without a target texture draws to the backbuffer, which is
                       // flagged separately since it has no handle.
                       if (c.Color.Type == K::CameraTarget) {
                           b.Color = _camera.TargetTexture;
                           b.ColorBackbuffer = !b.Color;
                       } else if (RenderTargetHandle t = ResolveTarget(c.Color)) {
                           const RenderTarget* rt = RenderTarget::Get(t);
                           // A depth-format target given as colour goes to the depth slot, which
                           // leaves a depth-only binding, as a shadow map needs.
                           if (rt && rt->Desc().IsDepth())
                               b.Depth = t;
                           else
                               b.Color = t;
                       }
                       if (c.Depth.Type == K::CameraTarget) {
                           b.DepthBackbuffer = true;  // the camera target's own depth buffer
                       } else if (!(c.Depth == c.Color)) {
                           // Equal identifiers were already placed by the colour branch. A target
                           // that has no depth format is ignored here, so the depth slot keeps
                           // what it had.
                           if (RenderTargetHandle t = ResolveTarget(c.Depth)) {
                               const RenderTarget* rt = RenderTarget::Get(t);
                               if (rt && rt->Desc().IsDepth()) b.Depth = t;
                           }
                       }
                       _binding = b;
                       _device.SetRenderTarget(b);
                       // Each target change resets the viewport to the full target, so a
                       // SetViewport command has to come after SetRenderTarget to have an effect.
                       _device.SetViewport(TargetRect(b));
                   },
                   [&](const Cmd::ClearRenderTarget& c) {
                       _device.Clear(c.Color, c.Depth, c.ColorValue, c.DepthValue);
                   },
                   [&](const Cmd::SetViewport& c) { _device.SetViewport(c.Rect); },
                   [&](const Cmd::CopyTexture& c) {
                       const RenderTargetHandle src = ResolveTarget(c.Source),
                                                dst = ResolveTarget(c.Destination);
                       // The copy is skipped without a message when either side has no render
                       // target handle, which includes the backbuffer.
                       if (!src || !dst) return;
                       if (!_device.CopyTexture(src, dst)) {
                           // The static flag limits the message to one per run of the program,
                           // shared by all contexts.
                           static bool reported = false;
                           if (!reported) Log::Error("CopyTexture: the device cannot copy textures directly");
                           reported = true;
                       }
                   },
                   [&](const Cmd::DrawProcedural& c) {
                       // An empty mesh handle with a vertex count marks a draw without vertex
                       // buffers. A command without a material is skipped.
                       if (c.Mat) Draw(*c.Mat, c.Pass, {}, 0, c.VertexCount, c.Matrix, nullptr, {});
                   },
                   [&](const Cmd::SetViewProjectionMatrices& c) { SetCameraGlobals(c.View, c.Projection); },
                   [&](const Cmd::SetGlobalDepthBias& c) { _device.SetDepthBias(c.Bias, c.SlopeBias); },
               },
               command);
}

void RenderContext::Run(const SetupCamera& w) {
    // CameraTarget identifiers resolve against this camera until the next camera setup runs, even
    // across submits.
    _camera = w.View;
    SetCameraGlobals(w.View.ViewMatrix(),
                     GpuProjectionMatrix(w.View.ProjectionMatrix(), w.View.TargetTexture.IsValid()));
    PropertySheet& g = Shader::Globals();
    g.SetVector(BuiltinShaderIds::WorldSpaceCameraPos(), glm::vec4(w.View.Position, 1.f));
    const float width = float(w.View.Rect.Width), height = float(w.View.Rect.Height);
    // The last two components are one plus the size of a pixel: 640 x 480 gives 1.0015625 and
    // about 1.00208. The max keeps an empty rectangle from dividing by zero and yields 2 instead.
    g.SetVector(BuiltinShaderIds::ScreenParams(),
                {width, height, 1.f + 1.f / std::max(width, 1.f), 1.f + 1.f / std::max(height, 1.f)});
}

// --- Draws ------------------------------------------------------------------------------------------

RenderState RenderContext::ResolveState(const PassState& s, const PropertySheet* block,
                                        const PropertySheet* material) const {
    // The pass's fixed values come first, and then each state that names a property is overridden
    // if a float is found for it. A negative property id means the state is fixed, and a property
    // with no value leaves the fixed one in place.
    RenderState r;
    r.Blend = s.BlendEnabled;
    r.SrcBlend = s.SrcBlend;
    r.DstBlend = s.DstBlend;
    r.ZTest = s.ZTest;
    r.ZWrite = s.ZWrite;
    r.Cull = s.Cull;
    r.ColorMask = s.ColorMask;
    float v = 0.f;
    // Drops the fraction and then limits the range before the cast to an enum: with a maximum of
    // 10, 5.9 becomes 5, 12 becomes 10 and -1 becomes 0.
    auto clampEnum = [](float f, int max) { return std::clamp(static_cast<int>(f), 0, max); };
    if (s.SrcBlendProp >= 0 && LookupFloat(s.SrcBlendProp, block, material, v))
        r.SrcBlend = static_cast<BlendFactor>(clampEnum(v, 10));
    if (s.DstBlendProp >= 0 && LookupFloat(s.DstBlendProp, block, material, v))
        r.DstBlend = static_cast<BlendFactor>(clampEnum(v, 10));
    if (s.ZTestProp >= 0 && LookupFloat(s.ZTestProp, block, material, v))
        r.ZTest = static_cast<CompareFunction>(clampEnum(v, 8));
    if (s.ZWriteProp >= 0 && LookupFloat(s.ZWriteProp, block, material, v)) r.ZWrite = v != 0.f;
    if (s.CullProp >= 0 && LookupFloat(s.CullProp, block, material, v))
        r.Cull = static_cast<CullMode>(clampEnum(v, 2));
    return r;
}

void RenderContext::Draw(const Material& mat, int pass, MeshHandle mesh, int subMesh, int vertexCount,
                         const glm::mat4& matrix, const Renderer* source,
                         std::span<const glm::mat4> instances, bool twoSided) {
    const Shader* shader = mat.ShaderPtr();
    // A material without a shader or a pass index out of range draws nothing and is not counted.
    if (!shader || pass < 0 || pass >= shader->PassCount()) return;
    const PropertySheet* block =
        source && source->HasPropertyBlock() ? &source->PropertyBlock().Values() : nullptr;
    DrawCall call;
    call.Mesh = mesh;
    call.SubMesh = subMesh;
    call.ProceduralVertexCount = vertexCount;
    call.Shader = mat.GetShader();
    call.Pass = pass;
    call.Variant = shader->VariantKey(pass, mat.Keywords(), Shader::GlobalKeywords());
    call.State = ResolveState(shader->Pass(pass).State, block, &mat.Properties());
    // This has to follow ResolveState, or a cull mode read from a property would override it.
    if (twoSided) call.State.Cull = CullMode::Off;
    call.BlockProps = block;
    call.MaterialProps = &mat.Properties();
    call.Globals = &Shader::Globals();
    call.ObjectToWorld = matrix;
    // The call carries pointers and a span into storage owned elsewhere, and _instances is
    // refilled for the next group, so a device must use or copy them before Draw returns.
    call.Instances = instances;
    call.SourceMaterial = &mat;
    call.SourceRenderer = source;
    _device.Draw(call);
    ++_drawCount;
}

// Works in three steps: collect one item per drawable sub-mesh, sort the items, then draw them
// while merging neighbours into instanced calls. Failed culling results draw nothing.
void RenderContext::Run(const DrawRenderersWork& w) {
    const CullingResults& results = *w.Results;
    if (!results.Success) return;
    std::array<int, DrawingSettings::MaxPasses> lightModes{};
    for (size_t i = 0; i < lightModes.size(); ++i)
        lightModes[i] = w.Drawing.Passes[i].Id;
    _device.WillDrawLightModes(lightModes);
    const glm::vec3 camPos = results.Camera.Position, camFwd = results.Camera.Forward();
    // The member vector is reused, so its capacity carries over from one draw to the next.
    _items.clear();
    for (const Renderer* r : results.VisibleRenderers) {
        // The layer is a bit position, so layer 3 needs bit value 8 in the mask, while the
        // rendering layer test below compares two masks and needs one shared bit.
        if (!(w.Filtering.LayerMask & (1 << r->Layer))) continue;
        if (!(w.Filtering.RenderingLayerMask & r->RenderingLayerMask)) continue;
        // These renderers are drawn by the shadow work alone.
        if (r->ShadowCasting == ShadowCastingMode::ShadowsOnly) continue;
        const MeshHandle meshHandle = r->GetMesh();
        const Mesh* mesh = Mesh::Get(meshHandle);
        if (!mesh) continue;
        const glm::mat4 m = r->LocalToWorld();
        // Depth is measured along the view direction and not as straight distance: from the origin
        // looking down +z, a centre at (3, 0, 5) has depth 5. All sub-meshes of a renderer share
        // it.
        const float depth = glm::dot(r->WorldBounds().Center - camPos, camFwd);
        // Sub-meshes and materials pair up by index and the surplus on either side is skipped, so
        // 3 sub-meshes with 2 materials give 2 draws.
        const int subCount = std::min(mesh->SubMeshCount(), static_cast<int>(r->Materials.size()));
        for (int sub = 0; sub < subCount; ++sub) {
            const Material* mat = r->Materials[sub].get();
            if (!mat || !mat->ShaderPtr()) continue;
            const int queue = mat->RenderQueue();
            if (!w.Filtering.Range.Contains(queue)) continue;
            int pass = -1;
            // The order of the tags is a priority: the first one the material has a pass for is
            // used, so a sub-mesh is drawn at most once.
            for (const ShaderTagId& tag : w.Drawing.Passes) {
                if (tag.Id < 0) continue;
                pass = mat->FindPassByLightMode(Shader::IDToName(tag.Id));
                if (pass >= 0) break;
            }
            if (pass < 0) continue;
            _items.push_back(
                DrawItem{r, mat, meshHandle, sub, pass, queue, depth, m, static_cast<int>(_items.size())});
        }
    }

    // Equal keys keep their order through the Order tie-break: a stable sort without the buffer
    // std::stable_sort takes from the heap on every call.
    switch (w.Drawing.Sorting) {
        case SortingCriteria::None:
            break;
        case SortingCriteria::CommonOpaque:
            // Within a queue, near items come first so that their depth can reject hidden pixels
            // behind them. Comparing material addresses only groups items of equal depth.
            std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.Queue != b.Queue) return a.Queue < b.Queue;
                if (a.Depth != b.Depth) return a.Depth < b.Depth;
                if (a.Mat != b.Mat) return a.Mat < b.Mat;
                return a.Order < b.Order;
            });
            break;
        case SortingCriteria::CommonTransparent:
            // Far items come first, because blending needs what lies behind to be in the target
            // already.
            std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
                if (a.Queue != b.Queue) return a.Queue < b.Queue;
                if (a.Depth != b.Depth) return a.Depth > b.Depth;
                return a.Order < b.Order;
            });
            break;
    }

    for (size_t i = 0; i < _items.size();) {
        const DrawItem& it = _items[i];
        // A renderer with a property block is drawn alone, since a draw call carries a single
        // block and the others in the group would lose theirs.
        const bool canInstance =
            w.Drawing.EnableInstancing && it.Mat->EnableInstancing && !it.Source->HasPropertyBlock();
        size_t end = i + 1;
        if (canInstance) {
            // Only neighbours in the sorted order are merged. Materials A A A B A with the same
            // mesh, sub-mesh and pass become three draws, of 3, 1 and 1 items.
            while (end < _items.size() && _items[end].Mat == it.Mat && _items[end].Mesh == it.Mesh &&
                   _items[end].SubMesh == it.SubMesh && _items[end].Pass == it.Pass &&
                   !_items[end].Source->HasPropertyBlock())
                ++end;
        }
        if (end - i > 1) {
            _instances.clear();
            for (size_t k = i; k < end; ++k)
                _instances.push_back(_items[k].Matrix);
            // The first item supplies the material, mesh and source for the group, and the whole
            // group counts as one draw.
            Draw(*it.Mat, it.Pass, it.Mesh, it.SubMesh, 0, it.Matrix, it.Source, _instances);
        } else {
            Draw(*it.Mat, it.Pass, it.Mesh, it.SubMesh, 0, it.Matrix, it.Source, {});
        }
        i = end;
    }
}

void RenderContext::Run(const DrawSky& w) {
    const auto& sky = RenderSettings::Skybox();
    if (!sky || !sky->ShaderPtr()) return;
    (void)w;
    // Three vertices without a mesh, so the sky shader has to build its triangle itself. Pass 0 is
    // used whatever its light mode.
    Draw(*sky, 0, {}, 0, 3, glm::mat4(1.f), nullptr, {});
}

// Draws the casters of one light into the target that is bound at this point of the queue. The
// results are reached through a pointer, so they must live until Submit, and a light index out of
// range draws nothing.
void RenderContext::Run(const DrawShadowsWork& w) {
    const ShadowDrawingSettings& s = w.Settings;
    if (!s.Results || !s.Results->Success) return;
    if (s.LightIndex < 0 || s.LightIndex >= static_cast<int>(s.Results->VisibleLights.size())) return;
    const VisibleLight& light = s.Results->VisibleLights[s.LightIndex];
    const glm::vec3 dir = light.Light->Forward();
    // Goes through all renderers and not just the visible ones, because an object outside the
    // camera's view can still throw a shadow into it.
    for (const Renderer* r : RenderWorld::Renderers()) {
        // On, TwoSided and ShadowsOnly all pass this test.
        if (!r->IsRenderable() || r->ShadowCasting == ShadowCastingMode::Off) continue;
        // Rendering layers are compared only when the settings ask for it, otherwise a renderer
        // casts whatever its mask.
        if (s.UseRenderingLayerMaskTest && !(r->RenderingLayerMask & light.Light->RenderingLayerMask))
            continue;
        if (!CasterTouchesSplit(r->WorldBounds(), dir, s.SplitData.CullingSphere)) continue;
        const Mesh* mesh = Mesh::Get(r->GetMesh());
        const int subCount = std::min(mesh->SubMeshCount(), static_cast<int>(r->Materials.size()));
        const glm::mat4 m = r->LocalToWorld();
        for (int sub = 0; sub < subCount; ++sub) {
            const Material* mat = r->Materials[sub].get();
            if (!mat) continue;
            const int pass = mat->FindPassByLightMode(Shader::IDToName(ShadowCasterTag));
            // A material without a ShadowCaster pass casts no shadow, while the object's other
            // sub-meshes still can.
            if (pass < 0) continue;
            // Casters are not merged into instances, so each sub-mesh is its own draw and its
            // renderer's property block still applies. TwoSided turns culling off through the last
            // argument.
            Draw(*mat, pass, r->GetMesh(), sub, 0, m, r, {}, r->ShadowCasting == ShadowCastingMode::TwoSided);
        }
    }
}

}  // namespace Engine::Gfx
