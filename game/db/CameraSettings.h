// The camera configuration kept inside the configuration root: the field and camp framings, the
// pipeline whose shadow distance follows them, and how far into the field the blend between them runs.
#pragma once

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
};

}  // namespace Tessel::Pellow
