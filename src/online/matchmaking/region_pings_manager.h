#pragma once

#include <functional>

#include "game/networking/corvex/region_pings.h"
#include "online/records/match/matchmaking_values.h"
#include "reactive/futures/future.h"
#include "reactive/log/loggers.h"
#include "reactive/values/rx_ref.h"

namespace online {

/// Measures the ping to every relay region, keeps the last success and measures again in the background. One per
/// process; main thread only.
class RegionPingsManager {
public:
    using Result = Either<game::PingFailure, Regions>;
    /// One measurement; it completes on the main thread.
    using Measure = std::function<Future<RegionPings>(ILog& log)>;

    /// A failure is measured again after this long; a success after `successRefreshSeconds`.
    static constexpr float failureRefreshSeconds = 1;
    static constexpr float successRefreshSeconds = 120;

    /// Measures with the relay's name server of `settings`, whose `appId` is the relay service's application id.
    explicit RegionPingsManager(corvex::ClientSettings settings);
    explicit RegionPingsManager(Measure measure);
    RegionPingsManager(const RegionPingsManager&) = delete;
    RegionPingsManager& operator=(const RegionPingsManager&) = delete;

    /// The process's one manager, made at first use with `processSettings`.
    static RegionPingsManager& instance();
    /// The relay that the process's manager measures, and the relay service's application id, read at each
    /// measurement.
    static corvex::ClientSettings& processSettings();
    /// Points the process's measurements at the relay's name server of the game server logged in to. Another one than
    /// before drops what the process's manager measured of the old one, so that its regions are never sent to the new.
    static void followNameServer(const corvex::Endpoint& nameServer);

    RxVal<Option<Regions>> lastRegions() const { return lastRegions_; }

    /// Starts a measurement when the last one has been over for long enough.
    void update();
    /// The last success at once; else the running or succeeded measurement; else a new one.
    Future<Result> getOrUpdateRegionPings();

private:
    struct State;
    /// As new: nothing measured, nothing under way.
    void forget();
    Future<Result> startMeasurement();

    Measure measure_;
    /// Shared with the measurements' callbacks, which may complete after the manager is gone.
    std::shared_ptr<State> state_;
    RxRef<Option<Regions>> lastRegions_;
    Option<Future<Result>> maybeRegionPingsFuture_;
};

} // namespace online
