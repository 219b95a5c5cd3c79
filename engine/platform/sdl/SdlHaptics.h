// Desktop haptics: rumble on the first connected game controller that has rumble motors.
//
// Opens SDL's game-controller subsystem itself (SDL counts the users, so the host's own SDL_Init is
// untouched) and looks for a controller again whenever none is open, so one plugged in later works
// once the host has pumped SDL events. No controller, or one without motors: unsupported, harmless.
#pragma once

#include "engine/haptics/Haptics.h"

struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's own name, declared without its
                             // header

namespace Engine {

class SdlHaptics final : public Haptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool IsSupported() const override;

protected:
    void PlayVibration(int milliseconds, int amplitude) override;
    void OnEnabledChanged(bool enabled) override;

private:
    _SDL_GameController* FindController() const;

    bool _subsystemReady = false;
    mutable _SDL_GameController* _controller = nullptr;
};

}  // namespace Engine
