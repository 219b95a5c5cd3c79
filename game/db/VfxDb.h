// The particle-effect templates, indexed by VfxType. A look-up outside the table falls back to the first
// effect instead of failing.
#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "game/db/TemplateRef.h"
#include "game/db/VfxType.h"

namespace Tessel::Pellow {

class DbLoader;

class VfxDb {
public:
    // The template at `vfx`, or the one at 0 for an index outside the table (at least two are authored).
    const TemplateRef<Engine::GameObject>& Find(int vfx) const;
    const TemplateRef<Engine::GameObject>& Find(VfxType vfx) const { return Find(static_cast<int>(vfx)); }
    // The number of templates.
    int MaxParticles() const { return static_cast<int>(_systems.size()); }
    const std::vector<TemplateRef<Engine::GameObject>>& Systems() const { return _systems; }

private:
    friend class DbLoader;

    std::vector<TemplateRef<Engine::GameObject>> _systems;
};

}  // namespace Tessel::Pellow
