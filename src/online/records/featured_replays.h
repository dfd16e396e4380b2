#pragma once

#include <functional>
#include <memory>

#include "core/binary/bytes.h"
#include "core/collections/immutable_list.h"
#include "core/data/forward.h"
#include "core/errors.h"
#include "core/json/json_node.h"
#include "core/time/unix_time.h"
#include "online/base.h"
#include "progression/data/map_guid.h"
#include "progression/metagame/ids.h"
#include "sim/data/match/match_values.h"
#include "sim/values/game_mode.h"

// Recorded matches that players can watch.
namespace online {

namespace GetFeaturedReplay {

struct Request {
    ReplayId id;
    QEL_RECORD(Request, id)

    /// {"id": the replay id's 8-4-4-4-12 text}.
    JsonObject toJsonObj() const;
};

/// Implemented by `NotFound` and `Found`.
class IFeaturedReplayResponse {
public:
    virtual ~IFeaturedReplayResponse() = default;
    virtual std::string ToString() const = 0;
};

using ResponsePtr = std::shared_ptr<const IFeaturedReplayResponse>;

class NotFound final : public IFeaturedReplayResponse {
public:
    static const std::shared_ptr<const NotFound>& instance();
    std::string ToString() const override { return "NotFound()"; }
};

class Found final : public IFeaturedReplayResponse {
public:
    explicit Found(Bytes data) : data(std::move(data)) {}

    /// The stored replay file, as the replay reader takes it.
    const Bytes data;

    bool operator==(const Found& other) const { return data == other.data; }
    std::string ToString() const override { return format("Found(data: [{0} bytes])", data.size()); }
};

namespace Response {

/// {"type": "notFound"} or {"type": "found", "data": Base64 of the replay file}.
const ConfigParser<ResponsePtr>& parser();

} // namespace Response
} // namespace GetFeaturedReplay

namespace IFeaturedReplayResponseMatcher {

void voidMatch(const GetFeaturedReplay::IFeaturedReplayResponse* response,
               const std::function<void(const GetFeaturedReplay::NotFound&)>& notFound,
               const std::function<void(const GetFeaturedReplay::Found&)>& found);

/// A value of neither case throws `ArgumentOutOfRangeException`.
template <class OnNotFound, class OnFound>
auto match(const GetFeaturedReplay::IFeaturedReplayResponse* response, OnNotFound notFound, OnFound found) {
    if (const auto* r = dynamic_cast<const GetFeaturedReplay::NotFound*>(response)) return notFound(*r);
    if (const auto* r = dynamic_cast<const GetFeaturedReplay::Found*>(response)) return found(*r);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", response ? response->ToString() : "null");
}

} // namespace IFeaturedReplayResponseMatcher

namespace ListFeaturedReplays {

struct Replay {
    ReplayId id;
    /// Who recorded it.
    UserId userId;
    std::string username;
    Level level;
    MapGuid map;
    TeamGameMode mode{};
    UpgradableGuid character;
    UnixTime createdOn;
    QEL_RECORD(Replay, id, userId, username, level, map, mode, character, createdOn)

    /// "username" at the top, everything else inside "client".
    static const ConfigParser<Replay>& parser();
    static const ConfigParser<ImmutableArray<Replay>>& listParser();
};

struct Response {
    ImmutableArray<Replay> replays;
    QEL_RECORD(Response, replays)

    /// {"replays": entries, possibly none}.
    static const ConfigParser<Response>& parser();
};

} // namespace ListFeaturedReplays
} // namespace online
