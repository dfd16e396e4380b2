/*
 * Runs the client's side of the relay protocol as a state machine. `connectToRegion` goes to the
 * name server, asks for the regions, opens the chosen one's relay or stays on the same line, says
 * hello and so reaches the lobby, from where rooms are joined. `dispatchIncomingCommands` takes
 * one arrival at a time, and the handlers check `state_` first where a late message could do harm.
 * An unrequested end goes through `lose`, which resets everything by way of `disconnect` before it
 * tells the listeners. Listeners and handlers run inside these calls and may call back into the
 * client, so state is settled before they are told.
 */
#include "platform/relay/client/relay_client.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "core/log_hook.h"
#include "core/text/format.h"
#include "platform/relay/wire/messages.h"

namespace corvex {
namespace {

using wire::Type;

/// With no session to take them, older packets are dropped; the arbiter repeats whatever matters.
constexpr std::size_t maxArbiterPackets = 256;

// A callback that throws is logged here, so that the remaining listeners and handlers still get
// their turn.
void runGuarded(const std::function<void()>& callback) {
    try {
        callback();
    } catch (const std::exception&) {
        logLine(LogSeverity::Error, format("A relay callback threw {0}", exceptionText(std::current_exception())));
    }
}

/// At most `maxNameLength` bytes, without splitting a character.
std::string shortened(std::string name) {
    if (name.size() <= maxNameLength) return name;
    // Steps back while the first byte cut off is a UTF-8 continuation byte. If a three-byte
    // character starts at the last allowed byte, the cut moves back by one and the whole character
    // goes.
    auto length = maxNameLength;
    while (length > 0 && (name[length] & 0xC0) == 0x80) --length;
    return name.substr(0, length);
}

} // namespace

RelayClient::RelayClient(ClientSettings settings) : settings_(std::move(settings)) {}

// Runs before any member is destroyed, so a listener can still call `removeListener` from here.
RelayClient::~RelayClient() { notify(&RelayListener::onClientDestroyed); }

void RelayClient::service() {
    // Arrivals come first, so that what the callbacks send in answer leaves with the flush below,
    // in the same call.
    while (dispatchIncomingCommands()) {
    }
    sendOutgoingCommands();
    std::erase_if(leaving_, [](const std::unique_ptr<Connection>& leaving) { return !leaving->sayGoodbye(); });
}

void RelayClient::sendOutgoingCommands() {
    if (connection_) connection_->flush();
    countTraffic();
}

bool RelayClient::dispatchIncomingCommands() {
    if (pendingFailure_.isSome()) {
        // `lose` takes the cause by value, as its `disconnect` clears `pendingFailure_`.
        lose(pendingFailure_.get());
        // A listener that tries again would otherwise keep this frame from ever ending.
        return false;
    }
    wire::HostEvent event;
    if (!connection_ || !connection_->nextEvent(event)) return false;

    // Errors in decoding end up here; what a listener or handler throws was already caught in
    // `runGuarded` and does not cost the connection.
    try {
        switch (event.kind) {
            case wire::HostEvent::Kind::Connected: onConnected(); break;
            case wire::HostEvent::Kind::Message: onMessage(event.message); break;
            case wire::HostEvent::Kind::Disconnected: lose(event.cause); break;
        }
    } catch (const Exception& error) {
        logLine(LogSeverity::Warn, format("Left the relay over an invalid message: {0}", error.message()));
        lose(DisconnectCause::InvalidMessage);
    }
    return true;
}

bool RelayClient::open(const Endpoint& endpoint, ClientState state) {
    // The old connection takes its traffic counts with it, so they are collected before it goes.
    countTraffic();
    connection_.reset();
    try {
        connection_ = std::make_unique<Connection>(endpoint, settings_.timeoutMs, simulation_);
    } catch (const Exception& error) {
        logLine(LogSeverity::Warn, error.message());
        return false;
    }
    state_ = state;
    return true;
}

bool RelayClient::connectToNameServer() {
    disconnect();
    regions_ = None;
    nameServer_ = settings_.nameServer;
    return open(nameServer_, ClientState::ConnectingToNameServer);
}

bool RelayClient::requestRegions() {
    if (state_ != ClientState::ConnectedToNameServer) return false;
    sendReliably(wire::encode(wire::GetRegions{}));
    return true;
}

void RelayClient::connectToRegion(CloudRegionCode region, std::string gameVersion, std::string nickname) {
    lastLoss_ = None;
    // `connectToNameServer` clears the destination and any pending failure through `disconnect`,
    // so both are set only after it. The failure waits for the next dispatch, so that no callback
    // comes from within this call.
    if (!connectToNameServer()) pendingFailure_ = some(DisconnectCause::UnknownHost);
    destination_ = some(Destination{region, std::move(gameVersion)});
    localPlayer_.nickname = shortened(std::move(nickname));
}

void RelayClient::disconnect() {
    countTraffic();
    if (connection_) {
        connection_->close();
        // The move leaves `connection_` null, so from here on nothing is sent or counted on the
        // old line; `service` sees its goodbye through.
        leaving_.push_back(std::move(connection_));
    }
    destination_ = None;
    pendingFailure_ = None;
    forgetRoom();
    state_ = ClientState::Disconnected;
}

void RelayClient::lose(DisconnectCause cause) {
    // Read before `disconnect` resets the state: a loss in the lobby or a room is reported as a
    // lost connection, one on the way there as a failure to connect.
    const bool wasConnected = isConnected();
    disconnect();
    // Set after `disconnect` and before the listeners are told: they can read it, and one that
    // calls `connectToRegion` again clears it for good.
    lastLoss_ = some(cause);
    logLine(LogSeverity::Warn, format("The relay connection {0}: {1}", wasConnected ? "was lost" : "failed", cause));
    notify([&](RelayListener& listener) {
        if (cause == DisconnectCause::MaxCcuReached)
            listener.onMaxCcuReached();
        else if (wasConnected)
            listener.onConnectionLost(cause);
        else
            listener.onFailedToConnect(cause);
    });
}

void RelayClient::onConnected() {
    // This state means that the second connection, to the region's own relay, is up; otherwise it
    // is the name server that answered. Without a destination the client stays there until regions
    // are requested.
    if (state_ == ClientState::ConnectingToRegion) return sayHello();
    state_ = ClientState::ConnectedToNameServer;
    if (destination_.isSome()) requestRegions();
}

void RelayClient::sayHello() {
    // Already so on a region's own relay, but not when the name server serves the region itself;
    // `LobbyJoined` is ignored in any other state.
    state_ = ClientState::ConnectingToRegion;
    sendReliably(wire::encode(wire::Hello{settings_.appId, destination_.get().gameVersion, localPlayer_.nickname}));
}

void RelayClient::onMessage(ByteView message) {
    auto stream = wire::BitStream::reader(message);
    switch (const auto type = stream.read<Type>()) {
        case Type::Regions: return onRegions(wire::decode<wire::Regions>(stream).regions);
        case Type::LobbyJoined:
            if (state_ != ClientState::ConnectingToRegion) return;
            state_ = ClientState::InLobby;
            return notify(&RelayListener::onJoinedLobby);
        case Type::RoomJoined: return onRoomJoined(wire::decode<wire::RoomJoined>(stream).room);
        case Type::RoomRefused: {
            const auto refusal = wire::decode<wire::RoomRefused>(stream);
            return onRoomRefused(refusal.wasCreating, refusal.reason);
        }
        case Type::PlayerChanged: return onPlayerChanged(wire::decode<wire::PlayerChanged>(stream).player);
        case Type::PlayerLeft: {
            const auto actor = wire::decode<wire::PlayerLeft>(stream).actor;
            // The local player stays in its own list for as long as it is in the room.
            if (actor != localPlayer_.actor)
                std::erase_if(room_.players, [&](const Player& player) { return player.actor == actor; });
            return;
        }
        case Type::Event: {
            const auto event = wire::decode<wire::Event>(stream);
            return onEvent(event.code, event.content, event.sender);
        }
        case Type::Lockstep:
            // The packet is what follows the first byte, kept undecoded for `receiveFromArbiter`.
            // When a 257th arrives, the oldest is dropped.
            if (inRoom()) arbiterPackets_.emplace_back(message.begin() + 1, message.end());
            if (arbiterPackets_.size() > maxArbiterPackets) arbiterPackets_.pop_front();
            return;
        default: fail<FormatException>("Unknown message type {0}.", static_cast<int>(type));
    }
}

void RelayClient::onRegions(std::vector<Region> regions) {
    if (state_ != ClientState::ConnectedToNameServer) return;
    // A region listed without an address is the name server itself, under the address that this client reached.
    for (auto& region : regions) {
        if (region.hostAndPort.empty()) region.hostAndPort = nameServer_.ToString();
    }
    regions_ = some(regions);
    if (destination_.isNone()) return;

    const auto region = std::ranges::find(regions, destination_.get().region, &Region::code);
    // A region that is not listed and one whose address cannot be parsed both give None, and so
    // the same cause.
    const auto endpoint = region == regions.end() ? None : Endpoint::parse(region->hostAndPort);
    if (endpoint.isNone()) return lose(DisconnectCause::InvalidRegion);
    // The region is on the relay already reached, so the hello goes over the open connection.
    if (endpoint.get() == nameServer_) return sayHello();
    if (!open(endpoint.get(), ClientState::ConnectingToRegion)) lose(DisconnectCause::UnknownHost);
}

bool RelayClient::joinOrCreateRoom(std::string name, RoomOptions options, std::string seatTicket) {
    if (state_ != ClientState::InLobby || name.empty() || name.size() > maxNameLength || options.maxPlayers < 1 ||
        options.maxPlayers > maxRoomPlayers || seatTicket.size() > maxNameLength)
        return false;
    // The properties travel with the request, so those set in the lobby need no message of their
    // own.
    sendReliably(wire::encode(
        wire::JoinRoom{std::move(name), std::move(options), localPlayer_.properties, std::move(seatTicket)}));
    state_ = ClientState::JoiningRoom;
    return true;
}

void RelayClient::onRoomJoined(Room room) {
    if (state_ != ClientState::JoiningRoom) return;
    room_ = std::move(room);
    // The last player in the list is taken to be this client. It gets its actor number from there,
    // then its entry is replaced by the local one, which may hold properties changed since the
    // request.
    localPlayer_.actor = room_.players.back().actor;
    room_.players.back() = localPlayer_;
    state_ = ClientState::InRoom;
    // Raised before the listeners hear of it, so that a `RoomCommunicator` made in `onJoinedRoom`
    // notes the number of this stay.
    ++roomsJoined_;
    notify(&RelayListener::onJoinedRoom);
}

void RelayClient::onRoomRefused(bool wasCreating, const std::string& reason) {
    if (state_ != ClientState::JoiningRoom) return;
    // Back in the lobby before the listeners are told, so that one of them can try another room at
    // once.
    state_ = ClientState::InLobby;
    notify([&](RelayListener& listener) {
        if (wasCreating)
            listener.onCreateRoomFailed(reason);
        else
            listener.onJoinRoomFailed(reason);
    });
}

bool RelayClient::leaveRoom() {
    if (!inRoom()) return false;
    sendReliably(wire::encode(wire::LeaveRoom{}));
    // No answer is awaited. Events, player changes and arbiter packets of the old room that still
    // arrive are dropped, as they count only while `inRoom`.
    forgetRoom();
    state_ = ClientState::InLobby;
    return true;
}

void RelayClient::forgetRoom() {
    // Nickname and properties stay for the next room; waiting packets go, so that the next match
    // does not read those of the last.
    room_ = {};
    localPlayer_.actor = 0;
    arbiterPackets_.clear();
}

void RelayClient::onPlayerChanged(Player player) {
    if (!inRoom()) return;
    // A known actor is replaced whole, an unknown one added, but never beyond `maxRoomPlayers`.
    if (auto* known = room_.findPlayer(player.actor))
        *known = std::move(player);
    else if (room_.players.size() < maxRoomPlayers)
        room_.players.push_back(std::move(player));
}

void RelayClient::setLocalProperties(const Properties& changes) {
    // Merged in a copy, so that a merge that throws leaves the properties as they were.
    auto merged = localPlayer_.properties;
    merged.merge(changes);
    localPlayer_.properties = std::move(merged);
    publishProperties();
}

void RelayClient::removeLocalProperty(std::string_view key) {
    localPlayer_.properties.remove(key);
    publishProperties();
}

void RelayClient::clearLocalProperties() {
    localPlayer_.properties = {};
    publishProperties();
}

void RelayClient::publishProperties() {
    if (inRoom()) onPlayerChanged(localPlayer_);
    // While joining, the request has already left with the older properties, so the change is sent
    // after it. In the lobby nothing is sent, as the next `JoinRoom` carries them.
    if (inRoom() || state_ == ClientState::JoiningRoom)
        sendReliably(wire::encode(wire::SetProperties{localPlayer_.properties}));
}

bool RelayClient::raiseEvent(std::uint8_t code, Option<Bytes> content, bool reliable, SendOptions options) {
    if (!inRoom() || code > maxEventCode || content.unsafeGet().size() > maxEventSize ||
        options.targetActors.size() > maxRoomPlayers)
        return false;
    connection_->send(reliable ? wire::Channel::Reliable : wire::Channel::Unreliable,
                      wire::encode(wire::RaiseEvent{code, std::move(options), std::move(content)}));
    return true;
}

void RelayClient::onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
    if (!inRoom()) return;
    // Goes through a copy, as a handler may add or remove handlers. One removed meanwhile is
    // skipped, one added waits for the next event, and the copied pointer keeps a handler alive
    // that removes itself.
    for (const auto& entry : std::vector(handlers_)) {
        if (std::ranges::count(handlers_, entry) > 0) runGuarded([&] { (*entry.second)(code, content, sender); });
    }
}

