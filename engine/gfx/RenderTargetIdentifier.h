// Names a texture a command reads or writes: the camera's target, a temporary or global texture
// by property id (resolved when the command runs), a render target or a texture handle.
#pragma once

#include "engine/gfx/Handles.h"

namespace Engine::Gfx {

struct RenderTargetIdentifier {
    enum class Kind : uint8_t { None, CameraTarget, NameId, Target, Texture };

    Kind Type = Kind::None;
    int NameId = -1;
    RenderTargetHandle Target;
    TextureHandle Texture;

    RenderTargetIdentifier() = default;
    // Implicit so that commands read like `cmd.SetRenderTarget(ColorAttachmentId, ...)`.
    RenderTargetIdentifier(int nameId) : Type(Kind::NameId), NameId(nameId) {}
    RenderTargetIdentifier(RenderTargetHandle t) : Type(t ? Kind::Target : Kind::None), Target(t) {}
    RenderTargetIdentifier(TextureHandle t) : Type(t ? Kind::Texture : Kind::None), Texture(t) {}
    static RenderTargetIdentifier CameraTarget() {
        RenderTargetIdentifier id;
        id.Type = Kind::CameraTarget;
        return id;
    }
    friend bool operator==(const RenderTargetIdentifier&, const RenderTargetIdentifier&) = default;
};

}  // namespace Engine::Gfx
