#include <array>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/lockstep/support/mutation.h"
#include "platform/relay/server/relay_server.h"
#include "platform/relay/support/lossy_proxy.h"
#include "platform/relay/support/test_player.h"
#include "support/log_capture.h"

namespace corvex::test {
namespace {

using lockstep::test::mutated;
using testing::ElementsAre;
using wire::encode;

constexpr int timeoutMs = 10'000;

Bytes lockstepJoin() {
    auto stream = wire::BitStream::writer();
    lockstep::protocol::Header{lockstep::protocol::PacketType::Join, 1}.Serialize(stream);
    lockstep::protocol::Join{0, {1, 30, 3}, 1, 0, "vandal"}.Serialize(stream);
    return wire::encodeLockstep(stream.written());
}

Bytes lockstepInput() {
    auto stream = wire::BitStream::writer();
    lockstep::protocol::Header{lockstep::protocol::PacketType::Input, 1}.Serialize(stream);
    lockstep::protocol::Input{.firstTick = 1, .inputs = {{lockstep::InputData::zeros(3)}}, .messages = {{0, true, {1}}}}
        .Serialize(stream, 1, 3);
    return wire::encodeLockstep(stream.written());
}

/// Event targets, which `encode` would never write beyond the limit.
Bytes eventFor(std::int32_t targetCount) {
    auto stream = wire::BitStream::writer();
    stream.write(wire::Type::RaiseEvent);
    std::uint8_t code = 1;
    auto receivers = Receivers::TargetActors;
    auto count = static_cast<std::uint8_t>(targetCount);
    std::uint32_t noContent = 0;
    stream.Serialize(code);
    stream.Serialize(receivers);
    stream.Serialize(count);
    for (std::int32_t actor = 1; actor <= targetCount; ++actor) stream.Serialize(actor);
    stream.Serialize(noContent);
    return stream.toBytes();
}

/// An event of `size` bytes, as `encode` would never write one beyond the limit.
Bytes eventOfSize(wire::Type type, std::size_t size) {
    auto stream = wire::BitStream::writer();
    stream.write(type);
    std::uint8_t code = 1;
    stream.Serialize(code);
    if (type == wire::Type::RaiseEvent) {
        auto receivers = Receivers::Others;
        std::uint8_t noTargets = 0;
        stream.Serialize(receivers);
        stream.Serialize(noTargets);
    } else {
        std::int32_t sender = 1;
        stream.Serialize(sender);
    }
    auto mark = static_cast<std::uint32_t>(size + 1);
    stream.Serialize(mark);
    stream.writeRaw(Bytes(size, 7));
    return stream.toBytes();
}

const Properties someProperties{{"a", true}, {"b", std::int64_t{7}}, {"c", "text"}};

/// A server with an honest pair playing in one room, and a connection on which a test can say anything.
struct BadInput : testing::Test {
    support::LogCapture log;
    /// The vandal comes back hundreds of times, faster than one address may.
    RelayServer server{
        {.bind = {"127.0.0.1", 0}, .connectionsPerAddress = {}, .joinsPerAddress = {}, .arbiter = {.startDelay = 0}}};
    Endpoint endpoint{"127.0.0.1", server.port()};
    Crowd crowd{.alsoUpdate = [this] { pump(); }};

    std::unique_ptr<wire::Host> vandal;
    bool vandalConnected = false;
    int regionLists = 0;
    Option<DisconnectCause> droppedFor;

    void SetUp() override {
        for (const auto* name : {"a", "b"}) crowd.enter(crowd.connect({endpoint}, name), "honest");
        for (auto& player : crowd.players)
            player.play(lockstep::test::argsFor(lockstep::DeterministicGameMode::Multiplayer, 2));
    }

    void TearDown() override {
        const auto& a = *crowd.players[0].match;
        const auto& b = *crowd.players[1].match;
        const auto tick = a.verifiedTick() + 3;
        crowd.runUntil([&] { return a.verifiedTick() >= tick && b.verifiedTick() >= tick; });
        EXPECT_GE(agreedTicks(a, b), tick);
        EXPECT_THAT(crowd.players[0].news, ElementsAre("lobby", "room"));
        EXPECT_THAT(crowd.players[1].news, ElementsAre("lobby", "room"));
    }

