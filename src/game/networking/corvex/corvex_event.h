#pragma once

#include "core/binary/serializer.h"
#include "game/base.h"
#include "platform/relay/client/relay_client.h"

namespace game {

/// An event of the game's own in a relay room.
class BaseCorvexEvent {
public:
    const std::uint8_t eventId;
    const bool reliable;

protected:
    /// Throws for an id of 100 or more.
    BaseCorvexEvent(std::uint8_t eventId, bool reliable);

    void warnUnreadable() const;
};

/// Its content is the bytes of an `A`, with no header.
template <class A = Unit>
class CorvexEvent final : public BaseCorvexEvent {
public:
    CorvexEvent(std::uint8_t eventId, bool reliable, ISerializedRW<A> rw)
        : BaseCorvexEvent(eventId, reliable), rw_(std::move(rw)) {}

    /// Whether it was accepted for sending.
    bool raise(corvex::RelayClient& relay, const A& value, corvex::SendOptions options = {}) const {
        return relay.raiseEvent(eventId, some(rw_.toBytes(value)), reliable, std::move(options));
    }

    /// None for another event, and, with a warning, for content that cannot be read.
    Option<A> match(std::uint8_t code, const Option<Bytes>& content) const {
        if (code != eventId) return None;
        if (content) {
            const ReadResult<A> read = rw_.deserialize(content.get(), 0);
            if (read.isRight()) return some(read.unsafeGetRight().value);
        }
        warnUnreadable();
        return None;
    }

private:
    ISerializedRW<A> rw_;
};

/// An event without content.
template <>
class CorvexEvent<Unit> final : public BaseCorvexEvent {
public:
    CorvexEvent(std::uint8_t eventId, bool reliable) : BaseCorvexEvent(eventId, reliable) {}

    bool raise(corvex::RelayClient& relay, corvex::SendOptions options = {}) const {
        return relay.raiseEvent(eventId, None, reliable, std::move(options));
    }
    bool match(std::uint8_t code) const { return code == eventId; }
};

} // namespace game
