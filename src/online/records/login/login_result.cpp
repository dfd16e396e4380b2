/*
 * Parses the server's answers to a login: the version mismatch, and the full result with tokens,
 * game state, stored data, inbox and configuration. Fields are read one after another into a
 * single result, and only the list of credited match reports may be malformed without failing the
 * login. Equality, hash and text each cover a different set of the fields.
 */
#include "online/records/login/login_result.h"

#include "progression/metagame/parsing.h"
#include "reactive/log/log.h"

namespace online {

const ConfigParser<VersionMismatch>& VersionMismatch::parser() {
    return objectParser([](const Config& c) {
        auto requiredVersion = c.getString("requiredVersion");
        return VersionMismatch{std::move(requiredVersion), Url(c.getString("updateLink"))};
    });
}

const ConfigParser<LoginResult>& LoginResult::parser() {
    return objectParser([](const Config& c) {
        // Read ahead of the other fields because the game state's parser takes it as an argument.
        const MMR mmr{c.getInt("mmr")};
        LoginResult result;
        result.userId = c.get("userId", UserId::parser());
        result.loginToken = c.get("loginToken", Config::guidParser());
        result.sessionToken = c.get("sessionToken", Config::guidParser());
        result.newState = c.get("state", GameState::parser(mmr));
        result.serverStoredData = c.get("serverStoredData", ServerStoredData::parser());
        result.inboxMessages = c.get("inbox", InboxMessage::listParser());
        // Receives the whole reply, not the value under one key as the reads above do.
        result.serverGameConfig = ServerGameConfig::read(c);
        static const auto& ids = immortal(Config::listParser(Config::guidParser()));
        // Absent from an older server's reply. A bad one costs no more than rewards shown twice, so the login stands.
        if (c.root().asObject()->find("creditedMatchReports")) {
            // `eitherGet` returns the error as a value, so it can be logged here and the list left
            // at its default, whereas a failed `get` would end the parse.
            const auto credited = c.eitherGet("creditedMatchReports", ids);
            if (credited.isRight())
                result.creditedMatchReports = credited.unsafeGetRight();
            else
                vrk::Log::d().warn(
                    format("Login reply: malformed creditedMatchReports, read as none: {0}", credited.unsafeGetLeft()));
        }
        return result;
    });
}

const ConfigParser<Option<SpecialOffer>>& LoginResult::optParserSpecialOffer() { return SpecialOffer::optParser(); }

// A missing state on either side, or on both, also makes the results unequal, so this cannot be
// used to detect an unchanged login.
bool LoginResult::operator==(const LoginResult& other) const {
    // The state's own equality, which answers false even for itself.
    const bool sameState = newState && other.newState && qel::lib::equals(*newState, *other.newState);
    return userId == other.userId && loginToken == other.loginToken && sessionToken == other.sessionToken &&
           sameState && serverGameConfig == other.serverGameConfig && serverStoredData == other.serverStoredData &&
           inboxMessages == other.inboxMessages && creditedMatchReports == other.creditedMatchReports;
}

std::int32_t LoginResult::GetHashCode() const {
    std::int32_t hash = hashOf(userId);
    // A missing state contributes 0. The credited match reports are left out, so results that
    // differ only there share a hash, which the hash contract permits.
    for (const std::int32_t field : {hashOf(loginToken), hashOf(sessionToken), newState ? newState->GetHashCode() : 0,
                                     hashOf(serverGameConfig), hashOf(serverStoredData), hashOf(inboxMessages)}) {
        hash = combineHash(hash, field);
    }
    return hash;
}

// The login and session tokens are left out of the text, as are the credited match reports.
std::string LoginResult::ToString() const {
    return format(
        "LoginResult(userId: {0}, newState: {1}, serverGameConfig: {2}, serverStoredData: {3}, "
        "inboxMessages: {4})",
        userId.asString(), newState ? newState->ToString() : "null", serverGameConfig, serverStoredData, inboxMessages);
}

} // namespace online
