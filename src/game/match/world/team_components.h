#pragma once

#include "game/match/world/enabled_set.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "sim/values/game_mode.h"
#include "sim/values/team.h"
#include "toolkit/code_events/code_event.h"

// Components that designers place on a map to react to the match's mode and to the local player's team.

namespace game {

/// Designer events for the mode of the match, and nodes that only some modes and team sizes show.
class GameModeCodeEvent final : public SceneComponent {
public:
    /// One array of events for each mode.
    struct AllModes {
        CodeEvents tutorial, deathmatch, teamDeathmatch, harvest, bombingRun, captureTheFlag, payload, defender,
            conquest;
        QEL_FIELDS(tutorial, deathmatch, teamDeathmatch, harvest, bombingRun, captureTheFlag, payload, defender,
                   conquest)

        /// Fires the mode's events in order; throws `ArgumentOutOfRangeException` for a value that is no mode.
        void invoke(GameMode gameMode) const;
        const CodeEvents& of(GameMode gameMode) const;
    };

    struct GameModeActivateObjects {
        enum class Type { Include, Exclude };

        Handle<SceneNode> obj;
        Type type = Type::Include;
        /// Empty matches every mode, and every team size.
        std::vector<GameMode> gameModes;
        std::vector<PlayersInTeam> playerCounts;
        QEL_FIELDS(obj, type, gameModes, playerCounts)

        bool isEnabled(GameMode mode, PlayersInTeam playersInTeam) const;
        bool containsGameMode(GameMode mode) const;
        bool containsPlayerCount(PlayersInTeam playersInTeam) const;
    };

    AllModes onInit, onUpdate;
    std::vector<GameModeActivateObjects> enabledInGameModes;
    std::vector<Handle<SceneNode>> backgroundVisuals;
    QEL_FIELDS(onInit, onUpdate, enabledInGameModes, backgroundVisuals)

    static EnabledSet<GameModeCodeEvent>& instances();

    /// Once, as the match's view is built.
    void init(GameMode gameMode, PlayersInTeam playersInTeam) const;
    void setBackgroundEnabled(bool enabled) const;

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
};
QEL_ENUM_NAMES(GameModeCodeEvent::GameModeActivateObjects::Type, Include, Exclude)

/// Fires one array of events for the team that it names, and the other for the other team.
class TeamCodeEvent final : public SceneComponent {
public:
    Team team{};
    CodeEvents aTeamEvent, bTeamEvent;
    QEL_FIELDS(team, aTeamEvent, bTeamEvent)

    static EnabledSet<TeamCodeEvent>& instances();

    /// `t` is the team of the character that the camera follows.
    void setYourTeam(Team t) const;
    void invokeA() const { setYourTeam(Team::A); }
    void invokeB() const { setYourTeam(Team::B); }

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }
};

/// Colours its node's sprite, and may swap it, by whether the team it names is the local player's.
class TeamSprite final : public SceneComponent {
public:
    Team team{};
    Color aTeamColor = Color::white, bTeamColor = Color::white;
    Handle<Sprite> aTeamSprite, bTeamSprite;
    QEL_FIELDS(team, aTeamColor, bTeamColor, aTeamSprite, bTeamSprite)

    static EnabledSet<TeamSprite>& instances();

    void setYourTeam(Team t);
    void setATeamColor() { setYourTeam(Team::A); }
    void setBTeamColor() { setYourTeam(Team::B); }

private:
    void onEnable() override { instances().add(this); }
    void onDisable() override { instances().remove(this); }

    Handle<SpriteRenderer> renderer_;
};

namespace TeamComponents {

/// What the player controller does at each view update: the sprites, then the team events, for the team of the
/// character it shows. Both fire again at every call, not only when the team changes.
void setYourTeam(Team team);
/// The `onUpdate` events of every mode event for the match's mode.
void invokeOnUpdate(GameMode gameMode);
/// `init` on every mode event, as the match's view is built.
void initGameModeEvents(GameMode gameMode, PlayersInTeam playersInTeam);

} // namespace TeamComponents
} // namespace game