    void pump() {
        if (vandal) vandal->flush();
        server.poll();
        if (!vandal) return;
        vandal->exchange();
        for (wire::HostEvent event; vandal->nextEvent(event);) {
            if (event.kind == wire::HostEvent::Kind::Connected) vandalConnected = true;
            if (event.kind == wire::HostEvent::Kind::Disconnected) droppedFor = some(event.cause);
            if (event.kind == wire::HostEvent::Kind::Message)
                regionLists += static_cast<wire::Type>(event.message.at(0)) == wire::Type::Regions;
        }
    }

    void connectVandal() {
        vandal = wire::Host::connect(endpoint, timeoutMs);
        vandalConnected = false;
        droppedFor = None;
        crowd.runUntil([&] { return vandalConnected; });
    }

    /// Returns once the server has dealt with all of `messages`, or has dropped the vandal.
    void say(const std::vector<Bytes>& messages) {
        for (const auto& message : messages) vandal->send(0, wire::Channel::Reliable, message);
        vandal->send(0, wire::Channel::Reliable, encode(wire::GetRegions{}));
        crowd.runUntil([&, before = regionLists] { return regionLists > before || droppedFor.isSome(); });
    }

    static Bytes hello() { return encode(wire::Hello{"", "1.0", "vandal"}); }
    static Bytes join(std::string room) { return encode(wire::JoinRoom{std::move(room), {}, someProperties}); }
};

TEST_F(BadInput, AnInvalidMessageDropsItsSenderOnlyEvenInsideTheRoom) {
    auto reservedCode = encode(wire::RaiseEvent{});
    reservedCode[1] = 100;
    auto cutShort = encode(wire::RaiseEvent{.content = some(Bytes(100))});
    cutShort.pop_back();
    const std::vector<Bytes> invalid{{},
                                     hello(),
                                     join("second"),
                                     reservedCode,
                                     cutShort,
                                     encode(wire::Event{0, 1, None}),
                                     encode(wire::PlayerChanged{{1, "forged", someProperties}}),
                                     wire::encodeLockstep(Bytes{0xEE, 0, 0, 0, 0}),
                                     eventFor(maxRoomPlayers + 1),
                                     eventOfSize(wire::Type::RaiseEvent, maxEventSize + 1)};
    for (const auto& message : invalid) {
        connectVandal();
        say({hello(), join("honest"), message});
        EXPECT_EQ(droppedFor, some(DisconnectCause::InvalidMessage)) << testing::PrintToString(message);
    }
    connectVandal();
    say({join("honest")});
    EXPECT_EQ(droppedFor, some(DisconnectCause::InvalidMessage));

    const auto& witness = crowd.players[1];
    crowd.runUntil([&] { return witness.client.room()->players.size() == 2; });
    EXPECT_EQ(witness.client.room()->masterClient().nickname, "a");
    EXPECT_THAT(witness.events, testing::IsEmpty());
}

TEST(Wire, AListIsReadUpToItsLimitAndRefusedBeyond) {
    for (const auto& [targets, accepted] : {std::pair{maxRoomPlayers, true}, std::pair{maxRoomPlayers + 1, false}}) {
        const auto bytes = eventFor(targets);
        auto stream = wire::BitStream::reader(bytes);
        ASSERT_EQ(stream.read<wire::Type>(), wire::Type::RaiseEvent);
        if (accepted)
            EXPECT_EQ(wire::decode<wire::RaiseEvent>(stream).options.targetActors.size(), std::size_t(targets));
        else
            EXPECT_THROW(wire::decode<wire::RaiseEvent>(stream), Exception);
    }
}

TEST(Wire, AnEventIsReadUpToTheLargestSizeAndRefusedBeyond) {
    for (const auto type : {wire::Type::RaiseEvent, wire::Type::Event}) {
        for (const auto& [size, accepted] : {std::pair{maxEventSize, true}, std::pair{maxEventSize + 1, false}}) {
            SCOPED_TRACE(testing::Message() << int(type) << ", " << size);
            const auto bytes = eventOfSize(type, size);
            auto stream = wire::BitStream::reader(bytes);
            ASSERT_EQ(stream.read<wire::Type>(), type);
            const auto read = [&] {
                return type == wire::Type::RaiseEvent ? wire::decode<wire::RaiseEvent>(stream).content
                                                      : wire::decode<wire::Event>(stream).content;
            };
            if (accepted)
                EXPECT_EQ(read(), some(Bytes(size, 7)));
            else
                EXPECT_THROW(read(), Exception);
        }
    }
}

TEST_F(BadInput, AFloodDropsItsSenderAndNotItsVictims) {
    for (const auto& [size, count] : {std::pair{maxEventSize, 40}, std::pair{std::size_t{1000}, 12'000}}) {
        connectVandal();
        say({hello(), join("honest")});
        const auto event = encode(wire::RaiseEvent{.content = some(Bytes(size))});
        for (int batch = 0; batch < 20 && droppedFor.isNone(); ++batch) say(std::vector(count / 20, event));
        EXPECT_EQ(droppedFor, some(DisconnectCause::TooMuchTraffic));
    }
}

TEST_F(BadInput, MutatedMessagesLeaveTheServerAndOtherRoomsRunning) {
    const std::vector<Bytes> script{hello(),
                                    join("vandal"),
                                    encode(wire::SetProperties{someProperties}),
                                    encode(wire::RaiseEvent{5, SendOptions::toActors({1, 2}), some(Bytes(20))}),
                                    lockstepJoin(),
                                    lockstepInput(),
                                    encode(wire::LeaveRoom{})};
    std::mt19937 random(1);
    int drops = 0;
    for (std::size_t round = 0; round < 280; ++round) {
        auto messages = script;
        auto& victim = messages[round % messages.size()];
        victim = mutated(victim, random);
        connectVandal();
        say(messages);
        drops += droppedFor.isSome();
    }
    EXPECT_GT(drops, 50);
    vandal.reset();
    crowd.runUntil([&] { return server.clientCount() == 2; });
    EXPECT_EQ(server.roomCount(), 1u);
}

TEST_F(BadInput, MutatedDatagramsLeaveTheServerAndOtherRoomsRunning) {
    LossyProxy proxy(endpoint, 1, {});
    std::mt19937 random(2);
    proxy.onUpstream = [&](const Bytes& datagram) {
        for (int copy = 0; copy < 50; ++copy) proxy.inject(mutated(datagram, random));
    };
    crowd.alsoUpdate = [&] {
        proxy.update();
        pump();
    };
    auto& player = crowd.enter(crowd.connect({proxy.endpoint()}), "noisy");
    for (std::size_t sent = 1; sent <= 50; ++sent) {
        player.client.raiseEvent(1, some(Bytes(40, 7)), true, SendOptions::toMasterClient());
        crowd.runUntil([&] { return player.events.size() >= sent; });
    }
    EXPECT_THAT(player.events, testing::Each(TestPlayer::Event{1, some(Bytes(40, 7)), 1}));
    crowd.alsoUpdate = [this] { pump(); };
}

TEST(BadServer, MutatedMessagesCannotCrashAClient) {
    const support::LogCapture log;
    const std::vector<Bytes> script{encode(wire::RoomJoined{{"room", {}, {{1, "a", someProperties}, {2, "b"}}}}),
                                    encode(wire::PlayerChanged{{3, "c", someProperties}}),
                                    encode(wire::Event{1, 3, some(Bytes(9))}), encode(wire::PlayerLeft{1}),
                                    encode(wire::PlayerLeft{3})};
    std::mt19937 random(3);
    int refusals = 0;
    for (std::size_t round = 0; round < 100; ++round) {
        const auto server = wire::Host::listen({"127.0.0.1", 0}, 1, timeoutMs);
        const auto send = [&](const Bytes& message) { server->send(0, wire::Channel::Reliable, message); };
        Crowd crowd{.alsoUpdate = [&] {
            server->exchange();
            for (wire::HostEvent event; server->nextEvent(event);) {
                if (event.kind != wire::HostEvent::Kind::Connected) continue;
                send(encode(wire::Regions{{{CloudRegionCode::eu}}}));
                send(encode(wire::LobbyJoined{}));
            }
            server->flush();
        }};
        auto& player = crowd.connect({{"127.0.0.1", server->port()}});
        player.client.addEventHandler([&](auto&&...) { player.client.isMasterClient(); });
        player.client.joinOrCreateRoom("room", {});
        for (std::size_t index = 0; index < script.size(); ++index)
            send(index == round % script.size() ? mutated(script[index], random) : script[index]);
        server->flush();
        server->close(0, DisconnectCause::ServerStopped);
        crowd.runUntil([&] { return player.client.state() == ClientState::Disconnected; });
        refusals += player.lastNews() == "lost: InvalidMessage";
    }
    EXPECT_GT(refusals, 10);
}

/// A wait for what comes; only a hang takes this long.
constexpr double hangSeconds = 60;

/// Runs `server` and `client` until the client reports `awaited`, for `seconds` at most.
bool runUntilClientHears(wire::Host& server, wire::Host& client, double seconds, wire::HostEvent::Kind awaited) {
    const double end = lockstep::realSeconds() + seconds;
    while (lockstep::realSeconds() < end) {
        server.exchange();
        client.exchange();
        for (wire::HostEvent event; client.nextEvent(event);)
            if (event.kind == awaited) return true;
        for (wire::HostEvent event; server.nextEvent(event);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

/// Sends from `raw`, to 127.0.0.1, an unreachable port answer for the datagram from port `from` to port `to` of
/// 127.0.0.1 that begins with `quoted`.
void sendRefusal(int raw, std::uint16_t from, std::uint16_t to, ByteView quoted) {
    const auto sum = [](const std::uint8_t* data, std::size_t size) {
        std::uint32_t total = 0;
        for (std::size_t i = 0; i + 1 < size; i += 2) total += data[i] << 8 | data[i + 1];
        if (size % 2) total += data[size - 1] << 8;
        while (total >> 16) total = (total & 0xFFFF) + (total >> 16);
        return static_cast<std::uint16_t>(~total);
    };
    // ICMP header, the quoted IPv4 header, then the quoted UDP header and the start of the datagram.
    const auto udpLength = static_cast<std::uint16_t>(8 + quoted.size());
    const auto ipLength = static_cast<std::uint16_t>(20 + udpLength);
    std::vector<std::uint8_t> icmp{3, 3, 0, 0, 0, 0, 0, 0};
    icmp.insert(
        icmp.end(),
        {0x45, 0, std::uint8_t(ipLength >> 8), std::uint8_t(ipLength), 0, 1, 0, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0,
         0,    1});
    const std::uint16_t ipSum = sum(icmp.data() + 8, 20);
    icmp[18] = ipSum >> 8;
    icmp[19] = ipSum & 0xFF;
    icmp.insert(icmp.end(), {std::uint8_t(from >> 8), std::uint8_t(from), std::uint8_t(to >> 8), std::uint8_t(to),
                             std::uint8_t(udpLength >> 8), std::uint8_t(udpLength), 0, 0});
    icmp.insert(icmp.end(), quoted.begin(), quoted.end());
    const std::uint16_t icmpSum = sum(icmp.data(), icmp.size());
    icmp[2] = icmpSum >> 8;
    icmp[3] = icmpSum & 0xFF;
    const sockaddr_in target{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    ASSERT_EQ(sendto(raw, icmp.data(), icmp.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target),
              static_cast<ssize_t>(icmp.size()));
}

/// An unreachable port answer that quotes a datagram the client never sent, as anyone who guesses its port can forge
/// from anywhere, leaves its connection up. Forging one needs a raw socket.
TEST(BadServer, AForgedRefusalLeavesTheConnectionUp) {
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (raw < 0) GTEST_SKIP() << "no raw socket";
    const auto server = wire::Host::listen({"127.0.0.1", 0}, 1, timeoutMs);
    const auto client = wire::Host::connect({"127.0.0.1", server->port()}, timeoutMs);
    ASSERT_TRUE(runUntilClientHears(*server, *client, hangSeconds, wire::HostEvent::Kind::Connected));

    const std::uint8_t invented[8] = {0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 1, 2};
    sendRefusal(raw, ntohs(server->remoteAddress(0).port), server->port(), invented);
    ::close(raw);
    EXPECT_FALSE(runUntilClientHears(*server, *client, 0.5, wire::HostEvent::Kind::Disconnected));
}

/// A refusal is the relay's host's own answer: one that quotes a datagram the client really sent, as anyone who sees
/// the line can, ends the connection only when it comes from the relay's address.
TEST(BadServer, ARefusalOfASentDatagramCountsOnlyFromTheRelaysHost) {
    for (const char* sender : {"127.0.0.2", "127.0.0.1"}) {
        SCOPED_TRACE(sender);
        const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        if (raw < 0) GTEST_SKIP() << "no raw socket";
        const sockaddr_in at{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {inet_addr(sender)}};
        ASSERT_EQ(bind(raw, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
        // A relay that only reads: the handshake's first datagram is one that the client sent.
        UdpSocket relay(UdpSocket::Address::of({"127.0.0.1", 0}));
        const auto client = wire::Host::connect({"127.0.0.1", relay.port()}, timeoutMs);
        client->flush();
        UdpSocket::Address from;
        Bytes sent;
        const double end = lockstep::realSeconds() + hangSeconds;
        while (!relay.receive(from, sent) && lockstep::realSeconds() < end) {
            client->exchange();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(sent.empty());
        sendRefusal(raw, ntohs(from.port), relay.port(), ByteView(sent).first(std::min<std::size_t>(sent.size(), 32)));
        ::close(raw);

        bool lost = false;
        // The relay's host's refusal is awaited; another's is given half a second to do harm, far more than the few
        // exchanges that read it take.
        const bool fromHost = std::string_view(sender) == "127.0.0.1";
        const double deadline = lockstep::realSeconds() + (fromHost ? hangSeconds : 0.5);
        while (!lost && lockstep::realSeconds() < deadline) {
            client->exchange();
            for (wire::HostEvent event; client->nextEvent(event);)
                lost = lost ||
                       (event.kind == wire::HostEvent::Kind::Disconnected && event.cause == DisconnectCause::Refused);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(lost, fromHost);
    }
}

/// A relay whose host refuses a datagram of the client's but still talks, as a firewall that turns some away makes
/// it, is no lost relay: a refusal counts only when nothing came from the relay since the refused datagram left.
TEST(BadServer, ARefusalWhileTheRelayStillTalksLeavesTheConnectionUp) {
    const int raw = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    const int sniffer = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK, IPPROTO_UDP);
    if (raw < 0 || sniffer < 0) GTEST_SKIP() << "no raw socket";
    const auto server = wire::Host::listen({"127.0.0.1", 0}, 1, timeoutMs);
    const auto client = wire::Host::connect({"127.0.0.1", server->port()}, timeoutMs);
    ASSERT_TRUE(runUntilClientHears(*server, *client, hangSeconds, wire::HostEvent::Kind::Connected));
    const std::uint16_t from = ntohs(server->remoteAddress(0).port);

    // A datagram that the client sends the relay, as the line carries it, and the relay's answers after it.
    Bytes sent;
    const double end = lockstep::realSeconds() + hangSeconds;
    while (sent.empty() && lockstep::realSeconds() < end) {
        client->send(0, wire::Channel::Reliable, encode(wire::GetRegions{}));
        runUntilClientHears(*server, *client, 0.01, wire::HostEvent::Kind::Disconnected);
        for (std::uint8_t packet[2048];;) {
            const auto size = recv(sniffer, packet, sizeof packet, 0);
            if (size < 0) break;
            const std::size_t header = (packet[0] & 0xF) * 4u;
            if (static_cast<std::size_t>(size) < header + 8) continue;
            const std::uint16_t source = packet[header] << 8 | packet[header + 1];
            const std::uint16_t target = packet[header + 2] << 8 | packet[header + 3];
            if (source == from && target == server->port() && sent.empty())
                sent.assign(packet + header + 8, packet + std::min<std::size_t>(size, header + 8 + 32));
        }
    }
    ::close(sniffer);
    ASSERT_FALSE(sent.empty());
    client->send(0, wire::Channel::Reliable, encode(wire::GetRegions{}));
    EXPECT_FALSE(runUntilClientHears(*server, *client, 0.3, wire::HostEvent::Kind::Disconnected));

    sendRefusal(raw, from, server->port(), sent);
    ::close(raw);
    EXPECT_FALSE(runUntilClientHears(*server, *client, 0.5, wire::HostEvent::Kind::Disconnected));
}

} // namespace
} // namespace corvex::test
