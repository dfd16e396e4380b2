#pragma once

#include "core/data/typed_key.h"
#include "game/networking/corvex/corvex_event.h"
#include "game/networking/corvex/corvex_property.h"
#include "game/networking/serializable_frame.h"
#include "sim/values/qguid.h"

namespace game {

/// What the players of a room tell each other, besides their inputs.
namespace CorvexLogic {

struct LoadingProgress {
    /// From 0 to 1.
    float progress = 0;

    static ISerializedRW<LoadingProgress> rw();

    QEL_RECORD(LoadingProgress, progress)
};

struct PlayerAim {
    std::uint8_t packedAim = 0;

    static ISerializedRW<PlayerAim> rw();
    FP unpackedAim() const;

    QEL_RECORD(PlayerAim, packedAim)
};

const CorvexEvent<LoadingProgress>& EVENT_MAP_LOADING();
/// Asks the master client for its verified frame.
const CorvexEvent<>& EVENT_STATE_REQUEST();
const CorvexEvent<SerializableFrame>& EVENT_STATE_RESPONSE();
const CorvexEvent<PlayerAim>& EVENT_AIM();

/// True once the player's simulation has a verified frame.
inline const TypedKey<bool> PROP_HAS_FRAME{"HasFrame"};
const CorvexProperty<QGuid>& PROP_USER_ID();

template <class A>
Either<std::string, A> getProperty(const corvex::Properties& table, const TypedKey<A>& key) {
    return CorvexProperty<A>::a(key.key).get(table);
}

/// Outside a room every property is missing.
template <class A>
Either<std::string, A> getRoomProperty(const corvex::RelayClient& relay, const TypedKey<A>& key) {
    return getProperty(relay.room() ? relay.room()->options.properties : corvex::Properties(), key);
}

template <class A>
corvex::Properties setProperty(corvex::Properties table, const TypedKey<A>& key, const std::type_identity_t<A>& value) {
    CorvexProperty<A>::a(key.key).addToHashTable(table, value);
    return table;
}

/// The user id that the player of that actor number has published.
Option<QGuid> findBySenderId(const corvex::RelayClient& relay, std::int32_t senderId);

} // namespace CorvexLogic
} // namespace game
