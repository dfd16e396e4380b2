/*
 * Defines the messages and the user id property that players in a room exchange. Each is a
 * function-local static, built on first use and shared by later calls, so it does not depend on
 * the initialization order of other files.
 */
#include "game/networking/corvex/corvex_catalogue.h"

#include "core/binary/serialized_rw.h"
#include "sim/state/records/input.h"

namespace game {

using SerializedRW::construct;

namespace CorvexLogic {

ISerializedRW<LoadingProgress> LoadingProgress::rw() {
    // construct builds the value when reading, and the member pointer supplies the number when
    // writing.
    return SerializedRW::flt().mapNoFail(construct<LoadingProgress>, &LoadingProgress::progress);
}

ISerializedRW<PlayerAim> PlayerAim::rw() {
    return SerializedRW::byte_().mapNoFail(construct<PlayerAim>, &PlayerAim::packedAim);
}

FP PlayerAim::unpackedAim() const { return detrix::Input::unpackAim(packedAim); }

const CorvexEvent<LoadingProgress>& EVENT_MAP_LOADING() {
    static const CorvexEvent<LoadingProgress> event(0, true, LoadingProgress::rw());
    return event;
}

const CorvexEvent<>& EVENT_STATE_REQUEST() {
    static const CorvexEvent<> event(1, true);
    return event;
}

const CorvexEvent<SerializableFrame>& EVENT_STATE_RESPONSE() {
    static const CorvexEvent<SerializableFrame> event(2, true, SerializableFrame::rw());
    return event;
}

const CorvexEvent<PlayerAim>& EVENT_AIM() {
    // The only event here that is not marked reliable, so an aim may get lost.
    static const CorvexEvent<PlayerAim> event(3, false, PlayerAim::rw());
    return event;
}

const CorvexProperty<QGuid>& PROP_USER_ID() {
    using Half = CorvexProperty<std::int64_t>;
    // The id travels as two 64-bit properties, the most significant half first; construct takes
    // them in that same order.
    static const auto property = CorvexProperty<QGuid>::add(
        Half::a("UserId_p0"), Half::a("UserId_p1"), construct<QGuid>, &QGuid::mostSigBits, &QGuid::leastSigBits);
    return property;
}

Option<QGuid> findBySenderId(const corvex::RelayClient& relay, std::int32_t senderId) {
    // Outside a room, for an unknown sender or for an unreadable id, the result is none.
    const corvex::Player* sender = relay.room() ? relay.room()->findPlayer(senderId) : nullptr;
    return sender ? PROP_USER_ID().of(*sender).rightValue() : None;
}

} // namespace CorvexLogic
} // namespace game
