/*
 * Lists each message's fields once, and the stream's mode decides whether that list writes them or
 * reads them back, so the order of the calls is the wire format and both ends must share it. The
 * range checks run in both modes: a sender throws before its message leaves `encode`, and a reader
 * throws before it uses a bad count or size. The helpers for names, lists, properties and contents
 * carry the limits that several messages have in common.
 */
#include "platform/relay/wire/messages.h"

#include "platform/lockstep/stream/range_check.h"

namespace corvex::wire {
namespace {

using lockstep::requireInRange;

void serializeName(BitStream& stream, std::string& name) {
    stream.Serialize(name);
    requireInRange(name.size() <= maxNameLength, "The length of a name");
}

template <class T, class SerializeItem>
void serializeList(BitStream& stream, std::vector<T>& items, std::size_t limit, SerializeItem serializeItem) {
    // Checked before the cast to one byte, which would wrap: 288 regions would be counted as 32
    // and pass the second check.
    requireInRange(items.size() <= limit, "The length of a list");
    auto count = static_cast<std::uint8_t>(items.size());
    stream.Serialize(count);
    requireInRange(count <= limit, "The length of a list");
    // Changes nothing when writing; when reading it makes the blank items to fill, at most `limit`
    // of them.
    items.resize(count);
    for (auto& item : items) serializeItem(stream, item);
}

void serializeProperty(BitStream& stream, Properties::Entry& entry) {
    stream.Serialize(entry.key);
    auto kind = static_cast<std::uint8_t>(entry.value.index());
    stream.Serialize(kind);
    // A reader must first give the variant its alternative, since the visit below reads into
    // whichever one is active. The order of `blanks` has to match the indexes of `PropertyValue`:
    // kind 1 must yield a 64-bit integer.
    if (stream.reading()) {
        const PropertyValue blanks[] = {false, std::int64_t{0}, std::string()};
        entry.value = blanks[checkIndex(kind, std::size(blanks))];
    }
    std::visit([&](auto& value) { stream.Serialize(value); }, entry.value);
}

void serializeProperties(BitStream& stream, Properties& properties) {
    // A copy, so a writer's table stays untouched and a reader's takes its entries through `set`.
    auto entries = properties.entries();
    serializeList(stream, entries, Properties::maxEntries, serializeProperty);
    if (stream.writing()) return;
    for (auto& entry : entries) properties.set(std::move(entry.key), std::move(entry.value));
}

void serializePlayer(BitStream& stream, Player& player) {
    stream.Serialize(player.actor);
    serializeName(stream, player.nickname);
    serializeProperties(stream, player.properties);
}

void serializeRoomOptions(BitStream& stream, RoomOptions& options) {
    stream.Serialize(options.maxPlayers);
    requireInRange(options.maxPlayers >= 1 && options.maxPlayers <= maxRoomPlayers, "The player limit");
    serializeProperties(stream, options.properties);
}

void serializeEventCode(BitStream& stream, std::uint8_t& code) {
    stream.Serialize(code);
    requireInRange(code <= maxEventCode, "The event code");
}

/// The length plus one, or 0 for no content; this keeps a large content on a byte boundary.
void serializeContent(BitStream& stream, Option<Bytes>& content) {
    // Content of 5 bytes gives 6; empty content gives 1 and so stays distinct from none.
    auto mark = static_cast<std::uint32_t>(content.isSome() ? content.get().size() + 1 : 0);
    stream.Serialize(mark);
    requireInRange(mark <= maxEventSize + 1, "The size of the event");
    if (mark == 0) return;
    if (stream.writing())
        stream.writeRaw(content.get());
    else
        content = some(stream.readRaw(mark - 1));
}

} // namespace

void Hello::Serialize(BitStream& stream) {
    for (auto* name : {&appId, &gameVersion, &nickname}) serializeName(stream, *name);
}

void JoinRoom::Serialize(BitStream& stream) {
    serializeName(stream, name);
    // A room must be named, while an empty seat ticket passes.
    requireInRange(!name.empty(), "The length of a name");
    serializeRoomOptions(stream, options);
    serializeProperties(stream, playerProperties);
    serializeName(stream, seatTicket);
}

void SetProperties::Serialize(BitStream& stream) { serializeProperties(stream, properties); }

void RaiseEvent::Serialize(BitStream& stream) {
    serializeEventCode(stream, code);
    stream.Serialize(options.receivers);
    requireInRange(options.receivers <= Receivers::TargetActors, "The kind of receivers");
    serializeList(stream, options.targetActors, maxRoomPlayers,
                  [](BitStream& list, std::int32_t& actor) { list.Serialize(actor); });
    serializeContent(stream, content);
}

void Regions::Serialize(BitStream& stream) {
    serializeList(stream, regions, maxRegions, [](BitStream& list, Region& region) {
        list.Serialize(region.code);
        requireInRange(region.code >= CloudRegionCode::eu && region.code <= CloudRegionCode::hk, "The region code");
        serializeName(list, region.cluster);
        serializeName(list, region.hostAndPort);
    });
}

void RoomJoined::Serialize(BitStream& stream) {
    serializeName(stream, room.name);
    serializeRoomOptions(stream, room.options);
    serializeList(stream, room.players, maxRoomPlayers, serializePlayer);
    requireInRange(!room.players.empty(), "The number of players");
}

// The reason shares the limit of names, so a longer text throws in `encode` instead of being cut.
void RoomRefused::Serialize(BitStream& stream) {
    stream.Serialize(wasCreating);
    serializeName(stream, reason);
}

void PlayerChanged::Serialize(BitStream& stream) { serializePlayer(stream, player); }

void Event::Serialize(BitStream& stream) {
    serializeEventCode(stream, code);
    stream.Serialize(sender);
    serializeContent(stream, content);
}

// Copies the packet unchanged behind the type byte and adds no length, so the packet runs to the
// end of the message. An empty packet gives a message of one byte.
Bytes encodeLockstep(ByteView packet) {
    Bytes message;
    message.reserve(packet.size() + 1);
    message.push_back(static_cast<std::uint8_t>(Type::Lockstep));
    message.insert(message.end(), packet.begin(), packet.end());
    return message;
}

} // namespace corvex::wire