RelayClient::HandlerId RelayClient::addEventHandler(EventHandler handler) {
    // Ids start at 1 and are not reused, so removing an old one twice cannot hit a newer handler.
    handlers_.emplace_back(++lastHandlerId_, std::make_shared<EventHandler>(std::move(handler)));
    return lastHandlerId_;
}

void RelayClient::removeEventHandler(HandlerId id) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == id; });
}

void RelayClient::addListener(RelayListener& listener) { listeners_.push_back(&listener); }

void RelayClient::removeListener(RelayListener& listener) { std::erase(listeners_, &listener); }

void RelayClient::notify(const std::function<void(RelayListener&)>& tell) {
    for (auto* listener : std::vector(listeners_)) {
        // The pointer is looked up before it is used, so a listener that an earlier one removed,
        // and perhaps destroyed, is not touched.
        if (std::ranges::count(listeners_, listener) > 0) runGuarded([&] { tell(*listener); });
    }
}

void RelayClient::sendToArbiter(ByteView packet) {
    if (!inRoom()) return;
    connection_->send(wire::Channel::Lockstep, wire::encodeLockstep(packet));
    // An input must not wait for the next frame.
    sendOutgoingCommands();
}

bool RelayClient::receiveFromArbiter(Bytes& packet) {
    if (arbiterPackets_.empty()) return false;
    packet = std::move(arbiterPackets_.front());
    arbiterPackets_.pop_front();
    return true;
}

// Needs a connection: callers have checked for a state that has one, or are handling an arrival on
// it.
void RelayClient::sendReliably(Bytes message) { connection_->send(wire::Channel::Reliable, std::move(message)); }

void RelayClient::setTrafficStatsEnabled(bool enabled) {
    // Settles what has passed so far under the old setting, so that traffic from before switching
    // on is not counted, and that from before switching off is.
    countTraffic();
    countsTraffic_ = enabled;
}

void RelayClient::resetTrafficStats() {
    // Empties the connection's own counts first, or older traffic would turn up again after the
    // reset.
    countTraffic();
    incomingTraffic_ = outgoingTraffic_ = {};
}

void RelayClient::countTraffic() {
    if (!connection_) return;
    TrafficStats ignored;
    // Taken even while counting is off, into a throwaway, so that it does not pile up and appear
    // once counting starts.
    connection_->takeTraffic(countsTraffic_ ? incomingTraffic_ : ignored, countsTraffic_ ? outgoingTraffic_ : ignored);
}

} // namespace corvex
