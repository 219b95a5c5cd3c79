// The contract of every system of the frame loop: set up once, step once per frame, shut down once.
// A system keeps no reference to the state between calls; it gets the state on every call.
#pragma once

namespace Tessel::Pellow::Systems {

template <class T>
class IGameSystem {
public:
    virtual ~IGameSystem() = default;

    virtual void Init(T& state) = 0;
    virtual void Refresh(T& state) = 0;
    virtual void Dispose(T& state) = 0;
};

}  // namespace Tessel::Pellow::Systems
