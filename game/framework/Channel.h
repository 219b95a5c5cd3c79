// A typed event channel: a handle to one shared first-in-first-out queue. Copies share the queue,
// so a consumer may copy the channel into a local and take from the copy.
//
// Producers: `ChannelBus<E>::Channel += E{...};`  Consumers: see ChannelHelper.
#pragma once

#include <memory>
#include <utility>

#include "game/framework/EventQueue.h"

namespace Tessel::Pellow::Framework {

template <typename T>
class Channel {
public:
    explicit Channel(std::shared_ptr<EventQueue<T>> events) : _events(std::move(events)) {}

    static Channel New() { return Channel(std::make_shared<EventQueue<T>>(EventQueue<T>::InitialCapacity)); }

    // The queue is shared, not owned by the handle: pushing through a const handle is allowed.
    EventQueue<T>& Events() const { return *_events; }

    const Channel& operator+=(const T& value) const {
        _events->Enqueue(value);
        return *this;
    }

    friend Channel operator+(const Channel& channel, const T& value) {
        channel._events->Enqueue(value);
        return channel;
    }

    bool operator==(const Channel& other) const { return _events == other._events; }

private:
    std::shared_ptr<EventQueue<T>> _events;
};

}  // namespace Tessel::Pellow::Framework
