/*
 * Writes the matchmaking request and reads the reply, which is one of two cases behind a shared
 * pointer to a common interface. The reply's parser looks at "type" first; for a match, the
 * session mode and the match message are then read from that same object. The matched message has
 * no equality of its own, so a chain of helpers compares it part by part for Matched::Equals.
 * Callers tell the cases apart by their dynamic type through the matcher at the end.
 */
#include "online/records/match/pre_match_start.h"

#include "core/exts/enum_utils.h"
#include "online/wire/parsers_u.h"
#include "online/wire/strs.h"
#include "progression/metagame/parsing.h"
#include "reactive/log/log.h"

namespace online::PreMatchStart {
namespace {

namespace matched = qel::replays::matched;

// Compares without regard to order: keys are unique, so equal sizes and a match in b for each
// entry of a leave nothing over in b. {1: x, 2: y} equals {2: y, 1: x}. Without the size test, {1:
// x} would pass as equal to {1: x, 2: y}.
template <class K, class V, class Same>
bool sameEntries(const Dictionary<K, V>& a, const Dictionary<K, V>& b, Same same) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const V* other = b.find(key);
        if (!other || !same(value, *other)) return false;
    }
    return true;
}

// Compares field by field, as do the helpers below; a field that is not listed does not count, so
// two characters differing only in it pass as equal.
bool sameCharacter(const matched::CharacterData& a, const matched::CharacterData& b) {
    return a.skinnedCharacter == b.skinnedCharacter && a.name == b.name && a.character == b.character &&
           sameEntries(a.weapons, b.weapons, std::equal_to<>()) && a.startingWeapon == b.startingWeapon &&
           a.botDifficulty == b.botDifficulty;
}

// The six multipliers must match exactly; there is no tolerance for small differences.
bool sameOverrides(const OverridenTechValues& a, const OverridenTechValues& b) {
    return a.projectileSpeedMultiplier == b.projectileSpeedMultiplier && a.damageMultiplier == b.damageMultiplier &&
           a.meleeDamageMultiplier == b.meleeDamageMultiplier &&
           a.effectStrengthMultiplier == b.effectStrengthMultiplier && a.moveSpeedMultiplier == b.moveSpeedMultiplier &&
           a.receivedDamageMultiplier == b.receivedDamageMultiplier;
}

// Users and bots are matched by their dictionary keys, so a player under another key makes the
// teams differ even when the data is alike.
bool sameTeam(const matched::TeamComposition& a, const matched::TeamComposition& b) {
    const auto sameUser = [](const matched::UserData& x, const matched::UserData& y) {
        return x.nonceHash == y.nonceHash && sameCharacter(x.characterData, y.characterData) && x.level == y.level &&
               x.pastSeasonFrame == y.pastSeasonFrame && x.mmr == y.mmr;
    };
    const auto sameBot = [](const matched::BotData& x, const matched::BotData& y) {
        return sameCharacter(x.characterData, y.characterData) && x.pastSeasonFrame == y.pastSeasonFrame &&
               x.mmr == y.mmr && sameOverrides(x.overridenTechValues, y.overridenTechValues);
    };
    return sameEntries(a.users, b.users, sameUser) && sameEntries(a.bots, b.bots, sameBot);
}

bool sameTeams(const matched::GameModeWithTeams& a, const matched::GameModeWithTeams& b) {
    using NonTeam = matched::GameModeWithTeams::GameModeNonTeamBased;
    using Teams = matched::GameModeWithTeams::GameModeTeamBased;
    // Settles that both hold the same alternative, so the std::get calls below cannot throw.
    if (a.value.index() != b.value.index()) return false;
    if (const auto* x = std::get_if<NonTeam>(&a.value)) {
        const auto& y = std::get<NonTeam>(b.value);
        return x->gameMode == y.gameMode && sameTeam(x->team, y.team);
    }
    const auto& x = std::get<Teams>(a.value);
    const auto& y = std::get<Teams>(b.value);
    // Sides are compared in place: the same two teams with A and B swapped are not equal.
    return x.gameMode == y.gameMode && sameTeam(x.teamA, y.teamA) && sameTeam(x.teamB, y.teamB);
}

/// The message's fields, compared by value: the record itself declares no equality.
bool sameMessage(const matched::Matched& a, const matched::Matched& b) {
    return sameTeams(a.gameModeWithTeams, b.gameModeWithTeams) && a.nonce == b.nonce && a.map == b.map &&
           a.rngSeed == b.rngSeed && a.pointsLimitOverride == b.pointsLimitOverride &&
           a.timeLimitOverride == b.timeLimitOverride;
}

SessionMode readSessionMode(const Config& c) {
    const auto type = c.getString("type");
    // An offline session has no data, so no key besides "type" is read.
    if (type == "offline") return {Either<Offline, Online>::Left({})};
    if (type == "online") {
        // Room and region are required in an online session, while a missing ticket becomes the
        // empty text.
        const auto roomId = c.get("roomId", Config::guidParser());
        const auto region = c.get("region", ParsersU::cloudRegionCode());
        // Our own server's addition, which a reader of the plain session mode passes over.
        return {Either<Offline, Online>::Right({roomId, region, {c.optString("seatTicket").getOrElse("")}})};
    }
    throw ArgumentOutOfRangeException("unknown value", "type", type);
}

} // namespace

