// Marker for state records handed to systems and popups.
#pragma once

namespace Tessel::Pellow {

class IState {
public:
    virtual ~IState() = default;
};

}  // namespace Tessel::Pellow
