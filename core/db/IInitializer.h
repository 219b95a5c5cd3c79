// Something a scene can initialise on request (an Initer calls it).
#pragma once

namespace Corvane::Core::Initialization {

class IInitializer {
public:
    virtual ~IInitializer() = default;
    virtual void Init() = 0;
};

}  // namespace Corvane::Core::Initialization
