/*
 * Keeps track of who is playing: `UpdatePlayerData` turns join messages into player data, and the
 * lookups lead from player slots to actor ids, user ids and inputs. `GetPlayerData` yields only
 * validated data, while the actor lookups and `GetUnvalidatedPlayerData` do not wait for
 * validation.
 */
#include "platform/lockstep/session/log.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "sim/state/player_data_map.h"
#include "sim/state/signals/signals.h"

namespace detrix {
namespace {

/// The bytes come from a peer. Every peer skips the same bad ones.
Option<RuntimePlayerData> decodeJoinData(int32_t player, ByteView bytes) {
    try {
        if (bytes.size() < sizeof(int32_t)) fail<FormatException>("The sender's actor number is missing.");
        // The actor number is the last four bytes: a message of 20 bytes holds 16 of player data
        // and then the number. The size check above keeps this subtraction from wrapping.
        const size_t playerSize = bytes.size() - sizeof(int32_t);
        return some(RuntimePlayerData{.ActorId = BitStream::reader(bytes.subspan(playerSize)).read<int32_t>(),
                                      .Data = Bytes(bytes.begin(), bytes.end()),
                                      .Player = RuntimePlayer::FromByteArray(bytes.first(playerSize))});
    } catch (const FormatException& error) {
        gameLog().error(format("Skipping the unreadable join data of player {0}: {1}", player, error.message()));
        return None;
    }
}

} // namespace

void Frame::UpdatePlayerData() {
    BitSet8 arrived;
    for (int32_t player = 0; player < PlayerCount(); ++player) {
        const ByteView bytes = rawMessage(player);
        // The same raw message can carry a command, which the input flag tells apart from join
        // data.
        if (bytes.empty() || hasFlag(inputFlags(player), InputFlags::Command)) continue;
        Option<RuntimePlayerData> data = decodeJoinData(player, bytes);
        if (!data) continue;

        // The map is copied, changed and swapped in, so whoever shares the old one keeps seeing it
        // unchanged.
        auto updated = std::make_shared<PlayerDataMap>(*players_);
        updated->bySlot[player] = std::move(data);
        players_ = std::move(updated);
        arrived.Set(player);
    }
    // The signals wait until all slots are updated, so a receiver sees every join of this step,
    // whichever slot it is told of.
    for (int32_t player = 0; player < PlayerCount(); ++player) {
        if (arrived.IsSet(player)) Signals().OnPlayerDataSet(player);
    }
}

int32_t Frame::PlayerCount() const { return sessionConfig().PlayerCount; }

int32_t Frame::connectedPlayers() const {
    int32_t connected = 0;
    for (int32_t player = 0; player < PlayerCount(); ++player) connected += playerConnected(player) ? 1 : 0;
    return connected;
}

const RuntimePlayer* Frame::GetUnvalidatedPlayerData(int32_t player) const {
    const RuntimePlayerData* data = players_->find(player);
    return data ? &data->Player : nullptr;
}

const RuntimePlayer* Frame::GetPlayerData(int32_t player) const {
    const RuntimePlayer* data = GetUnvalidatedPlayerData(player);
    return data && playerDataValidated(player) ? data : nullptr;
}

Option<int32_t> Frame::PlayerToActorId(int32_t player) const {
    const RuntimePlayerData* data = players_->find(player);
    return data ? some(data->ActorId) : None;
}

Option<int32_t> Frame::ActorIdToFirstPlayer(int32_t actorId) const {
    const std::vector<int32_t> players = ActorIdToAllPlayers(actorId);
    return players.empty() ? None : some(players.front());
}

// One actor may hold several players. They are listed by rising slot, which makes the front one in
// `ActorIdToFirstPlayer` the lowest.
std::vector<int32_t> Frame::ActorIdToAllPlayers(int32_t actorId) const {
    std::vector<int32_t> players;
    for (int32_t player = 0; player < maxPlayers; ++player) {
        if (PlayerToActorId(player).exists(actorId)) players.push_back(player);
    }
    return players;
}

// Goes by validated data, so a user whose data has arrived but is not yet validated is not found.
Option<int32_t> Frame::findPlayerRefByUserId(QGuid userId) const {
    for (int32_t player = 0; player < PlayerCount(); ++player) {
        const RuntimePlayer* data = GetPlayerData(player);
        if (data && data->userId == userId) return some(player);
    }
    return None;
}

const Input& Frame::GetPlayerInput(int32_t player) const {
    if (player < 0 || player >= Input::MAX_COUNT) failUnknownValue("player", player);
    return Global().input[player];
}

// A bot carries its own input, and an assigned player's comes from the globals. Any other
// character reads the entry for its entity slot in `playerlessInputs_`, which `PreSimulatePrepare`
// resets.
const Input& Frame::input(const Character& character) const {
    if (character.isBot()) return character.type.union_.botInput();
    const Option<int32_t> player = character.type.isAssignedPlayer();
    return player ? GetPlayerInput(player.get()) : playerlessInputs_[character.EntityIndex()];
}

std::string Frame::debugPlayerCounts() const {
    return format("[conn: {0}, max: {1}]", connectedPlayers(), PlayerCount());
}

} // namespace detrix
