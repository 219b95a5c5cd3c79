/*
 * Turns each device call into one Call entry appended to _calls, so the log keeps the exact order
 * in which the calls arrived. Only the fields that belong to the entry's Kind are filled and the
 * rest keep their defaults, so readers must check Kind first. The log grows until ClearCalls
 * empties it.
 */
#include "engine/gfx/NullDevice.h"

namespace Engine::Gfx {

void NullDevice::SetRenderTarget(const TargetBinding& binding) {
    Call c;
    c.Kind = CallKind::SetRenderTarget;
    c.Target = binding;
    _calls.push_back(c);
}

void NullDevice::Clear(bool color, bool depth, const glm::vec4& colorValue, float depthValue) {
    Call c;
    c.Kind = CallKind::Clear;
    c.ClearColor = color;
    c.ClearDepth = depth;
    c.ClearColorValue = colorValue;
    c.ClearDepthValue = depthValue;
    _calls.push_back(c);
}

void NullDevice::SetViewport(const PixelRect& rect) {
    Call c;
    c.Kind = CallKind::Viewport;
    c.Viewport = rect;
    _calls.push_back(c);
}

void NullDevice::SetDepthBias(float bias, float slopeBias) {
    Call c;
    c.Kind = CallKind::DepthBias;
    c.DepthBias = {bias, slopeBias};
    _calls.push_back(c);
}

void NullDevice::Draw(const DrawCall& call) {
    Call c;
    c.Kind = CallKind::Draw;
    // Only the instance count is kept, because the span's matrices belong to the caller. The
    // material and renderer are stored as bare pointers, so they must outlive the record if a test
    // follows them.
    c.Draw = DrawRecord{call.Mesh,           call.SubMesh,       call.ProceduralVertexCount,
                        call.Shader,         call.Pass,          call.Variant,
                        call.State,          call.ObjectToWorld, static_cast<int>(call.Instances.size()),
                        call.SourceMaterial, call.SourceRenderer};
    _calls.push_back(c);
}

bool NullDevice::CopyTexture(RenderTargetHandle src, RenderTargetHandle dst) {
    // A refused copy leaves no entry in the log.
    if (!_caps.CopyTextureSupport) return false;
    Call c;
    c.Kind = CallKind::Copy;
    c.CopySource = src;
    c.CopyDestination = dst;
    _calls.push_back(c);
    return true;
}

std::vector<NullDevice::DrawRecord> NullDevice::DrawCalls() const {
    std::vector<DrawRecord> out;
    for (const Call& c : _calls)
        if (c.Kind == CallKind::Draw) out.push_back(c.Draw);
    return out;
}

int NullDevice::CountOf(CallKind kind) const {
    int n = 0;
    for (const Call& c : _calls)
        n += c.Kind == kind ? 1 : 0;
    return n;
}

}  // namespace Engine::Gfx
