/*
 * Picks a map's settings for a game mode out of one optional field per mode. The lookup runs
 * through `find`, and both the throwing accessor and the lists of supported modes build on it, so
 * that support is decided in one place. The pointers and references returned lead into the
 * `GameModes` object and must not outlive it.
 */
#include "sim/data/map/mode_settings.h"

namespace detrix {
namespace {

template <class Settings>
const GameModeSettings* present(const Option<Settings>& settings) {
    // The pointer converts to the shared base, which gives all modes one return type.
    return settings ? &settings.get() : nullptr;
}

} // namespace

constinit const MatchTimeLimit MatchTimeLimit::NO_LIMIT{};

// 3600 frames, a minute, give some(3600), while 0 gives None rather than a limit that has already
// run out.
IntOption MatchTimeLimit::asInt() const { return limit.frames == 0 ? None : some(limit.frames); }

const MapSize& GameModeSettings::mapSize(PlayersInTeam playersInTeam) const {
    return PlayersInTeam_::pick(playersInTeam, _2, _3, _4);
}

const GameModeSettings* GameModes::find(GameMode mode) const {
    // Functions, so that only the mode's own settings are looked at: a step asks often.
    const auto in = [](const auto& settings) { return [&settings] { return present(settings); }; };
    // The settings are matched to modes by position, and this order is not that of the fields.
    return GameModeExts::fold(mode, in(deathmatch), in(bombingRun), in(captureTheFlag), in(payload), in(defender),
                              in(tutorial), in(harvest), in(teamDeathMatch), in(conquest));
}

const GameModeSettings& GameModes::gameModeSettings(GameMode mode) const {
    const GameModeSettings* settings = find(mode);
    if (!settings) fail("Could not get game mode settings for {0}", mode);
    return *settings;
}

std::vector<GameMode> GameModes::supported() const {
    using enum GameMode;
    // Written out by hand: a mode left out here is never listed, even when `find` knows it.
    std::vector modes{Deathmatch, Tutorial, BombingRun,     CaptureTheFlag, Payload,
                      Defender,   Harvest,  TeamDeathmatch, Conquest};
    std::erase_if(modes, [this](GameMode mode) { return !find(mode); });
    return modes;
}

std::vector<std::pair<GameMode, const GameModeSettings*>> GameModes::supportedWithSettings() const {
    std::vector<std::pair<GameMode, const GameModeSettings*>> result;
    // The pointer is never null, as `supported` has already dropped the modes that `find` rejects.
    for (const GameMode mode : supported()) result.emplace_back(mode, find(mode));
    return result;
}

} // namespace detrix
