// Something a scene can ask to release what it holds (a Disposer calls it).
#pragma once

namespace Corvane::Core::Initialization {

class IDisposer {
public:
    virtual ~IDisposer() = default;
    virtual void ReleaseResources() = 0;
};

}  // namespace Corvane::Core::Initialization
