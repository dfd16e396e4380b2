/*
 * Looks up a room's player by actor number in one linear search.
 */
#include "platform/relay/room.h"

#include <algorithm>
#include <utility>

namespace corvex {

const Player* Room::findPlayer(std::int32_t actor) const {
    const auto player = std::ranges::find(players, actor, &Player::actor);
    return player == players.end() ? nullptr : &*player;
}

// The cast is sound, as this overload is chosen for a non-const room.
Player* Room::findPlayer(std::int32_t actor) { return const_cast<Player*>(std::as_const(*this).findPlayer(actor)); }

} // namespace corvex
