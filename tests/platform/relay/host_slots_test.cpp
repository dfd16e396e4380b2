#include <algorithm>
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include "core/text/format.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/wire/host.h"

namespace corvex::test {
namespace {

using Kind = wire::HostEvent::Kind;

/// Short, so that a connection is lost to silence soon.
constexpr int silenceMs = 300;
/// A wait for what comes; only a hang takes this long.
constexpr double hangSeconds = 60;

/// The events of `host` that came since the last call.
std::vector<wire::HostEvent> eventsOf(wire::Host& host) {
    host.exchange();
    std::vector<wire::HostEvent> events;
    for (wire::HostEvent event; host.nextEvent(event);) events.push_back(std::move(event));
    return events;
}

bool has(const std::vector<wire::HostEvent>& events, Kind kind) {
    return std::ranges::any_of(events, [&](const wire::HostEvent& event) { return event.kind == kind; });
}

/// A new handshake may take the slot of a connection lost to silence before the host's next look at its slots. Its
/// last step's acknowledgement is a round trip away, as on a slow line: the slot's silence is that of the connection
/// lost, not its own, and the handshake must go on. Otherwise the client, through its part already, is told at its
/// first message that the relay does not know it.
TEST(HostSlots, AHandshakeInTheSlotOfAConnectionJustLostToSilenceCompletes) {
    const auto server = wire::Host::listen({"127.0.0.1", 0}, 1, silenceMs);
    const Endpoint at{"127.0.0.1", server->port()};
    const double end = lockstep::realSeconds() + hangSeconds;
    // Runs `step` until it returns true, or only a hang is left.
    const auto until = [&](const std::function<bool()>& step) {
        for (; lockstep::realSeconds() < end; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            if (step()) return true;
        return false;
    };

    // The first client connects, then goes silent: nothing of its host runs from then on.
    const auto silent = wire::Host::connect(at, silenceMs);
    ASSERT_TRUE(until([&] {
        silent->exchange();
        return has(eventsOf(*server), Kind::Connected);
    }));
    std::vector<wire::HostEvent> lost;
    ASSERT_TRUE(until([&] { return has(lost = eventsOf(*server), Kind::Disconnected); }));
    ASSERT_EQ(lost.back().cause, DisconnectCause::Timeout);

    // At once another comes, and takes the only slot. Its acknowledgement of the server's answer waits a round trip
    // of several of the server's looks at its slots.
    const auto client = wire::Host::connect(at, silenceMs);
    client->flush();
    std::vector<wire::HostEvent> heard;
    for (int exchange = 0; exchange < 3; ++exchange) std::ranges::move(eventsOf(*server), std::back_inserter(heard));
    const double answered = lockstep::realSeconds();
    ASSERT_TRUE(until([&] {
        std::ranges::move(eventsOf(*server), std::back_inserter(heard));
        return lockstep::realSeconds() - answered > 0.2;
    }));

    std::vector<wire::HostEvent> told;
    ASSERT_TRUE(until([&] {
        std::ranges::move(eventsOf(*client), std::back_inserter(told));
        std::ranges::move(eventsOf(*server), std::back_inserter(heard));
        return has(heard, Kind::Connected) || has(told, Kind::Disconnected);
    }));
    EXPECT_TRUE(has(heard, Kind::Connected));
    for (const auto& event : told) EXPECT_NE(event.kind, Kind::Disconnected) << format("lost: {0}", event.cause);
}

} // namespace
} // namespace corvex::test
