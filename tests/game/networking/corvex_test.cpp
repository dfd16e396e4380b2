#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <arpa/inet.h>

#include "game/networking/corvex/corvex_catalogue.h"
#include "game/networking/corvex/region_pings.h"
#include "platform/relay/client/udp_pinger.h"
#include "platform/relay/server/server_thread.h"
#include "platform/relay/wire/ping.h"
#include "platform/relay/wire/udp_socket.h"
#include "toolkit/support/toolkit_test.h"

namespace game {
namespace {

using namespace CorvexLogic;
using corvex::CloudRegionCode;
using testing::ElementsAre;
using testing::HasSubstr;

class Corvex : public ToolkitTest {
protected:
    static void stepUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 20'000 && !done(); ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step(1, 0.01f);
        }
        ASSERT_TRUE(done());
    }

    static RegionPings pingsFrom(const corvex::Endpoint& nameServer) {
        const Future<RegionPings> pings = collectRegionPings({nameServer}, vrk::Log::d());
        stepUntil([&] { return pings.isCompleted(); });
        return pings.value().get();
    }
};

TEST_F(Corvex, ARegionThatCannotBeReachedGetsTheTimeOutAndTheOthersTheirPing) {
    corvex::ServerSettings settings{.bind = {"127.0.0.1", 0}};
    settings.regions.push_back({CloudRegionCode::us, "default", "wss://:"});
    const corvex::RelayServerThread relay(settings);
    const std::vector<RegionAndPing> pings = pingsFrom(relay.endpoint()).rightOrThrow();
    ASSERT_EQ(pings.size(), 2u);
    EXPECT_LT(pings[0].pingMs, 5000);
    EXPECT_EQ(toText(pings[1]), "RegionAndPing(code: us, pingMs: 5000)");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("Ping to us/default/wss://: failed")));
}

/// Where nothing listens, the system refuses: the measurement fails then, and says why, rather than waiting out the
/// silence of a line that answers nothing.
TEST_F(Corvex, NoNameServerAndNoRegionAreErrors) {
    const corvex::Endpoint gone = corvex::RelayServerThread().endpoint();
    // A refusal is an answer: the line works, and the relay is not there.
    EXPECT_EQ(pingsFrom(gone).leftOrThrow(), (PingFailure{"Connecting to name server failed: Refused", false}));

    corvex::ServerSettings settings{.bind = {"127.0.0.1", 0}};
    settings.regions = {{CloudRegionCode::eu, "default", gone.ToString()}};
    EXPECT_EQ(pingsFrom(corvex::RelayServerThread(settings).endpoint()).leftOrThrow(),
              (PingFailure{format("All region pings failed: The relay at {0} refused the ping.", gone), false}));

    settings.regions = {{CloudRegionCode::eu, "default", "wss://:"}};
    const auto unresolved = pingsFrom(corvex::RelayServerThread(settings).endpoint()).leftOrThrow();
    EXPECT_THAT(unresolved.text, HasSubstr("All region pings failed: "));
    EXPECT_FALSE(unresolved.unanswered);
    takeErrors();
}

/// A name server that takes every datagram and answers none, as over a line that is cut, is unanswered; relays that
/// are silent behind a name server that answered are not, as the line works.
TEST_F(Corvex, ASilenceIsUnansweredOnlyWhereNothingAnswered) {
    const corvex::UdpSocket silent(corvex::UdpSocket::Address::of({"127.0.0.1", 0}));
    const corvex::Endpoint silentEndpoint{"127.0.0.1", silent.port()};
    const auto failure = pingsFrom(silentEndpoint).leftOrThrow();
    EXPECT_THAT(failure.text, HasSubstr("Connecting to name server timed out after"));
    EXPECT_TRUE(failure.unanswered);

    corvex::ServerSettings settings{.bind = {"127.0.0.1", 0}};
    settings.regions = {{CloudRegionCode::eu, "default", silentEndpoint.ToString()}};
    EXPECT_EQ(pingsFrom(corvex::RelayServerThread(settings).endpoint()).leftOrThrow(),
              (PingFailure{"All region pings == timeout!", false}));

    // The line drops once the name server has listed the regions, as the first ping reaches the relay: the name server
    // is silent too by the time the pings fail, so the relays are not what failed.
    corvex::UdpSocket relay(corvex::UdpSocket::Address::of({"127.0.0.1", 0}));
    settings.regions = {{CloudRegionCode::eu, "default", corvex::Endpoint{"127.0.0.1", relay.port()}.ToString()}};
    corvex::RelayServerThread nameServer(settings);
    const Future<RegionPings> pings = collectRegionPings({nameServer.endpoint()}, vrk::Log::d());
    corvex::UdpSocket::Address from;
    Bytes datagram;
    stepUntil([&] {
        if (relay.receive(from, datagram)) nameServer.pause();
        return pings.isCompleted();
    });
    EXPECT_EQ(pings.value().get().leftOrThrow(), (PingFailure{"All region pings == timeout!", true}));
}

