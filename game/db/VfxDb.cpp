#include "game/db/VfxDb.h"

#include <cassert>

namespace Tessel::Pellow {

const TemplateRef<Engine::GameObject>& VfxDb::Find(int vfx) const {
    // The loader refuses a table without templates, so entry 0 always exists.
    assert(!_systems.empty());
    if (vfx < 0 || vfx >= MaxParticles()) vfx = 0;
    return _systems[static_cast<std::size_t>(vfx)];
}

}  // namespace Tessel::Pellow
