// The player tapped the HUD's store button.
// Pushed by: InGameUI's store button, between frames.
// Taken by: LifeCycleSystem's UI actions, as a flag.
// Cleared by: LifeCycleSystem, after acting on it.
#pragma once

namespace Tessel::Pellow::Events {

struct UIStoreClickEvent {};

}  // namespace Tessel::Pellow::Events
