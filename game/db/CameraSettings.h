// The camera configuration kept inside the configuration root: the field and camp framings, the
// pipeline whose shadow distance follows them, and how far into the field the blend between them runs.
#pragma once

#include "engine/scene/FieldLimit.h"
#include "game/db/AssetRef.h"
#include "game/db/CameraSetup.h"
#include "game/db/ViewTypes.h"

namespace Tessel::Pellow {

struct CameraSettings {
    const CameraSetup* BattleSetup = nullptr;                             // on the snow field
    const CameraSetup* CampSetup = nullptr;                               // in the camp
    AssetRef<Tessel::Rendering::RavarUvorazavEdedu> RenderPipeline;       // the full look, for desktops
    AssetRef<Tessel::Rendering::RavarUvorazavEdedu> LightRenderPipeline;  // phones, the web, small screens
    float BlendDistance = 0.0f;  // metres from the field's start over which camp blends into field

    // The one plain value; the setups and pipelines are assets the loader reads.
    template <class V>
    void Reflect(V& v) {
        v.Field("BlendDistance", BlendDistance, Engine::Above(0));
    }
};

}  // namespace Tessel::Pellow
