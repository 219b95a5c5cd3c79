// One player description: movement parameters and the figure's template. Only entry 0 is played.
#pragma once

#include "core/db/IIndexedEntry.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/battle/PlayerParams.h"

namespace Tessel::Pellow {

class PlayerData : public Corvane::Core::IIndexedEntry {
public:
    Systems::PlayerParams Params;
    TemplateRef<Tessel::Pellow::View::PlayerViewBase> View;

    int Id() const { return _id; }
    void InitIndex(int id) override { _id = id; }

private:
    int _id = 0;
};

}  // namespace Tessel::Pellow
