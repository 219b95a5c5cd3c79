// Fire strength and reach of the player's gun. Kept with the battle state; nothing gives it values yet.
#pragma once

namespace Tessel::Pellow::Systems {

struct MeltingParams {
    float BaseMeltingPower = 0.0f;
    float MeltingPowerBonus = 0.0f;
    float BaseFireLength = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
