/*
 * Draws cameras one after another through a single command list, which is flushed to the context
 * before the context itself draws, so that recorded state and direct draws keep their order. A
 * camera goes through culling, light globals, shadows, target setup, opaque world, optional copies
 * and transparent world, then a post-processing stage or a plain blit where an intermediate buffer
 * is used, and world UI last. The buffer size, the culling results and the intermediate flag are
 * members that RenderCamera fills first and the later steps read, so those steps depend on its
 * order.
 */
#include "rendering/VizurEzarozed.h"

#include <algorithm>
#include <cstring>

#include <glm/common.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"

namespace Tessel::Rendering {

using namespace Engine::Gfx;

namespace {

// Shader property names resolved to integers once. The struct is built inside Id() on first use,
// which keeps the PropertyToID calls out of static initialisation.
struct Ids {
    int CameraBufferSize = Shader::PropertyToID("_CameraBufferSize");
    int Time = Shader::PropertyToID("_Time");
    int DirLightCount = Shader::PropertyToID("_DirectionalLightCount");
    int DirLightColors = Shader::PropertyToID("_DirectionalLightColors");
    int DirLightDirectionsAndMasks = Shader::PropertyToID("_DirectionalLightDirectionsAndMasks");
    int DirLightShadowData = Shader::PropertyToID("_DirectionalLightShadowData");
    int ColorAttachment = Shader::PropertyToID("_CameraColorAttachment");
    int DepthAttachment = Shader::PropertyToID("_CameraDepthAttachment");
    int ColorTexture = Shader::PropertyToID("_CameraColorTexture");
    int DepthTexture = Shader::PropertyToID("_CameraDepthTexture");
    int SourceTexture = Shader::PropertyToID("_SourceTexture");
    int SrcBlend = Shader::PropertyToID("_CameraSrcBlend");
    int DstBlend = Shader::PropertyToID("_CameraDstBlend");
    int EnvironmentMap = Shader::PropertyToID("ZovurUvirivazuzuVor");
    int PuddleNoise = Shader::PropertyToID("VevedAdozovIdi");
    int GroundMap = Shader::PropertyToID("ZevarIvodurIvu");
};

const Ids& Id() {
    static const Ids ids;
    return ids;
}

RenderTargetDesc ColorDesc(glm::ivec2 size, TextureFormat format) {
    return {.Width = size.x, .Height = size.y, .Format = format, .Filter = FilterMode::Bilinear};
}

RenderTargetDesc DepthDesc(glm::ivec2 size) {
    return {
        .Width = size.x, .Height = size.y, .Format = TextureFormat::Depth32F, .Filter = FilterMode::Point};
}

// The rendering-layer mask travels to the shaders as the raw bits of a float.
float MaskBits(uint32_t mask) {
    float f = 0.f;
    // Copies the bit pattern, where a cast would convert the value: mask 1 must arrive as bits
    // 0x00000001, not as 1.0.
    std::memcpy(&f, &mask, sizeof f);
    return f;
}

}  // namespace

// Puts the pipeline's statics back to their initial values, for which it needs to be a friend. The
// copy capability returns to -1, so the next Render asks its context again.
struct PipelineStaticsReset {
    static void Reset() {
        VizurEzarozed::s_dirLightColors = {};
        VizurEzarozed::s_dirLightDirectionsAndMasks = {};
        VizurEzarozed::s_dirLightShadowData = {};
        VizurEzarozed::s_srpBatcher = false;
        VizurEzarozed::s_linearIntensity = false;
        VizurEzarozed::s_copyTextureSupported = -1;
    }
};

VizurEzarozed::VizurEzarozed(RenderCameraSettings& cameraSettings, Passes::ShadowmapSettings& shadowmap,
                             std::shared_ptr<IPostProcessSetup> postProcessing, ShaderHandle defaultBlit)
    : _cameraSettings(cameraSettings),
      _shadowmap(shadowmap),
      _postProcessing(std::move(postProcessing)),
      _blit(std::make_unique<Material>(defaultBlit, "Hidden/Blit")),
      _cmd("Render Camera") {
    Engine::StaticResets::Register(&PipelineStaticsReset::Reset);
    // The stage exists only if there is a setup to create it, so later code tests both pointers
    // before using them.
    if (_postProcessing) _postProcessPass = _postProcessing->CreateStage();
    s_srpBatcher = _cameraSettings._useSrpBatcher;
    s_linearIntensity = true;

    _whiteTexture = Texture::Create(
        {.Width = 1, .Height = 1, .Sampler = {FilterMode::Point, WrapMode::Clamp}, .Name = "Missing"});
    // White times 0.5 in every channel: a visible but harmless stand-in for a texture not made.
    const uint8_t half[4] = {128, 128, 128, 128};
    Texture::Get(_whiteTexture)->SetPixels(half);
    Texture::Get(_whiteTexture)->Apply(true);
}

VizurEzarozed::~VizurEzarozed() {
    Dispose();
}

// The flag lets the destructor run after an explicit Dispose without releasing anything twice.
// Render tests it too, because the blit material is gone from here on.
void VizurEzarozed::Dispose() {
    if (_disposed) return;
    _disposed = true;
    _shadowPass.Dispose();
    if (_postProcessPass) _postProcessPass->Dispose();
    _cmd.Clear();
    Texture::Destroy(_whiteTexture);
    _whiteTexture = {};
    _blit.reset();
}

void VizurEzarozed::Render(RenderContext& context, std::span<const CameraView> cameras) {
    if (_disposed) return;
    if (s_copyTextureSupported < 0) s_copyTextureSupported = context.SupportsCopyTexture() ? 1 : 0;
    for (const CameraView& camera : cameras)
        RenderCamera(context, camera);
}

void VizurEzarozed::RenderCamera(RenderContext& context, const CameraView& camera) {
    if (!camera.IsUsable()) {
        Engine::Log::Warning("Can't get culling params");
        return;
    }
    // The distance is cut to the far plane: a MaxDistance of 100 with a FarClip of 60 culls with
    // 60.
    context.Cull(camera, std::min(_shadowmap.MaxDistance, camera.FarClip), _cullingResults);

    // The scale can shrink the picture but not enlarge it: 2 becomes 1, and 0.1 becomes 0.25.
    const float scale = std::clamp(_cameraSettings._renderScale, 0.25f, 1.f);
    // Copies and post-processing have to read the world as a texture, and a reduced picture has to
    // be stretched afterwards. Without such a need the world is drawn straight into the camera
    // target.
    _useIntermediate = _cameraSettings._copyColorAttachment || _cameraSettings._copyDepthAttachment ||
                       _postProcessing || scale < 1.f;
    _size = {camera.Rect.Width, camera.Rect.Height};
    // A 1366 x 768 view at scale 0.7 gives 956.2 x 537.6, rounded to 956 x 538. The lower bound of
    // 1 keeps a tiny view from rounding to an empty buffer, whose size would be divided by below.
    if (scale < 1.f) _size = glm::max(glm::ivec2(glm::round(glm::vec2(_size) * scale)), glm::ivec2(1));

    _cmd.BeginSample("Setup");
    _cmd.SetGlobalVector(Id().CameraBufferSize,
                         {1.f / float(_size.x), 1.f / float(_size.y), float(_size.x), float(_size.y)});
    const float t = Engine::Time::GameTime();
    // The same clock at four speeds: t = 40 gives (2, 40, 80, 120).
    _cmd.SetGlobalVector(Id().Time, {t / 20.f, t, 2.f * t, 3.f * t});
    // Has to run between culling and the shadow pass: it reads the visible lights and reserves the
    // shadows that the pass then renders.
    CullLights();
    _cmd.EndSample("Setup");
    ExecuteBuffer(context);

    _shadowPass.Render(context, _cullingResults, _shadowmap);
    // Follows the shadow pass because it binds the world's own target; in the other order the
    // world would be drawn into the shadow atlas.
    Setup(context, camera);
    DrawWorld(context, camera);

    // The stage takes the picture from the colour attachment onwards, so DrawFinal is needed only
    // without one. If neither branch runs, the world is already in the camera target.
    if (_postProcessPass) {
        _postProcessPass->Render(context, _cameraSettings._useHdr, camera, _size, Id().ColorAttachment);
    } else if (_useIntermediate) {
        DrawFinal(camera);
        ExecuteBuffer(context);
    }

    // Coming after the composite, the UI is drawn at the camera target's resolution whatever the
    // render scale, and the post-processing doesn't touch it.
    DrawWorldUI(context);
    // The clean-up is put into the command list, which Submit flushes before it submits the
    // context.
    _shadowPass.Clear(_cmd);
    Submit(context);
}

// Takes directional lights in culling order until the limit of 1 is reached. With another light,
// sun A and sun B visible, A is set up with slot 0 and visible index 1, and B is ignored.
void VizurEzarozed::CullLights() {
    int used = 0;
    const auto& lights = _cullingResults.VisibleLights;
    for (int i = 0; i < static_cast<int>(lights.size()) && used < MaxDirectionalLightCount; ++i) {
        if (lights[i].Type != LightType::Directional) continue;
        SetupDirectionalLight(used++, i, lights[i]);
    }
    // Sent even when it is zero, so that shaders don't go on using the light of the camera before.
    // The arrays can then keep their old contents.
    _cmd.SetGlobalInt(Id().DirLightCount, used);
    if (used == 0) return;
    _cmd.SetGlobalVectorArray(Id().DirLightColors, s_dirLightColors);
    _cmd.SetGlobalVectorArray(Id().DirLightDirectionsAndMasks, s_dirLightDirectionsAndMasks);
    _cmd.SetGlobalVectorArray(Id().DirLightShadowData, s_dirLightShadowData);
}

void VizurEzarozed::SetupDirectionalLight(int index, int visibleIndex, const VisibleLight& light) {
    s_dirLightColors[index] = light.FinalColor;
    // The third matrix column is the light's z axis in world space, the way it shines; negated, it
    // points back towards the light.
    const glm::vec3 towardsLight = -glm::vec3(light.LocalToWorld[2]);
    s_dirLightDirectionsAndMasks[index] = glm::vec4(towardsLight, MaskBits(light.Light->RenderingLayerMask));
    // This only reserves shadow space; the drawing happens later, in the shadow pass's Render. The
    // visible index tells the pass which entry of the culling results is meant.
    s_dirLightShadowData[index] = _shadowPass.ReserveDirectionalShadows(*light.Light, visibleIndex,
                                                                        _shadowmap.Cascades, _cullingResults);
}

// Used for the colour attachment and for its copy alike, so a direct texture copy has the same
// format on both sides.
TextureFormat VizurEzarozed::ColorFormat(const RenderContext& context) const {
    return _cameraSettings._useHdr ? context.DefaultHdrFormat() : context.DefaultFormat();
}

// Binds and clears the world's target and sets the globals that world shaders read. It flushes at
// the end, because DrawWorld starts with a draw made by the context itself.
void VizurEzarozed::Setup(RenderContext& context, const CameraView& camera) {
    context.SetupCameraProperties(camera);
    _cmd.BeginSample("BeforeForward");
    if (_useIntermediate) {
        _cmd.GetTemporaryRT(Id().ColorAttachment, ColorDesc(_size, ColorFormat(context)));
        _cmd.GetTemporaryRT(Id().DepthAttachment, DepthDesc(_size));
        _cmd.SetRenderTarget(Id().ColorAttachment, LoadAction::DontCare, StoreAction::Store,
                             Id().DepthAttachment, LoadAction::DontCare, StoreAction::Store);
    } else {
        // The shadow pass left its atlas bound: the world goes straight into the camera target.
        _cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), LoadAction::DontCare,
                             StoreAction::Store);
        // A camera may cover just a part of the camera target, so drawing is confined to its
        // rectangle.
        _cmd.SetViewport(camera.Rect);
    }
    _cmd.ClearRenderTarget(true, true, glm::vec4(0.f));
    // Gives both names a defined texture for draws that come before the copies or run with them
    // switched off. CopyAttachments later creates its targets under the same ids.
    _cmd.SetGlobalTexture(Id().ColorTexture, _whiteTexture);
    _cmd.SetGlobalTexture(Id().DepthTexture, _whiteTexture);
    if (_postProcessing) {
        _cmd.SetGlobalTexture(Id().EnvironmentMap, _postProcessing->EnvironmentTexture());
        _cmd.SetGlobalTexture(Id().PuddleNoise, _postProcessing->PuddleNoise());
        _cmd.SetGlobalTexture(Id().GroundMap, _postProcessing->GroundMap());
    }
    // The inverse takes a clip-space position back to world space, for shaders that have just a
    // pixel and its depth. Vectors are multiplied from the right, so the view matrix acts first.
    const glm::mat4 viewProjection =
        context.GpuProjectionMatrix(camera.ProjectionMatrix(), true) * camera.ViewMatrix();
    _cmd.SetGlobalMatrix(BuiltinShaderIds::MatrixInvVP(), glm::inverse(viewProjection));
    _cmd.EndSample("BeforeForward");
    ExecuteBuffer(context);
}

