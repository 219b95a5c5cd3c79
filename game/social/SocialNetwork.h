// The start-up call of the social-network service. The game ships without such a service, so this is
// where one would hook in; nothing in the game waits for it or reads its result.
#pragma once

namespace Tessel::Pellow {

class SocialNetwork {
public:
    // Called once at start-up with no completion, visibility or authentication callbacks.
    static void Initialize();
};

}  // namespace Tessel::Pellow
