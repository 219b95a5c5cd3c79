#include "game/social/SocialNetwork.h"

namespace Tessel::Pellow {

// No service is linked in; start-up carries on at once, as it would without waiting for one.
void SocialNetwork::Initialize() {}

}  // namespace Tessel::Pellow