// The order is opaque, sky, copies, opaque effects, transparent. The copies therefore hold no
// transparent objects, and those can sample them while being drawn.
void VizurEzarozed::DrawWorld(RenderContext& context, const CameraView& camera) {
    DrawingSettings drawing(ShaderTagId(WorldPassTag), SortingCriteria::CommonOpaque);
    drawing.EnableDynamicBatching = false;
    drawing.EnableInstancing = _cameraSettings._useGpuInstancing;
    drawing.PerObjectData = 0;
    FilteringSettings filtering{RenderQueueRange::Opaque(), -1, 0xffffffffu};
    context.DrawRenderers(_cullingResults, drawing, filtering);

    // The fog paints the background from the depth copy; without that copy it leaves the picture
    // alone, so the sky has to be drawn.
    const bool fogPaintsSky =
        _postProcessing && _postProcessing->HasGlobalFog() && _cameraSettings._copyDepthAttachment;
    if (!fogPaintsSky) context.DrawSkybox(camera);

    // Either setting has already turned the intermediate buffer on in RenderCamera, so the
    // attachments to copy from exist.
    if (_cameraSettings._copyColorAttachment || _cameraSettings._copyDepthAttachment)
        CopyAttachments(context);

    if (_postProcessPass) _postProcessPass->RenderOpaquePostProcess(context, camera, _size);

    // What blended surfaces look like depends on which is drawn first, so the sorting changes
    // together with the queue range.
    drawing.Sorting = SortingCriteria::CommonTransparent;
    filtering.Range = RenderQueueRange::Transparent();
    context.DrawRenderers(_cullingResults, drawing, filtering);
}

