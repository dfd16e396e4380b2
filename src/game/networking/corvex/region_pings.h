#pragma once

#include "core/values/try.h"
#include "game/base.h"
#include "platform/relay/client/relay_client.h"
#include "reactive/futures/future.h"
#include "reactive/log/log.h"

namespace game {

struct RegionAndPing {
    corvex::CloudRegionCode code{};
    std::int32_t pingMs = 0;

    QEL_RECORD(RegionAndPing, code, pingMs)
};

/// Why a measurement failed. `unanswered`: nothing came back at all, neither an answer nor a refusal, as over a line
/// that is cut, or the name server that listed the regions no longer answers once every relay stayed silent, as when
/// the line drops meanwhile; a refusal or a bad answer means that the line works and the relay does not.
struct PingFailure {
    std::string text;
    bool unanswered = false;

    QEL_RECORD(PingFailure, text, unanswered)
};

using RegionPings = Either<PingFailure, std::vector<RegionAndPing>>;

/// Lists the regions over a connection of its own and pings them all at once. A region that does not answer gets
/// 5000; it is an error only when none does. `log` must live until the result is known.
Future<RegionPings> collectRegionPings(const corvex::ClientSettings& settings, ILog& log);

/// The mean of the answered attempts but the first, each from its send to its answer's arrival, and each waiting at
/// most `maxMillisecondsPerPing` of that; without any, the whole time allowed.
Future<Try<RegionAndPing>> pingSocket(const corvex::Region& region, int attempts, int maxMillisecondsPerPing);

Try<Option<std::string>> resolveHost(const std::string& hostname);

} // namespace game
