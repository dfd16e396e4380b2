#include <chrono>
#include <memory>
#include <vector>

#include <gmock/gmock.h>

#include "core/text/format.h"
#include "platform/relay/server/relay_server.h"
#include "platform/relay/wire/host.h"
#include "platform/relay/wire/messages.h"

namespace corvex::test {
namespace {

using namespace std::chrono_literals;
using Kind = wire::HostEvent::Kind;

/// Places in the lobby; the relay has 64 slots more, for handshakes.
constexpr std::size_t places = 8;
/// More than the relay's slots, so that the crowd takes every slot that a turn leaves free.
constexpr int crowdSize = places + 64 + 16;

/// A relay whose turns the test runs one at a time, each as long on the relay's clock as the test says, and a crowd of
/// connections from as many addresses that complete their handshakes and never say hello. One that the relay lets go
/// connects again at once, before the next turn, so that every slot left free at the end of a turn is taken in the
/// next, and each turn ends with as many free as the relay kept free.
class SlotsKeptFree : public testing::Test {
protected:
    SlotsKeptFree() {
        for (int at = 0; at < crowdSize; ++at) {
            auto& outsider = crowd_.emplace_back();
            outsider.from = UdpSocket::Address::of({format("127.5.{0}.{1}", at / 200, at % 200 + 1), 0});
            connect(outsider);
        }
    }

    /// The crowd's datagrams, then a turn of the relay that took `took` on its clock.
    void turn(std::chrono::nanoseconds took) {
        serveCrowd();
        now_ += took;
        relay_.poll();
    }

    /// Quick turns until the crowd holds every slot that the relay does not keep free, and has completed the handshakes
    /// of all but those taken in the last turn.
    void settle() {
        for (int count = 0; count < 3; ++count) turn(1ms);
    }

    Endpoint endpoint() const { return {"127.0.0.1", relay_.port()}; }

    std::chrono::steady_clock::time_point now_{1h};
    RelayServer relay_{{.bind = {"127.0.0.1", 0},
                        .maxClients = places,
                        .maxClientsPerNetwork = places,
                        // Unlimited, as the crowd connects again each time it is let go.
                        .connectionsPerAddress = {},
                        .logEvents = false,
                        .clock = [this] { return now_; }}};

private:
    struct Outsider {
        UdpSocket::Address from;
        std::unique_ptr<wire::Host> host;
    };

    void connect(Outsider& outsider) {
        outsider.host = wire::Host::connect(endpoint(), 10'000, outsider.from);
        outsider.host->flush();
    }

    void serveCrowd() {
        for (auto& outsider : crowd_) {
            outsider.host->exchange();
            bool gone = false;
            for (wire::HostEvent event; outsider.host->nextEvent(event);)
                gone = gone || event.kind == Kind::Disconnected;
            if (gone)
                connect(outsider);
            else
                outsider.host->flush();
        }
    }

    std::vector<Outsider> crowd_;
};

/// Eight slots after a turn of less than two steps of 10 ms, zero and exactly one among them; eight more for each whole
/// step beyond, counted to the nanosecond, up to the 64 spare ones. Two quick turns before each, so that the crowd
/// holds all but eight again.
TEST_F(SlotsKeptFree, AfterATurnAsManyAsItsWholeStepsOf10MsUpToTheSpareOnes) {
    const std::vector<std::pair<std::chrono::nanoseconds, std::size_t>> cases{
        {0ns, 8},        {1ms, 8},         {9ms, 8},   {10ms - 1ns, 8},  {10ms, 8},  {11ms, 8},
        {20ms - 1ns, 8}, {20ms, 16},       {21ms, 16}, {30ms - 1ns, 16}, {30ms, 24}, {60ms, 48},
        {79ms, 56},      {80ms - 1ns, 56}, {80ms, 64}, {80ms + 1ns, 64}, {90ms, 64}, {1s, 64},
    };
    settle();
    for (const auto& [took, kept] : cases) {
        for (int quick = 0; quick < 2; ++quick) {
            turn(1ms);
            ASSERT_EQ(relay_.freeSlots(), 8u) << "a quick turn, before the turn of " << took.count() << " ns";
        }
        turn(took);
        EXPECT_EQ(relay_.freeSlots(), kept) << "after a turn of " << took.count() << " ns";
    }
}

/// Right after a quick turn, the handshake of a newcomer that comes before the crowd's finds a slot in the next turn,
/// and its hello a place in the one after: counted in turns, however long the machine takes for them.
TEST_F(SlotsKeptFree, ANewcomersHandshakeFindsASlotInTheTurnRightAfterAQuickOne) {
    settle();
    // Each stays in the lobby.
    std::vector<std::unique_ptr<wire::Host>> newcomers;
    for (int newcomer = 0; newcomer < 4; ++newcomer) {
        SCOPED_TRACE(format("newcomer {0}", newcomer));
        turn(1ms);
        const auto& host = newcomers.emplace_back(
            wire::Host::connect(endpoint(), 10'000, UdpSocket::Address::of({format("127.6.0.{0}", newcomer + 1), 0})));
        host->flush();
        std::vector<Kind> heard;
        bool joined = false;
        const auto hear = [&] {
            host->exchange();
            for (wire::HostEvent event; host->nextEvent(event);) {
                heard.push_back(event.kind);
                joined =
                    joined || (event.kind == Kind::Message &&
                               wire::BitStream::reader(event.message).read<wire::Type>() == wire::Type::LobbyJoined);
            }
        };

        turn(1ms);
        hear();
        ASSERT_THAT(heard, testing::ElementsAre(Kind::Connected)) << "a turn after its handshake came";
        host->send(0, wire::Channel::Reliable, wire::encode(wire::Hello{"stravelle", "1.0", "newcomer"}));
        host->flush();
        turn(1ms);
        hear();
        EXPECT_TRUE(joined) << "a turn after its hello came";
        EXPECT_EQ(relay_.clientCount(), std::size_t(newcomer + 1));
    }
}

} // namespace
} // namespace corvex::test
