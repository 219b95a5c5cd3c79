// The single process-wide channel of each event type, reached through a static field with no
// lookup at run time. Registers a reset on first use so tests can empty every channel at once.
#pragma once

#include "engine/base/StaticResets.h"
#include "game/framework/Channel.h"

namespace Tessel::Pellow::Framework {

template <typename T>
class ChannelBus {
    // Declared first: a static member's initialiser only sees what is declared before it.
    static ::Tessel::Pellow::Framework::Channel<T> Create() {
        Engine::StaticResets::Register(&Reset);
        return ::Tessel::Pellow::Framework::Channel<T>::New();
    }
    static void Reset() { Channel.Events().Clear(); }

public:
    // Const so the queue can never be replaced; events still go in and out through the shared queue.
    static inline const ::Tessel::Pellow::Framework::Channel<T> Channel = Create();
};

}  // namespace Tessel::Pellow::Framework
