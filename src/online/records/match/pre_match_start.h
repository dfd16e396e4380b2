#pragma once

#include <functional>
#include <memory>

#include "core/values/guid.h"
#include "online/records/match/matchmaking_values.h"
#include "platform/relay/region.h"
#include "records/matched/matched.h"
#include "sim/values/game_mode.h"

// What the client asks for when it enters matchmaking, and what it is told back.

namespace online::PreMatchStart {

struct Request {
    Regions regions;
    NonEmpty<ImmutableHashSet<TeamGameMode>> gameModes;
    MatchmakingSettings settings;
    QEL_RECORD(Request, regions, gameModes, settings)

    /// {"regions", "gameModes" (texts, in the modes' order), "settings"}.
    JsonObject toJsonObj() const;
};

/// A match played locally against bots.
struct Offline {
    QEL_RECORD(Offline)
};

/// What proves to the relay that the connection is the player whose seat in the room it asks for. Its text is never
/// shown, so that no log hands another the seat.
struct SeatTicket {
    std::string text;

    bool operator==(const SeatTicket&) const = default;
    std::int32_t GetHashCode() const { return hashOf(text); }
    std::string ToString() const { return "SeatTicket(<hidden>)"; }
};

/// A match in a room of the relay service, with the player's ticket for its seat there; empty where the server gave
/// none.
struct Online {
    Guid roomId;
    corvex::CloudRegionCode region{};
    SeatTicket seatTicket;
    QEL_RECORD(Online, roomId, region, seatTicket)
};

struct SessionMode {
    Either<Offline, Online> v;
    QEL_RECORD(SessionMode, v)

    /// By "type": "offline", or "online" with "roomId", "region" and, where the server gives one, "seatTicket".
    static const ConfigParser<SessionMode>& parser();
};

/// Either case of the reply.
class IResponse {
public:
    virtual ~IResponse() = default;
    virtual bool Equals(const IResponse& other) const = 0;
    virtual std::int32_t GetHashCode() const = 0;
    virtual std::string ToString() const = 0;
};

using IResponsePtr = std::shared_ptr<const IResponse>;

namespace Response {

/// Matchmaking was called off. Only `instance` exists.
class Canceled final : public IResponse {
public:
    static const std::shared_ptr<const Canceled>& instance();
    /// Any node: the one instance.
    static const ConfigParser<std::shared_ptr<const Canceled>>& parser();
    static const ConfigParser<IResponsePtr>& iResponseParser();

    bool Equals(const IResponse& other) const override { return this == &other; }
    std::int32_t GetHashCode() const override { return 0; }
    std::string ToString() const override { return "Canceled()"; }

private:
    Canceled() = default;
};

class Matched final : public IResponse {
public:
    using Message = qel::replays::matched::Matched;

    Matched() = default;
    Matched(SessionMode sessionMode, Message matched)
        : sessionMode(std::move(sessionMode)), matched(std::move(matched)) {}

    SessionMode sessionMode;
    Message matched;

    /// "sessionMode" beside the matched message's own keys, in one object.
    static const ConfigParser<Matched>& parser();
    static const ConfigParser<Matched, Config>& fromConfigParser();
    static const ConfigParser<IResponsePtr, Config>& iResponseFromConfigParser();
    /// Throws what the readers give as an error.
    static Matched readCfg(const Config& config);

    bool Equals(const IResponse& other) const override;
    bool operator==(const Matched& other) const { return Equals(other); }
    std::int32_t GetHashCode() const override;
    std::string ToString() const override;
};

/// By "type": "canceled" or "matched".
const ConfigParser<IResponsePtr>& parser();

} // namespace Response

namespace IResponseMatcher {

/// Runs the action of the reply's case; nothing for null or a value of neither case.
void voidMatch(const IResponse* response, const std::function<void(const Response::Canceled&)>& canceled,
               const std::function<void(const Response::Matched&)>& matched);

/// Null or a value of neither case throws `ArgumentOutOfRangeException` on "obj".
template <class OnCanceled, class OnMatched>
auto match(const IResponse* response, OnCanceled canceled, OnMatched matched) {
    if (const auto* c = dynamic_cast<const Response::Canceled*>(response)) return canceled(*c);
    if (const auto* m = dynamic_cast<const Response::Matched*>(response)) return matched(*m);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", response ? response->ToString() : "null");
}

} // namespace IResponseMatcher
} // namespace online::PreMatchStart
