#include "game/networking/corvex/region_pings.h"

#include <chrono>

#include "core/functional/f.h"
#include "platform/relay/client/udp_pinger.h"
#include "platform/relay/wire/udp_socket.h"
#include "reactive/futures/future_combinators.h"
#include "toolkit/async/async.h"
#include "toolkit/async/waits.h"

namespace game {
namespace {

using Clock = std::chrono::steady_clock;
using Millis = qel::lib::Duration;
using Peer = std::shared_ptr<corvex::RelayClient>;

constexpr int timeoutMs = 5000;
constexpr int attemptsPerRegion = 5;
constexpr float secondsBetweenAttempts = 0.1f;

void debug(ILog& log, std::string_view pattern, const auto&... arguments) {
    if (log.isDebug()) log.debug(format(pattern, arguments...));
}

Try<corvex::Endpoint> locate(std::string_view hostAndPort) {
    constexpr std::string_view scheme = "wss://";
    if (const size_t at = hostAndPort.find(scheme); at != std::string_view::npos)
        hostAndPort.remove_prefix(at + scheme.size());
    // The port is kept: a relay answers pings where it takes connections.
    const corvex::Endpoint named = corvex::Endpoint::parse(hostAndPort).getOrElse({std::string(hostAndPort)});
    return resolveHost(named.host).map([&](const Option<std::string>& address) {
        if (!address) fail("Resolving '{0}' returned 0 addresses.", named.host);
        return corvex::Endpoint{address.get(), named.port};
    });
}

/// The answers are read once a frame, but each attempt's round trip and its limit are the line's: from the send to
/// the answer's arrival, as the system stamped it. So a busy machine, whose frames are long, neither lengthens a ping
/// nor fails one that came in time.
Routine measure(corvex::Endpoint relay, int attempts, int maxMs, Promise<Try<Option<int>>> result) {
    try {
        corvex::UdpPinger pinger;
        const std::chrono::milliseconds limit(maxMs);
        std::int64_t sum = 0;
        int count = 0;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const Clock::time_point start = Clock::now();
            pinger.startPing(relay);
            bool done = false;
            while (!(done = pinger.done()) && Clock::now() - start < limit) co_yield nextFrame;
            // Nothing listens there: no later attempt would fare better.
            if (done && pinger.refused()) fail<Exception>("The relay at {0} refused the ping.", relay);
            if (attempt > 0 && done && pinger.successful() && pinger.roundTrip() < limit) {
                sum += std::chrono::duration_cast<std::chrono::milliseconds>(pinger.roundTrip()).count();
                ++count;
            }
            co_yield WaitForSeconds(secondsBetweenAttempts);
        }
        result.complete(count > 0 ? some(static_cast<int>(sum / count)) : Option<int>());
    } catch (const Exception&) {
        result.tryComplete(std::current_exception());
    }
}

/// The pings, and why the first that failed did, if one did.
Future<std::vector<RegionAndPing>> getPings(const std::vector<corvex::Region>& regions, ILog& log,
                                            const std::shared_ptr<std::string>& firstFailure) {
    std::vector<Future<RegionAndPing>> pings;
    for (const corvex::Region& region : regions) {
        const auto report = [region, &log, firstFailure](const Try<RegionAndPing>& ping) {
            if (ping.isSuccess()) {
                debug(log, "Ping done: {0}", ping.unsafeGet());
            } else {
                log.error(format("Ping to {0}/{1}/{2} failed", region.code, region.cluster, region.hostAndPort),
                          ping.unsafeException());
                if (firstFailure->empty()) firstFailure->assign(exceptionMessage(ping.unsafeException()));
            }
            return ping.getOrElse({region.code, timeoutMs});
        };
        pings.push_back(pingSocket(region, attemptsPerRegion, timeoutMs / attemptsPerRegion).map(report));
    }
    return Futures::sequence(pings);
}

Routine waitUpToTimeout(std::function<bool()> isReady) {
    for (auto frames = FrameRoutineInterval(Millis(timeoutMs)).GetEnumerator(); !isReady() && frames.MoveNext();)
        co_yield nextFrame;
}

Routine collect(Peer peer, ILog& log, Promise<RegionPings> result) {
    const auto refuse = [&](std::string_view pattern) {
        result.complete(RegionPings::Left({format(pattern, Millis(timeoutMs))}));
    };
    // A connection that ends, as one that the relay's host refuses does at once, ends the wait with its cause.
    const auto lost = [&] { return peer->state() == corvex::ClientState::Disconnected; };
    const std::function<bool()> isConnected = [&] {
        return peer->state() == corvex::ClientState::ConnectedToNameServer;
    };
    const std::function<bool()> hasRegions = [&] { return peer->availableRegions().isSome(); };
    const std::function<bool()> connectedOrLost = [&] { return isConnected() || lost(); };
    const std::function<bool()> regionsOrLost = [&] { return hasRegions() || lost(); };
    const auto failure = [&](std::string_view step) {
        const auto cause = peer->lastLoss();
        const bool silent = cause.isNone() || cause.get() == corvex::DisconnectCause::Timeout;
        result.complete(RegionPings::Left({cause ? format("{0} failed: {1}", step, cause.get())
                                                 : format("{0} timed out after {1}", step, Millis(timeoutMs)),
                                           silent}));
    };

    debug(log, "Connecting to name server");
    if (!peer->connectToNameServer()) co_return refuse("networkingPeer.ConnectToNameServer returned false");
    co_yield waitUpToTimeout(connectedOrLost);
    if (!isConnected()) co_return failure("Connecting to name server");

    debug(log, "Getting regions: {0}", peer->state());
    if (!peer->requestRegions()) co_return refuse("networkingPeer.GetRegions returned false");
    co_yield waitUpToTimeout(regionsOrLost);
    if (!hasRegions()) co_return failure("Getting regions");

    debug(log, "Getting pings");
    const auto firstFailure = std::make_shared<std::string>();
    const Future<std::vector<RegionAndPing>> measured = getPings(peer->availableRegions().get(), log, firstFailure);
    // Each ping keeps its own limit, so the wait ends by itself.
    co_yield frameRoutineWait(measured);
    const std::vector<RegionAndPing> pings = measured.value().get();
    const bool allSilent =
        std::ranges::all_of(pings, [](const RegionAndPing& ping) { return ping.pingMs == timeoutMs; });
    if (!allSilent) co_return result.complete(RegionPings::Right(pings));
    // A ping that failed, as a refused one does, says why, and is the relay's.
    if (!firstFailure->empty())
        co_return result.complete(RegionPings::Left({format("All region pings failed: {0}", *firstFailure)}));
    // The name server answered before the pings, but a line may drop in between: only a name server that still
    // answers now, if only with a refusal, says that the line works and it is the relays that do not.
    debug(log, "Connecting to name server again");
    bool silent = true;
    if (peer->connectToNameServer()) {
        co_yield waitUpToTimeout(connectedOrLost);
        const auto cause = peer->lastLoss();
        silent = !isConnected() && (cause.isNone() || cause.get() == corvex::DisconnectCause::Timeout);
    }
    result.complete(RegionPings::Left({"All region pings == timeout!", silent}));
}

} // namespace

