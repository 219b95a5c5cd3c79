// Makes the screens, the shop rows and the text animations known by name to prefab files.
#pragma once

namespace Tessel::Pellow::UI {

// Safe to call more than once.
void RegisterUIComponents();

}  // namespace Tessel::Pellow::UI