JsonObject Request::toJsonObj() const {
    JsonList modes;
    // Walks the enum's values and not the hash set, whose own order is not fixed by the modes;
    // equal sets therefore give the same list.
    for (const auto mode : EnumUtils::GetValues<TeamGameMode>()) {
        if (gameModes.a().contains(mode)) modes.push_back(Strs::teamGameMode().asString(mode));
    }
    JsonObject object;
    object.set("regions", regions.dataJsonObj());
    object.set("gameModes", std::move(modes));
    object.set("settings", settings.dataJsonObj());
    return object;
}

const ConfigParser<SessionMode>& SessionMode::parser() { return objectParser(readSessionMode); }

namespace Response {

const std::shared_ptr<const Canceled>& Canceled::instance() {
    // The constructor is private, which std::make_shared could not reach, so the object is made
    // with new inside the class. Equals compares addresses and relies on this being the only
    // instance.
    static const auto& canceled = immortal(std::shared_ptr<const Canceled>(new Canceled()));
    return canceled;
}

const ConfigParser<std::shared_ptr<const Canceled>>& Canceled::parser() {
    static const auto& parser = immortal(Config::constantParser(instance()));
    return parser;
}

const ConfigParser<IResponsePtr>& Canceled::iResponseParser() {
    // Only the pointer's static type changes; it still points to the one instance, so equality by
    // address holds.
    static const auto& seen =
        immortal(parser().map([](std::shared_ptr<const Canceled> c) -> IResponsePtr { return c; }));
    return seen;
}

// Both parts are read from the same object, the session mode first, so when both are bad it is the
// session mode's error that is thrown.
Matched Matched::readCfg(const Config& config) {
    auto sessionMode = config.get("sessionMode", SessionMode::parser());
    auto message = Message::readCfg(config);
    Matched matched(std::move(sessionMode), std::move(message));
    auto& log = vrk::Log::d();
    // The level is tested first so that the text is not built when debug logging is off.
    if (log.isDebug()) log.debug(format("matched rngSeed = {0}", matched.matched.rngSeed.seed));
    return matched;
}

// Starts from a node and makes the Config itself; readCfg throws on bad input, hence flatMapTry
// and not a plain map.
const ConfigParser<Matched>& Matched::parser() {
    static const auto& parser = immortal(Config::configParser().flatMapTry(readCfg));
    return parser;
}

// Starts from a Config that is already open, which is what the reply's parser holds once it has
// read "type".
const ConfigParser<Matched, Config>& Matched::fromConfigParser() {
    static const auto& parser = immortal(Config::idParser<Config>().flatMapTry(readCfg));
    return parser;
}

const ConfigParser<IResponsePtr, Config>& Matched::iResponseFromConfigParser() {
    static const auto& parser = immortal(fromConfigParser().map(
        [](Matched matched) -> IResponsePtr { return std::make_shared<const Matched>(matched); }));
    return parser;
}

// The cast gives null for a canceled reply, which makes the two unequal before any field is read.
bool Matched::Equals(const IResponse& other) const {
    const auto* that = dynamic_cast<const Matched*>(&other);
    return that && sessionMode == that->sessionMode && sameMessage(matched, that->matched);
}

// Uses only the session mode, nonce and seed. All three take part in Equals, so equal replies hash
// alike; replies that differ only in their map share a hash and are told apart by Equals.
std::int32_t Matched::GetHashCode() const {
    return combineHash(sessionMode.GetHashCode(), combineHash(hashOf(matched.nonce), matched.rngSeed.seed));
}

// The nonce and the teams are left out of the text.
std::string Matched::ToString() const {
    return format("Matched(sessionMode: {0}, matched: Matched(gameMode: {1}, map: {2}, rngSeed: {3}))", sessionMode,
                  matched.gameMode(), matched.map.guid, matched.rngSeed.seed);
}

const ConfigParser<IResponsePtr>& parser() {
    static const auto& parser = immortal(Config::configParser().flatMap([](const ConfigPath& path, const Config& c) {
        const auto type = c.eitherString("type");
        // Errors are returned here as the left side and not thrown, so a missing or ill-typed
        // "type" ends the parse with its own error.
        if (type.isLeft()) return ConfigResult<IResponsePtr>::Left(type.unsafeGetLeft());
        const auto& text = type.unsafeGetRight();
        if (text == "canceled") return ConfigResult<IResponsePtr>::Right(Canceled::instance());
        // The same path and Config are handed on, so errors inside the match are placed relative
        // to this object.
        if (text == "matched") return Matched::iResponseFromConfigParser()(path, c);
        return Config::parseErrorEFor<IResponsePtr>(path, c.root(), format("Unknown type: '{0}'", text));
    }));
    return parser;
}

} // namespace Response

void IResponseMatcher::voidMatch(const IResponse* response,
                                 const std::function<void(const Response::Canceled&)>& canceled,
                                 const std::function<void(const Response::Matched&)>& matched) {
    // A cast of null gives null, so a null reply falls through both tests. Neither class can be
    // derived from, so at most one test succeeds.
    if (const auto* c = dynamic_cast<const Response::Canceled*>(response)) return canceled(*c);
    if (const auto* m = dynamic_cast<const Response::Matched*>(response)) return matched(*m);
}

} // namespace online::PreMatchStart
