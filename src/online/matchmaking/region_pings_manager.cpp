/*
 * Keeps the relay's region pings fresh: `update` starts a measurement once the last has been over
 * for long enough, and `getOrUpdateRegionPings` answers from the last success, the running
 * measurement or a new one. Both go through `startMeasurement`, whose callback writes into the
 * shared state and the last regions. That callback holds the state weakly, so replacing the state
 * in `forget` or destroying the manager cuts off a measurement still under way.
 */
#include "online/matchmaking/region_pings_manager.h"

#include "platform/engine/loop/time.h"
#include "reactive/log/default_scoped_log.h"

namespace online {

struct RegionPingsManager::State {
    /// Real seconds since start-up; 0 before the first measurement has ended.
    float lastTryCompletedAt = 0;
};

namespace {

/// Never destroyed, and bound to no one logger: a measurement may outlive its manager, and the process's manager
/// outlives each default logger set while it lives.
ILog& pingsLog() {
    static auto* const log = new DefaultScopedLog("RegionPingsManager");
    return *log;
}

std::string pingsText(const Regions& regions) {
    std::string text = "[\n  ";
    bool first = true;
    for (const auto& region : regions.regions.a()) {
        if (!first) text += ",\n  ";
        first = false;
        text += toText(region);
    }
    return text + "\n]";
}

} // namespace

corvex::ClientSettings& RegionPingsManager::processSettings() {
    static auto& settings = *new corvex::ClientSettings();
    return settings;
}

namespace {

bool& processManagerMade() {
    static bool made = false;
    return made;
}

} // namespace

RegionPingsManager& RegionPingsManager::instance() {
    // Never destroyed: measurements may complete while the process ends.
    static auto& manager =
        *new RegionPingsManager([](ILog& log) { return collectRegionPings(processSettings(), log); });
    // Tells `followNameServer` that there is a manager to clear; a change of server before the
    // first use then only alters the settings and makes no manager.
    processManagerMade() = true;
    return manager;
}

void RegionPingsManager::followNameServer(const corvex::Endpoint& nameServer) {
    auto& settings = processSettings();
    if (settings.nameServer == nameServer) return;
    pingsLog().info(
        format("The relay's name server is now {0}, was {1}", nameServer.ToString(), settings.nameServer.ToString()));
    // Written before `forget`, so that a measurement started in answer to the cleared regions
    // already uses the new server.
    settings.nameServer = nameServer;
    if (processManagerMade()) instance().forget();
}

void RegionPingsManager::forget() {
    // A measurement under way completes into the old state, which no longer counts.
    state_ = std::make_shared<State>();
    maybeRegionPingsFuture_ = None;
    lastRegions_.setValue(None);
}

// The lambda keeps its own copy of the settings, so `followNameServer`, which changes the
// process's settings, does not reach such a manager.
RegionPingsManager::RegionPingsManager(corvex::ClientSettings settings)
    : RegionPingsManager([settings = std::move(settings)](ILog& log) { return collectRegionPings(settings, log); }) {}

RegionPingsManager::RegionPingsManager(Measure measure)
    : measure_(std::move(measure)), state_(std::make_shared<State>()), lastRegions_(Option<Regions>()) {}

void RegionPingsManager::update() {
    const char* reason = "no future";
    float interval = failureRefreshSeconds;
    if (maybeRegionPingsFuture_) {
        const auto value = maybeRegionPingsFuture_.get().value();
        if (!value) return;
        if (value.get().isRight()) {
            reason = "completed with success";
            interval = successRefreshSeconds;
        } else {
            reason = "completed with failure";
        }
    }
    const float now = Time::realtimeSinceStartup();
    // With no future the short interval applies: at 0.4 seconds since start-up this returns, at 1
    // it goes on to measure. After `forget` at 500 seconds the stored time is 0 again, so 500 - 0
    // passes and the next call measures at once.
    if (now - state_->lastTryCompletedAt < interval) return;
    auto& log = pingsLog();
    if (log.isDebug()) {
        log.debug(format("initiating refresh from {0} because of {1}, now={2}, ", "update", reason, now) +
                  format("last try completed at {0}, refresh interval={1}", state_->lastTryCompletedAt, interval));
    }
    startMeasurement();
}

Future<RegionPingsManager::Result> RegionPingsManager::getOrUpdateRegionPings() {
    // The last success answers even while a refresh runs or after one has failed, so the regions
    // may be older than the refresh interval.
    if (const auto& last = lastRegions_.value()) return Future<Result>::successful(Result::Right(last.get()));
    if (maybeRegionPingsFuture_) {
        const auto& future = maybeRegionPingsFuture_.get();
        const auto value = future.value();
        // A failed measurement is not handed out again: a new one starts at once, without the
        // pause that `update` keeps.
        if (!value || value.get().isRight()) {
            pingsLog().debug("Returning previously collected region pings.");
            return future;
        }
    }
    return startMeasurement();
}

Future<RegionPingsManager::Result> RegionPingsManager::startMeasurement() {
    pingsLog().debug("Collecting region pings");
    const auto measured = measure_(pingsLog()).map([](const RegionPings& pings) -> Result {
        if (pings.isLeft()) return Result::Left(pings.unsafeGetLeft());
        const auto& list = pings.unsafeGetRight();
        // `unsafeNew` below relies on a list that is not empty, which this check guarantees.
        if (list.empty()) return Result::Left({"Collect region pings returned empty region list!"});
        return Result::Right(Regions{NonEmpty<ImmutableArray<RegionAndPing>>::unsafeNew(toImmutableArray(list))});
    });
    measured.onComplete([state = std::weak_ptr(state_), cell = lastRegions_](const Result& result) {
        const auto held = state.lock();
        if (!held) return;
        if (result.isLeft()) {
            pingsLog().debug(format("ping collector error: {0}", result.unsafeGetLeft().text));
        } else {
            pingsLog().debug(format("pings: {0}", pingsText(result.unsafeGetRight())));
            cell.setValue(some(result.unsafeGetRight()));
        }
        held->lastTryCompletedAt = Time::realtimeSinceStartup();
    });
    maybeRegionPingsFuture_ = some(measured);
    return measured;
}

} // namespace online
