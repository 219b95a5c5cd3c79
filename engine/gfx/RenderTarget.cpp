/*
 * Keeps render targets in one static pool reached by handle, with creation raising sizes and
 * destruction informing devices first.
 */
#include "engine/gfx/RenderTarget.h"

#include "engine/gfx/Device.h"
#include "engine/gfx/HandlePool.h"

namespace Engine::Gfx {
namespace {

HandlePool<RenderTarget, RenderTargetHandle>& Targets() {
    static HandlePool<RenderTarget, RenderTargetHandle> pool;
    return pool;
}

}  // namespace

RenderTargetHandle RenderTarget::Create(const RenderTargetDesc& desc, std::string name) {
    // Clamped on a copy: a request for 0 x -5 is stored as 1 x 1.
    RenderTargetDesc d = desc;
    if (d.Width < 1) d.Width = 1;
    if (d.Height < 1) d.Height = 1;
    if (d.Samples < 1) d.Samples = 1;
    return Targets().Add(d, std::move(name));
}

RenderTarget* RenderTarget::Get(RenderTargetHandle handle) {
    return Targets().Get(handle);
}
int RenderTarget::LiveCount() {
    return Targets().Count();
}

void RenderTarget::Destroy(RenderTargetHandle handle) {
    // A handle that no longer resolves stops here, so devices are not notified twice.
    if (!Targets().Get(handle)) return;
    Device::NotifyDestroyed(handle);
    Targets().Remove(handle);
}

}  // namespace Engine::Gfx
