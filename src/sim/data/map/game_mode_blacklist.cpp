/*
 * Answers whether a mode is blacklisted, and prints the blacklist, from one table that ties each
 * mode to its flag and its short code. Queries, `add` and the text all go through that table, so a
 * new mode needs a flag in `GameModes` and a row here.
 */
#include "sim/data/map/game_mode_blacklist.h"

#include "core/text/sequence_text.h"
#include "sim/data/match/server_game_data.h"

namespace detrix {
namespace {

using Modes = GameModeBlacklist::GameModes;

struct ModeFlag {
    GameMode mode;
    bool Modes::*flag;
    std::string_view code;
};

// The order of the rows is also the order of the codes in the text.
constexpr ModeFlag modeFlags[] = {
    {GameMode::Tutorial, &Modes::tutorial, "tut"},    {GameMode::TeamDeathmatch, &Modes::teamDeathmatch, "tdm"},
    {GameMode::Deathmatch, &Modes::deathmatch, "dm"}, {GameMode::Harvest, &Modes::harvest, "hv"},
    {GameMode::BombingRun, &Modes::bombingRun, "br"}, {GameMode::CaptureTheFlag, &Modes::captureTheFlag, "ctf"},
    {GameMode::Payload, &Modes::payload, "pl"},       {GameMode::Defender, &Modes::defender, "def"},
    {GameMode::Conquest, &Modes::conquest, "cq"},
};

bool Modes::*flagOf(GameMode mode) {
    for (const ModeFlag& entry : modeFlags) {
        if (entry.mode == mode) return entry.flag;
    }
    // A mode without a row is an error, not a mode that counts as allowed.
    failUnknownValue("gm", mode);
}

std::string codesOf(const Modes& modes) {
    std::vector<std::string_view> codes;
    for (const ModeFlag& entry : modeFlags) {
        if (modes.*entry.flag) codes.push_back(entry.code);
    }
    return exts::IEnumerableExts::mkStringEnum(codes);
}

} // namespace

bool GameModeBlacklist::GameModes::isBlacklisted(GameMode mode) const { return this->*flagOf(mode); }

// `flagOf` yields a pointer to a member, so the same lookup serves reading here above and writing
// here.
void GameModeBlacklist::GameModes::add(GameMode mode) { this->*flagOf(mode) = true; }

bool GameModeBlacklist::isBlacklisted(const IServerGameData& gameData) const {
    return isBlacklisted(gameData.gameMode(), gameData.playersInTeam());
}

bool GameModeBlacklist::isBlacklisted(GameMode mode, PlayersInTeam playersInTeam) const {
    // The team size picks the set first, then the mode is looked up in it: with three players in a
    // team, only `_3` matters.
    return PlayersInTeam_::pick(playersInTeam, _2, _3, _4).isBlacklisted(mode);
}

std::string GameModeBlacklist::ToString() const {
    return format("GameModeBlacklist[2 - {0}3 - {1}4 - {2}]", codesOf(_2), codesOf(_3), codesOf(_4));
}

} // namespace detrix