// Copies colour and depth, each by its own setting. Without direct copies the blit material draws
// them, with pass 0 for colour and pass 1 for depth.
void VizurEzarozed::CopyAttachments(RenderContext& context) {
    const bool direct = CopyTextureSupported();
    if (_cameraSettings._copyColorAttachment) {
        _cmd.GetTemporaryRT(Id().ColorTexture, ColorDesc(_size, ColorFormat(context)));
        if (direct)
            _cmd.CopyTexture(Id().ColorAttachment, Id().ColorTexture);
        else
            Draw(Id().ColorAttachment, Id().ColorTexture, false);
    }
    if (_cameraSettings._copyDepthAttachment) {
        _cmd.GetTemporaryRT(Id().DepthTexture, DepthDesc(_size));
        if (direct)
            _cmd.CopyTexture(Id().DepthAttachment, Id().DepthTexture);
        else
            Draw(Id().DepthAttachment, Id().DepthTexture, true);
    }
    // Both buffers are loaded rather than discarded, since transparent objects are still to be
    // drawn over the opaque picture and tested against its depth.
    if (!direct) {
        // The copy draws moved the target away from the world buffers.
        _cmd.SetRenderTarget(Id().ColorAttachment, LoadAction::Load, StoreAction::Store, Id().DepthAttachment,
                             LoadAction::Load, StoreAction::Store);
    }
    ExecuteBuffer(context);
}

