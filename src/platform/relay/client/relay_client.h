#pragma once

#include <functional>
#include <vector>

#include "platform/relay/client/connection.h"
#include "platform/relay/client/relay_listener.h"

namespace corvex {

struct ClientSettings {
    /// The relay that lists the regions.
    Endpoint nameServer{"127.0.0.1"};
    /// Only clients with the same id and game version meet in a room.
    std::string appId;
    /// How long a relay may send no datagram at all before the connection counts as lost. It sends a datagram a
    /// quarter of a second when it has nothing else to say, so this is noticed soon after the limit. Just under the
    /// 10 s for which the relay keeps a silent client, so that a line that comes back within it keeps its match.
    int timeoutMs = 9500;
};

enum class ClientState {
    Disconnected,
    ConnectingToNameServer,
    ConnectedToNameServer,
    ConnectingToRegion,
    InLobby,
    JoiningRoom,
    InRoom,
};
QEL_ENUM_NAMES(ClientState, Disconnected, ConnectingToNameServer, ConnectedToNameServer, ConnectingToRegion, InLobby,
               JoiningRoom, InRoom)

/// A connection to the relay service, used from one thread. Nothing reaches the game between calls of `service`, so
/// make one every frame; meanwhile the connection only keeps the line up. A request returns false, and changes nothing,
/// when the state or its arguments do not allow it.
class RelayClient {
public:
    using EventHandler = std::function<void(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender)>;
    using HandlerId = std::uint64_t;

    explicit RelayClient(ClientSettings settings);
    /// Tells the listeners still registered, so that none keeps a pointer to it.
    ~RelayClient();
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    /// Dispatches all that has arrived and sends all that is queued. A callback that throws is logged.
    void service();
    void sendOutgoingCommands();
    /// Handles one arrival; false when there was none.
    bool dispatchIncomingCommands();

    /// Ends any earlier connection. False when the name server's host cannot be found.
    bool connectToNameServer();
    const Endpoint& nameServer() const { return settings_.nameServer; }
    /// Asked from the next `connectToNameServer` on; a connection already made stays.
    void setNameServer(Endpoint nameServer) { settings_.nameServer = std::move(nameServer); }
    bool requestRegions();
    /// None until the list has arrived.
    const Option<std::vector<Region>>& availableRegions() const { return regions_; }

    /// Ends any earlier connection, looks the region up and enters its lobby. Every failure comes as a callback.
    /// A nickname that is too long is cut short.
    void connectToRegion(CloudRegionCode region, std::string gameVersion, std::string nickname);
    /// At once, and without a callback. The relay is told reliably: later calls of `service` repeat the goodbye, on
    /// the old connection, until the relay answers it, so that a lossy line does not keep the player in its room until
    /// the relay's silence limit.
    void disconnect();
    /// A goodbye of `disconnect` is still unanswered.
    bool sayingGoodbye() const { return !leaving_.empty(); }

    /// `seatTicket` is what the game server gave the player for the room, which a relay that checks seats asks for.
    bool joinOrCreateRoom(std::string name, RoomOptions options, std::string seatTicket = {});
    /// Back to the lobby at once. The player's place in a running match stays reserved, should it return.
    bool leaveRoom();

    ClientState state() const { return state_; }
    /// In a region's lobby or in one of its rooms.
    bool isConnected() const { return state_ >= ClientState::InLobby; }
    bool inRoom() const { return state_ == ClientState::InRoom; }
    /// Null outside a room.
    const Room* room() const { return inRoom() ? &room_ : nullptr; }
    const Player& localPlayer() const { return localPlayer_; }
    /// Counts the rooms joined, so that one stay in a room can be told from the next.
    std::uint32_t roomsJoined() const { return roomsJoined_; }
    /// Why the last connection ended without being asked to; none since `connectToRegion`, or if it did not.
    const Option<DisconnectCause>& lastLoss() const { return lastLoss_; }
    bool isMasterClient() const { return inRoom() && room_.masterClient().actor == localPlayer_.actor; }

    /// Merges `changes` into the local player's properties, which follow it from room to room until removed.
    void setLocalProperties(const Properties& changes);
    void removeLocalProperty(std::string_view key);
    void clearLocalProperties();

    /// `code` is 0 to 99. Reliable events keep their order, among themselves and with property changes.
    bool raiseEvent(std::uint8_t code, Option<Bytes> content, bool reliable, SendOptions options = {});
    HandlerId addEventHandler(EventHandler handler);
    void removeEventHandler(HandlerId id);
    /// `listener` must be removed before it dies.
    void addListener(RelayListener& listener);
    void removeListener(RelayListener& listener);

    /// Packets to and from the room's arbiter; see `RoomCommunicator`.
    void sendToArbiter(ByteView packet);
    bool receiveFromArbiter(Bytes& packet);

    NetworkSimulation& networkSimulation() { return simulation_; }

    /// Traffic is counted only while this is on.
    bool trafficStatsEnabled() const { return countsTraffic_; }
    void setTrafficStatsEnabled(bool enabled);
    const TrafficStats& trafficStatsIncoming() const { return incomingTraffic_; }
    const TrafficStats& trafficStatsOutgoing() const { return outgoingTraffic_; }
    void resetTrafficStats();

private:
    struct Destination {
        CloudRegionCode region = CloudRegionCode::none;
        std::string gameVersion;
    };

    bool open(const Endpoint& endpoint, ClientState state);
    void onConnected();
    void onMessage(ByteView message);
    void onRegions(std::vector<Region> regions);
    void onRoomJoined(Room room);
    void onRoomRefused(bool wasCreating, const std::string& reason);
    void onPlayerChanged(Player player);
    void onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender);
    void lose(DisconnectCause cause);
    void sayHello();
    void forgetRoom();
    void publishProperties();
    void sendReliably(Bytes message);
    void notify(const std::function<void(RelayListener&)>& tell);
    void countTraffic();

    ClientSettings settings_;
    /// The name server of the connection under way, which a later `setNameServer` leaves as it is.
    Endpoint nameServer_;
    NetworkSimulation simulation_;
    std::unique_ptr<Connection> connection_;
    /// The connections that `disconnect` ended, while their goodbyes are unanswered: one ended after a quick return
    /// keeps its goodbye going.
    std::vector<std::unique_ptr<Connection>> leaving_;
    ClientState state_ = ClientState::Disconnected;
    Option<Destination> destination_;
    /// A failure to report from the next dispatch.
    Option<DisconnectCause> pendingFailure_;
    Option<DisconnectCause> lastLoss_;
    std::uint32_t roomsJoined_ = 0;
    Option<std::vector<Region>> regions_;
    Player localPlayer_;
    Room room_;
    std::deque<Bytes> arbiterPackets_;

    std::vector<RelayListener*> listeners_;
    std::vector<std::pair<HandlerId, std::shared_ptr<EventHandler>>> handlers_;
    HandlerId lastHandlerId_ = 0;

    bool countsTraffic_ = false;
    TrafficStats incomingTraffic_;
    TrafficStats outgoingTraffic_;
};

} // namespace corvex
