// Makes every scene component the game's prefabs and scenes may carry known by name: the engine's
// own, the core library's and the game's. Hosts and tests call it once before loading content.
#pragma once

namespace Tessel::Pellow {

void RegisterGameComponents();

}  // namespace Tessel::Pellow
