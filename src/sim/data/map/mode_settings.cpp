#include "sim/data/map/mode_settings.h"

namespace detrix {
namespace {

template <class Settings>
const GameModeSettings* present(const Option<Settings>& settings) {
    return settings ? &settings.get() : nullptr;
}

} // namespace

constinit const MatchTimeLimit MatchTimeLimit::NO_LIMIT{};

IntOption MatchTimeLimit::asInt() const { return limit.frames == 0 ? None : some(limit.frames); }

const MapSize& GameModeSettings::mapSize(PlayersInTeam playersInTeam) const {
    return PlayersInTeam_::pick(playersInTeam, _2, _3, _4);
}

const GameModeSettings* GameModes::find(GameMode mode) const {
    return GameModeExts::fold(mode, present(deathmatch), present(bombingRun), present(captureTheFlag), present(payload),
                              present(defender), present(tutorial), present(harvest), present(teamDeathMatch),
                              present(conquest));
}

const GameModeSettings& GameModes::gameModeSettings(GameMode mode) const {
    const GameModeSettings* settings = find(mode);
    if (!settings) fail("Could not get game mode settings for {0}", mode);
    return *settings;
}

std::vector<GameMode> GameModes::supported() const {
    using enum GameMode;
    std::vector modes{Deathmatch, Tutorial, BombingRun,     CaptureTheFlag, Payload,
                      Defender,   Harvest,  TeamDeathmatch, Conquest};
    std::erase_if(modes, [this](GameMode mode) { return !find(mode); });
    return modes;
}

std::vector<std::pair<GameMode, const GameModeSettings*>> GameModes::supportedWithSettings() const {
    std::vector<std::pair<GameMode, const GameModeSettings*>> result;
    for (const GameMode mode : supported()) result.emplace_back(mode, find(mode));
    return result;
}

} // namespace detrix
