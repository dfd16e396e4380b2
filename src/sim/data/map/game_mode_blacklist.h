#pragma once

#include <string>

#include "core/fields/fields.h"
#include "sim/state/fwd.h"
#include "sim/values/game_mode.h"

namespace detrix {

/// The modes in which a map object does not exist, for two, three and four players in a team.
struct GameModeBlacklist {
    struct GameModes {
        bool tutorial = false, teamDeathmatch = false, deathmatch = false, harvest = false, bombingRun = false;
        bool captureTheFlag = false, payload = false, defender = false, conquest = false;

        bool isBlacklisted(GameMode mode) const;
        void add(GameMode mode);

        /// In files: a list of modes.
        void readField(const AssetNode& node, const FieldContext& context);
    };

    GameModes _2, _3, _4;

    bool isBlacklisted(const IServerGameData& gameData) const;
    bool isBlacklisted(GameMode mode, PlayersInTeam playersInTeam) const;
    std::string ToString() const;

    /// In files a list of modes applies to every team size.
    void readField(const AssetNode& node, const FieldContext& context);
    QEL_FIELDS(_2, _3, _4)
};

} // namespace detrix