Future<RegionPings> collectRegionPings(const corvex::ClientSettings& settings, ILog& log) {
    debug(log, "Setting up networking peer");
    const Peer peer = std::make_shared<corvex::RelayClient>(settings);
    debug(log, "Starting event loop.");
    const FrameRoutinePtr eventLoop = ASync::EveryFrame([peer] { return peer->service(), true; });

    Promise<RegionPings> promise;
    const Future<RegionPings> result = Future<>::async(promise);
    result.onComplete([peer, eventLoop, &log](const RegionPings&) {
        peer->disconnect();
        debug(log, "Stopping event loop.");
        eventLoop->stop();
    });
    ASync::StartFrameRoutine(collect(peer, log, promise));
    return result;
}

Future<Try<RegionAndPing>> pingSocket(const corvex::Region& region, int attempts, int maxMillisecondsPerPing) {
    using Measured = Try<Option<int>>;
    const Try<corvex::Endpoint> relay = locate(region.hostAndPort);
    if (relay.isError()) return Future<>::successful(Try<RegionAndPing>(relay.unsafeException()));

    Promise<Measured> promise;
    const Future<Measured> measured = Future<>::async(promise);
    ASync::StartFrameRoutine(measure(relay.unsafeGet(), attempts, maxMillisecondsPerPing, promise));
    // Each attempt waits for its answer at most its share of the limit, so the routine keeps the limit of the line by
    // itself; a race against the clock would count the frames of a busy machine too, and fail pings that came in time.
    const int limit = attempts * maxMillisecondsPerPing;
    return measured.map([code = region.code, limit](const Measured& mean) {
        return mean.map([&](Option<int> value) { return RegionAndPing{code, value.getOrElse(limit)}; });
    });
}

Try<Option<std::string>> resolveHost(const std::string& hostname) {
    return F::doTry([&] {
        const std::vector<std::string> addresses = corvex::lookUpHost(hostname);
        return addresses.empty() ? None : some(addresses.front());
    });
}

} // namespace game
