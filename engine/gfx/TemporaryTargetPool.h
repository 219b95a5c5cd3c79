// Temporary render targets by name id: Get takes a free pooled target whose descriptor matches (or
// creates one) and names it; Release hands it back to the pool. Targets idle for MaxIdleFrames
// submits are destroyed, so a resize does not keep the old sizes alive.
//
// Getting a name that is already held with the same descriptor returns the same target; with
// another descriptor the old one is released first. Releasing a name that is not held does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/RenderTarget.h"

namespace Engine::Gfx {

class TemporaryTargetPool {
public:
    static constexpr uint32_t MaxIdleFrames = 8;

    TemporaryTargetPool() = default;
    TemporaryTargetPool(const TemporaryTargetPool&) = delete;
    TemporaryTargetPool& operator=(const TemporaryTargetPool&) = delete;
    ~TemporaryTargetPool();

    RenderTargetHandle Get(int nameId, const RenderTargetDesc& desc);
    bool Release(int nameId);
    RenderTargetHandle Find(int nameId) const;
    void ReleaseAll();
    // Ends a frame: targets idle for too long are destroyed.
    void EndFrame();

    int PooledCount() const { return static_cast<int>(_entries.size()); }
    int ActiveCount() const;

private:
    struct Entry {
        RenderTargetHandle Target;
        RenderTargetDesc Desc;
        int NameId = -1;  // -1 while free
        uint32_t LastUsed = 0;
    };
    std::vector<Entry> _entries;
    uint32_t _frame = 0;
};

}  // namespace Engine::Gfx
