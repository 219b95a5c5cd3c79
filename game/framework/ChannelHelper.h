// What consumers do with a channel: empty it, test it, take one event.
//
// The five ways to consume: all (Pull until empty), one (a single Pull per frame, the rest wait for
// later frames), one and drop (Pull, then Flush), flag (act once when CanDrain, then Flush) and test
// (act once when CanDrain, leave the events for whoever empties the channel).
#pragma once

#include "core/Option.h"
#include "game/framework/Channel.h"

namespace Tessel::Pellow::Framework {

struct ChannelHelper {
    template <typename T>
    static void Flush(const Channel<T>& channel) {
        channel.Events().Clear();
    }

    template <typename T>
    static bool CanDrain(const Channel<T>& channel) {
        return !channel.Events().IsEmpty();
    }

    // Taking from an empty channel is ordinary: it yields an absent option and changes nothing.
    template <typename T>
    static Corvane::Core::Option<T> Pull(const Channel<T>& channel) {
        T value{};
        if (!channel.Events().TryDequeue(value)) return Corvane::Core::Option<T>::None;
        return Corvane::Core::Option<T>(std::move(value));
    }
};

}  // namespace Tessel::Pellow::Framework
