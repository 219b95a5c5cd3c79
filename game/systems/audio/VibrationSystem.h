// Plays at most one requested vibration per frame, and only while a level is played or has just
// ended (its teleport runs); requests at other times are left for the frame clear to drop. Which vibration
// style the device gets is decided once, at Init, from the haptics support query.
#pragma once

#include <memory>

#include "game/GlobalState.h"
#include "game/systems/IGameSystem.h"
#include "game/systems/audio/IBreakerVibration.h"

namespace Tessel::Pellow::Systems {

class VibrationSystem final : public IGameSystem<GlobalState> {
public:
    void Init(GlobalState& state) override;
    void Refresh(GlobalState& state) override;
    void Dispose(GlobalState& state) override;

    // The style chosen by the last Init of any instance; null before the first one.
    static IBreakerVibration* Vibration() { return _vibration.get(); }

private:
    static void CheckVibration();
    static void ResetVibration();

    // One slot for every instance: the device's capability does not change between them.
    static inline std::unique_ptr<IBreakerVibration> _vibration;
};

}  // namespace Tessel::Pellow::Systems
