/*
 * Keeps render targets in one vector where an entry is either held under a name id or free with id
 * -1. Getting and releasing only flip that id. The frame counter dates each use and moves on only
 * at the end of a frame, which is also when free entries are destroyed.
 */
#include "engine/gfx/TemporaryTargetPool.h"

#include "engine/gfx/Shader.h"

namespace Engine::Gfx {

TemporaryTargetPool::~TemporaryTargetPool() {
    for (const Entry& e : _entries)
        RenderTarget::Destroy(e.Target);
}

RenderTargetHandle TemporaryTargetPool::Get(int nameId, const RenderTargetDesc& desc) {
    for (Entry& e : _entries) {
        if (e.NameId != nameId) continue;
        if (e.Desc == desc) {
            e.LastUsed = _frame;
            return e.Target;
        }
        // The freed entry cannot match below, since its descriptor differs.
        e.NameId = -1;
        break;
    }
    for (Entry& e : _entries) {
        // The handle lookup skips entries whose target no longer exists.
        if (e.NameId == -1 && e.Desc == desc && RenderTarget::Get(e.Target)) {
            e.NameId = nameId;
            e.LastUsed = _frame;
            RenderTarget::Get(e.Target)->SetName(Shader::IDToName(nameId));
            return e.Target;
        }
    }
    Entry e;
    e.Desc = desc;
    e.Target = RenderTarget::Create(desc, Shader::IDToName(nameId));
    e.NameId = nameId;
    e.LastUsed = _frame;
    _entries.push_back(e);
    return e.Target;
}

bool TemporaryTargetPool::Release(int nameId) {
    for (Entry& e : _entries) {
        if (e.NameId == nameId) {
            e.NameId = -1;
            e.LastUsed = _frame;
            return true;
        }
    }
    return false;
}

RenderTargetHandle TemporaryTargetPool::Find(int nameId) const {
    for (const Entry& e : _entries)
        if (e.NameId == nameId) return e.Target;
    return {};
}

void TemporaryTargetPool::ReleaseAll() {
    for (Entry& e : _entries)
        e.NameId = -1;
}

void TemporaryTargetPool::EndFrame() {
    ++_frame;
    for (size_t i = 0; i < _entries.size();) {
        Entry& e = _entries[i];
        // An entry last used at frame 10 survives at 18 (8 idle) and goes at 19.
        if (e.NameId == -1 && _frame - e.LastUsed > MaxIdleFrames) {
            RenderTarget::Destroy(e.Target);
            // The last entry fills the gap, so i stays put to check it next.
            _entries[i] = _entries.back();
            _entries.pop_back();
        } else {
            ++i;
        }
    }
}

int TemporaryTargetPool::ActiveCount() const {
    int n = 0;
    for (const Entry& e : _entries)
        n += e.NameId != -1 ? 1 : 0;
    return n;
}

}  // namespace Engine::Gfx