void VizurEzarozed::Draw(const RenderTargetIdentifier& from, const RenderTargetIdentifier& to, bool isDepth) {
    _cmd.SetGlobalTexture(Id().SourceTexture, from);
    _cmd.SetRenderTarget(to, LoadAction::DontCare, StoreAction::Store);
    // The copies are the world buffers' size, which the render scale may make smaller than the camera.
    _cmd.SetViewport({0, 0, _size.x, _size.y});
    _cmd.DrawFullScreenTriangle(*_blit, isDepth ? 1 : 0);
}

void VizurEzarozed::DrawFinal(const CameraView& camera) {
    _cmd.SetGlobalFloat(Id().SrcBlend, float(static_cast<int>(_finalSourceBlend)));
    _cmd.SetGlobalFloat(Id().DstBlend, float(static_cast<int>(_finalDestinationBlend)));
    _cmd.SetGlobalTexture(Id().SourceTexture, Id().ColorAttachment);
    // One and Zero give source * 1 + target * 0, a plain overwrite, so the old colour needn't be
    // loaded. Another destination factor would blend with it and so needs the load.
    const LoadAction colorLoad =
        _finalDestinationBlend == BlendFactor::Zero ? LoadAction::DontCare : LoadAction::Load;
    // The camera target's depth holds nothing of the world (that went to the depth attachment);
    // clearing it gives the world UI a defined depth to test against instead of stale contents.
    _cmd.SetRenderTarget(RenderTargetIdentifier::CameraTarget(), colorLoad, StoreAction::Store,
                         RenderTargetIdentifier::CameraTarget(), LoadAction::Clear, StoreAction::Store);
    // Covering the camera's rectangle stretches a reduced picture back to full size, smoothed by
    // the attachment's bilinear filter.
    _cmd.SetViewport(camera.Rect);
    _cmd.DrawFullScreenTriangle(*_blit, 0);
    // Globals outlive this draw, and Draw uses the same material without setting the factors, so
    // they go back to a plain overwrite.
    _cmd.SetGlobalFloat(Id().SrcBlend, 1.f);
    _cmd.SetGlobalFloat(Id().DstBlend, 0.f);
}

void VizurEzarozed::DrawWorldUI(RenderContext& context) {
    DrawingSettings drawing(ShaderTagId(WorldUIPassTag), SortingCriteria::CommonTransparent);
    drawing.EnableDynamicBatching = false;
    drawing.EnableInstancing = _cameraSettings._useGpuInstancing;
    drawing.PerObjectData = 0;
    // Every queue: world-UI materials are picked by their pass tag alone, and text materials sit in
    // the transparent queue.
    const FilteringSettings filtering{RenderQueueRange::All(), -1, 0xffffffffu};
    context.DrawRenderers(_cullingResults, drawing, filtering);
}

// The flush comes first, so that commands still waiting in the list belong to this submission.
void VizurEzarozed::Submit(RenderContext& context) {
    ExecuteBuffer(context);
    context.Submit();
}

void VizurEzarozed::ExecuteBuffer(RenderContext& context) {
    context.ExecuteCommandList(_cmd);
    // The list is reused, so without this the next flush would run the same commands again.
    _cmd.Clear();
}

}  // namespace Tessel::Rendering
