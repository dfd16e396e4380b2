/*
 * Writes a frame as a snapshot, loads one back and derives checksums. A snapshot is three blocks
 * in a fixed order: runtime players, globals, entities. Loading builds a separate state and checks
 * it before the first write to the frame, so a snapshot that is refused leaves the frame as it
 * was. The scene, the slot bounds and the map are brought up to date after the copy.
 */
#include <cstring>

#include "platform/lockstep/physics/map.h"
#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/stream/blocks.h"
#include "platform/lockstep/stream/crc64.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/fields/field_stream.h"
#include "sim/state/frame.h"
#include "sim/state/frame_context.h"
#include "sim/state/player_data_map.h"

namespace detrix {
namespace {

/// The room that each block's writer starts with, in bytes.
constexpr std::size_t runtimePlayersRoom = 10'240;
constexpr std::size_t globalsRoom = 27'824;
constexpr std::size_t entitiesRoom = 218'424;

template <class Block>
Bytes writeBlock(const Block& block, std::size_t room) {
    BitStream stream = BitStream::writerWithRoom(room);
    writeRecord(stream, block);
    return stream.toBytes();
}

/// `block` must be all zero.
template <class Block>
void readBlock(ByteView bytes, Block& block) {
    BitStream stream = BitStream::reader(bytes);
    fieldStream::transfer(stream, block);
}

// Both ends are allowed: the count of one-way contacts may be 100, the size of its array, but not
// 101. A slot index is therefore checked against the capacity less one.
void requireInRange(int32_t value, int32_t max, const char* what) {
    if (value < 0 || value > max)
        fail<FormatException>("The snapshot's {0} is {1}, outside 0 to {2}.", what, value, max);
}

// Reads the fields in the order in which `SerializeRuntimePlayers` writes them. The slot is
// checked before it indexes `bySlot`, and a second entry for the same slot replaces the first.
std::shared_ptr<const PlayerDataMap> readPlayers(ByteView bytes) {
    BitStream stream = BitStream::reader(bytes);
    auto players = std::make_shared<PlayerDataMap>();
    const int32_t count = stream.read<int32_t>();
    requireInRange(count, maxPlayers, "player count");
    for (int32_t entry = 0; entry < count; ++entry) {
        const int32_t player = stream.read<int32_t>();
        requireInRange(player, maxPlayers - 1, "player slot");
        RuntimePlayerData data;
        data.ActorId = stream.read<int32_t>();
        data.Data = stream.readBytes();
        data.Player.Serialize(stream);
        players->bySlot[player] = some(std::move(data));
    }
    return players;
}

/// A header's kind decides what its slot is cast to.
void checkSlotIdentities(const EntitySlots& entities) {
    const auto check = [](const auto& slots) {
        // Slots are checked whether in use or not: slot 3 must hold a reference with index 3 and
        // the kind of its list.
        for (int32_t index = 0; index < slots.size(); ++index) {
            const EntityRef ref = slots[index].ref;
            if (ref.index == index && ref.type == slots[index].kind) continue;
            fail<FormatException>("The snapshot has {0} in slot {1} of kind {2}.", ref, index, slots[index].kind);
        }
    };
    entities.visitFields([&](const auto&... slots) { (check(slots), ...); });
}

void checkListCounts(const Globals& globals) {
    requireInRange(globals.oneWayContactsCount, globals.oneWayContacts.size(), "count of one-way contacts");
    requireInRange(globals.DOTContactsCount, globals.DOTContacts.size(), "count of damage contacts");
    requireInRange(globals.entityConnectionsCount, globals.entityConnections.size(), "count of connections");
}

/// Other views of the mode's state can put any byte where the tutorial has its flags.
void checkTutorialFlags(const TutorialState& tutorial) {
    requireInRange(flagByte(tutorial.endReached), 1, "end flag");
    requireInRange(flagByte(tutorial.shouldSkipNonTouchSteps), 1, "skip flag");
}

} // namespace

Bytes Frame::Serialize() const {
    const Bytes blocks[] = {SerializeRuntimePlayers(), SerializeGlobals(), SerializeEntities()};
    Bytes bytes;
    bytes.reserve(std::size(blocks) * sizeof(uint32_t) + blocks[0].size() + blocks[1].size() + blocks[2].size());
    for (const Bytes& block : blocks) appendBlock(bytes, block);
    return bytes;
}

Bytes Frame::SerializeRuntimePlayers() const {
    BitStream stream = BitStream::writerWithRoom(runtimePlayersRoom);
    int32_t count = 0;
    for (const Option<RuntimePlayerData>& data : players_->bySlot) count += data ? 1 : 0;
    stream.write(count);
    for (int32_t player = 0; player < maxPlayers; ++player) {
        const RuntimePlayerData* data = players_->find(player);
        if (!data) continue;
        stream.write(player);
        stream.write(data->ActorId);
        // No join data travels as a missing array.
        stream.writeBytesOrMissing(data->Data);
        // A copy, because the same `Serialize` also reads into its object and so cannot run on the
        // const original.
        RuntimePlayer(data->Player).Serialize(stream);
    }
    return stream.toBytes();
}

Bytes Frame::SerializeGlobals() const { return writeBlock(Global(), globalsRoom); }

Bytes Frame::SerializeEntities() const { return writeBlock(Entities(), entitiesRoom); }

void Frame::Deserialize(ByteView bytes) {
    // Each `takeBlock` moves `bytes` on to the next block, so these reads must keep the order of
    // `Serialize`.
    std::shared_ptr<const PlayerDataMap> players = readPlayers(takeBlock(bytes));
    const auto state = std::make_unique<FrameState>();
    const Globals& globals = state->globals;
    readBlock(takeBlock(bytes), state->globals);
    readBlock(takeBlock(bytes), state->entities);

    checkSlotIdentities(state->entities);
    checkListCounts(globals);
    // An unknown map has to be refused here, ahead of the copy. The map already in use passes
    // without a lookup.
    if (globals.map != Global().map && !globals.map.asset()) fail<FormatException>("The snapshot's map is unknown.");
    // The modes share this storage, so in another mode the same bytes hold other values and must
    // not be judged as flags.
    if (context_->serverGameData && serverGameData().gameMode() == GameMode::Tutorial) {
        checkTutorialFlags(globals.gameModeState.tutorial());
    }

    // Copies into the existing allocation, so pointers into the state stay valid. The calls below
    // refresh what was derived from the old slots, so they must come after it.
    std::memcpy(state_.get(), state.get(), sizeof(FrameState));
    scene_->slotsChanged();
    findSlotBounds();
    players_ = std::move(players);
    destroyQueue_.clear();
    setMap(globals.map);
}

uint64_t Frame::CalculateChecksum() const {
    // The portable sum covers the snapshot's bytes, players included. The other covers the raw
    // memory of globals and entities, without the players, and so depends on type layout and byte
    // order. Sums are comparable only between peers that use the same setting.
    if (sessionConfig().crossPlatformChecksum) return crc64(Serialize());
    return crc64(&Global(), sizeof(Globals)) * 31 + entityChecksums() + 16337;
}

uint64_t Frame::entityChecksums() const { return crc64(&Entities(), sizeof(EntitySlots)); }

} // namespace detrix