/// The serial of a ping is the next of the one before: whoever sees one can send the answer to the next ahead of it,
/// from the relay's address. An answer that came before its ping left is not its answer, and takes no round trip, even
/// one that came so soon after the pinger's socket opened that the system stamped it only as it was read.
TEST_F(Corvex, APongSentAheadOfItsPingIsNotItsAnswer) {
    corvex::UdpSocket relay(corvex::UdpSocket::Address::of({"127.0.0.1", 0}));
    const corvex::Endpoint at{"127.0.0.1", relay.port()};
    corvex::UdpPinger pinger;
    corvex::UdpSocket::Address from;
    Bytes ping;
    const auto takePing = [&] {
        for (int wait = 0; wait < 20'000 && !relay.receive(from, ping); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ping.size(), corvex::wire::PingDatagram().size());
    };
    pinger.startPing(at);
    takePing();
    std::uint32_t serial = 0;
    std::memcpy(&serial, ping.data() + corvex::wire::pingTag.size(), sizeof serial);
    Bytes pong(corvex::wire::pongTag.begin(), corvex::wire::pongTag.end());
    ++serial;
    pong.resize(pong.size() + sizeof serial);
    std::memcpy(pong.data() + corvex::wire::pongTag.size(), &serial, sizeof serial);
    ASSERT_TRUE(relay.send(from, pong));
    // It waits at the pinger's socket before the next ping leaves: the system counts its bytes there.
    const auto queued = [port = ntohs(from.port)] {
        std::ifstream table("/proc/net/udp");
        std::string line;
        std::getline(table, line);
        // "sl: local_address rem_address st tx_queue:rx_queue ...", the addresses' ports and the queues in hex.
        for (unsigned local = 0, rx = 0; std::getline(table, line);)
            if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%*x %*x %*x:%x", &local, &rx) == 2 && local == port)
                return rx > 0;
        return false;
    };
    for (int wait = 0; wait < 20'000 && !queued(); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(queued());

    pinger.startPing(at);
    EXPECT_FALSE(pinger.done());
    takePing();
    ASSERT_TRUE(std::equal(ping.begin() + corvex::wire::pingTag.size(), ping.end(),
                           pong.begin() + corvex::wire::pongTag.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(relay.send(from, pong));
    for (int wait = 0; wait < 20'000 && !pinger.done(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pinger.successful());
    EXPECT_GE(pinger.roundTrip(), std::chrono::milliseconds(30));
}

TEST_F(Corvex, AnEventArrivesWithItsSendersUserId) {
    const corvex::RelayServerThread server;
    corvex::RelayClient ann({server.endpoint()}), bob({server.endpoint()});
    const auto serviceUntil = [&](const std::function<bool()>& done) {
        stepUntil([&] { return ann.service(), bob.service(), done(); });
    };
    EXPECT_FALSE(findBySenderId(bob, 1));
    for (corvex::RelayClient* client : {&ann, &bob}) {
        client->connectToRegion(CloudRegionCode::eu, "1", "player");
        serviceUntil([&] { return client->isConnected(); });
        client->joinOrCreateRoom("room", {});
        serviceUntil([&] { return client->inRoom(); });
    }

    const SerializableFrame sent{7, {1, 2}, "map"};
    Option<QGuid> sender;
    bob.addEventHandler([&](std::uint8_t code, const Option<Bytes>& content, std::int32_t actor) {
        EXPECT_FALSE(EVENT_AIM().match(code, content));
        if (EVENT_STATE_RESPONSE().match(code, content) == some(sent)) sender = findBySenderId(bob, actor);
    });
    PROP_USER_ID().set(ann, {-1, 2});
    ann.raiseEvent(2, some(Bytes{0}), true);
    EVENT_STATE_RESPONSE().raise(ann, sent);
    serviceUntil([&] { return sender.isSome(); });
    EXPECT_EQ(sender, some(QGuid(-1, 2)));
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("Deserializing corvex event 2 failed.")));
}

TEST_F(Corvex, BadPropertiesAndEventIdsAreRefused) {
    EXPECT_EQ(PROP_USER_ID().get({{"UserId_p0", std::int64_t{1}}}).leftOrThrow(), "Can't find 'UserId_p1'!");
    EXPECT_THAT(getProperty({{"HasFrame", std::int64_t{1}}}, PROP_HAS_FRAME).leftOrThrow(), HasSubstr("Can't cast"));
    EXPECT_ANY_THROW(CorvexEvent<>(100, true));
    EXPECT_NO_THROW(CorvexEvent<>(99, true));

    // The user id's high half under "UserId_p0", its low half under "UserId_p1"; a key is never set twice.
    corvex::Properties table;
    PROP_USER_ID().addToHashTable(table, QGuid(-1, 2));
    EXPECT_EQ(std::get<std::int64_t>(*table.find("UserId_p0")), -1);
    EXPECT_EQ(std::get<std::int64_t>(*table.find("UserId_p1")), 2);
    EXPECT_ANY_THROW(PROP_USER_ID().addToHashTable(table, QGuid(3, 4)));
    EXPECT_ANY_THROW(setProperty(setProperty({}, PROP_HAS_FRAME, true), PROP_HAS_FRAME, false));

    // What every player of a room must agree on: each event's code and whether it must arrive.
    const std::tuple<std::uint8_t, bool, std::uint8_t, bool> catalogue[] = {
        {EVENT_MAP_LOADING().eventId, EVENT_MAP_LOADING().reliable, 0, true},
        {EVENT_STATE_REQUEST().eventId, EVENT_STATE_REQUEST().reliable, 1, true},
        {EVENT_STATE_RESPONSE().eventId, EVENT_STATE_RESPONSE().reliable, 2, true},
        {EVENT_AIM().eventId, EVENT_AIM().reliable, 3, false},
    };
    for (const auto& [id, reliable, expectedId, expectedReliable] : catalogue) {
        EXPECT_EQ(id, expectedId);
        EXPECT_EQ(reliable, expectedReliable) << int{id};
    }
}

} // namespace
} // namespace game
