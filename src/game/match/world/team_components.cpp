/*
 * Turns the match's mode, team size and local team into designer events, active nodes and sprite
 * colours. Components enter a shared set when enabled and leave it when disabled. The
 * TeamComponents functions walk a snapshot of that set, so an event that enables or disables a
 * component does not change the list being walked.
 */
#include "game/match/world/team_components.h"

#include <algorithm>

namespace game {

// The argument order is that of `fold`, not of the struct's fields. All pointers share one type,
// so a swapped pair would still compile and fire another mode's events.
const CodeEvents& GameModeCodeEvent::AllModes::of(GameMode gameMode) const {
    // Pointers, since a case's value is returned by copy.
    return *GameModeExts::fold(gameMode, &deathmatch, &bombingRun, &captureTheFlag, &payload, &defender, &tutorial,
                               &harvest, &teamDeathmatch, &conquest);
}

void GameModeCodeEvent::AllModes::invoke(GameMode gameMode) const { CodeEventExts::invoke(of(gameMode)); }

bool GameModeCodeEvent::GameModeActivateObjects::containsGameMode(GameMode mode) const {
    return gameModes.empty() || std::ranges::find(gameModes, mode) != gameModes.end();
}

bool GameModeCodeEvent::GameModeActivateObjects::containsPlayerCount(PlayersInTeam playersInTeam) const {
    return playerCounts.empty() || std::ranges::find(playerCounts, playersInTeam) != playerCounts.end();
}

// A node is matched when both lists match. Include shows it then; Exclude hides it then and shows
// it otherwise. Exclude with harvest and no player counts hides it in harvest at every team size.
bool GameModeCodeEvent::GameModeActivateObjects::isEnabled(GameMode mode, PlayersInTeam playersInTeam) const {
    if (!containsGameMode(mode)) return type == Type::Exclude;
    const bool counts = containsPlayerCount(playersInTeam);
    return type == Type::Include ? counts : !counts;
}

EnabledSet<GameModeCodeEvent>& GameModeCodeEvent::instances() {
    // Never deleted, so a component disabled during program exit can still remove itself.
    static auto* set = new EnabledSet<GameModeCodeEvent>;
    return *set;
}

void GameModeCodeEvent::init(GameMode gameMode, PlayersInTeam playersInTeam) const {
    onInit.invoke(gameMode);
    for (const auto& entry : enabledInGameModes)
        if (entry.obj) entry.obj->setActive(entry.isEnabled(gameMode, playersInTeam));
}

void GameModeCodeEvent::setBackgroundEnabled(bool enabled) const {
    for (const auto& node : backgroundVisuals)
        if (node) node->setActive(enabled);
}

EnabledSet<TeamCodeEvent>& TeamCodeEvent::instances() {
    static auto* set = new EnabledSet<TeamCodeEvent>;
    return *set;
}

// The "a" events mean that the named team is the player's, not Team::A: with `team` B, passing B
// fires `aTeamEvent`.
void TeamCodeEvent::setYourTeam(Team t) const { CodeEventExts::invoke(t == team ? aTeamEvent : bTeamEvent); }

EnabledSet<TeamSprite>& TeamSprite::instances() {
    static auto* set = new EnabledSet<TeamSprite>;
    return *set;
}

void TeamSprite::setYourTeam(Team t) {
    if (!renderer_) renderer_ = getComponent<SpriteRenderer>();
    if (!renderer_) return;
    const bool mine = t == team;
    renderer_->color = mine ? aTeamColor : bTeamColor;
    // A null sprite changes only the colour and keeps the image already shown.
    if (const auto& sprite = mine ? aTeamSprite : bTeamSprite) renderer_->sprite = sprite;
}

namespace TeamComponents {

void setYourTeam(Team team) {
    for (const auto& sprite : TeamSprite::instances().snapshot()) sprite->setYourTeam(team);
    for (const auto& event : TeamCodeEvent::instances().snapshot()) event->setYourTeam(team);
}

void invokeOnUpdate(GameMode gameMode) {
    for (const auto& event : GameModeCodeEvent::instances().snapshot()) event->onUpdate.invoke(gameMode);
}

void initGameModeEvents(GameMode gameMode, PlayersInTeam playersInTeam) {
    for (const auto& event : GameModeCodeEvent::instances().snapshot()) event->init(gameMode, playersInTeam);
}

} // namespace TeamComponents
} // namespace game
