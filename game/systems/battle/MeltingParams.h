// Fire strength and reach of the player's gun, read by the melting. Level spawn sets the base values;
// the fire power boost adds to the bonus and the reach.
#pragma once

namespace Tessel::Pellow::Systems {

struct MeltingParams {
    float BaseMeltingPower = 0.0f;
    float MeltingPowerBonus = 0.0f;
    float BaseFireLength = 0.0f;
};

}  // namespace Tessel::Pellow::Systems
