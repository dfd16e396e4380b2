#pragma once

#include "game/match/loading/local_session_testing.h"
#include "toolkit/loading/scene_refs.h"

namespace game {

class MapAsset;

/// Plays one map against bots over and over: each time its scene starts, a local match begins, and when that match
/// is over and its finish screen closed, the scene loads again. The number of players is that of the local session
/// settings; their mode, character and starting weapon apply too when they are set.
class MapLoadingTester final : public LocalSessionTesting {
public:
    RuntimeSceneRef _testerScene;
    Handle<MapAsset> _mapToTest;
    QEL_FIELDS(_testerScene, _mapToTest)

    /// A map to test in place of the scene's, by name, for this run.
    static Option<std::string>& mapOverride();
    /// How many matches to play before quitting; 0 plays on for ever. When it is set, each match prints its results as
    /// one line of JSON when it ends, or when the program quits during it.
    static std::int32_t& matchesBeforeQuit();
    /// Whether each finish screen is left by itself, for a run that nobody watches.
    static bool& unattended();
    /// The matches finished so far in this run.
    static std::int32_t& finishedMatches();
    /// Counts a finished match, and answers whether the program should quit after it.
    static bool countFinishedMatch();
    /// Where each match's replay is written, gzipped, as the match goes; empty for none.
    static std::string& recordTo();

    /// The bots beside the local player: a stored count below 1 counts as 1 player.
    static std::int32_t botsFor(std::int32_t players) { return std::max(players, 1) - 1; }

protected:
    void start() override;
};

} // namespace game
