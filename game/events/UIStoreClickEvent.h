// The player tapped the HUD's store button.
#pragma once

namespace Tessel::Pellow::Events {

struct UIStoreClickEvent {};

}  // namespace Tessel::Pellow::Events
