#pragma once

#include "game/match/hud/match_player_data.h"
#include "game/match/hud/team_sprites.h"
#include "platform/engine/text/text.h"

namespace game {

/// A function from a rating to its rank picture.
using RankIcon = std::function<Handle<Sprite>(const MMR&)>;

/// One player's row of a team score list.
class TeamScoreListItem final : public SceneComponent {
public:
    Handle<Text> nickName, score, kills, deaths;
    Handle<Image> icon, rankIcon;
    Handle<SceneNode> iconSelection, backgroundSelection, botIcon;
    QEL_FIELDS(nickName, score, kills, deaths, icon, rankIcon, iconSelection, backgroundSelection, botIcon)

    /// `isBot` is already combined with whether bot icons are shown.
    void set(const MatchPlayerData& data, Color localColor, Color defaultColor, bool showScore, bool isBot,
             const RankIcon& rankIconFor, bool showLevel);
    void setActive(bool active) { node().setActive(active); }

    /// "name <size=50%>DIF n" for a bot, "name " with "<size=50%>LVL n" when levels show, for a player.
    static std::string nickNameText(const MatchPlayerData& data, bool isBot, bool showLevel);
};

/// One team's column of the scoreboard: a title and a row for each of its players.
class TeamScoreList final : public SceneComponent {
public:
    std::vector<TeamCustomImageSprites> teamSprites;
    Handle<Text> teamNameText;
    Handle<SceneNode> teamName, scoreColumnName;
    /// In display order; their number is the list's capacity.
    std::vector<Handle<TeamScoreListItem>> items;
    Color localPlayerColor = Color::yellow, otherPlayersColor = Color::white;
    Color titleMyTeam = Color::green, titleEnemyTeam = Color::red;
    QEL_FIELDS(teamSprites, teamNameText, teamName, scoreColumnName, items, localPlayerColor, otherPlayersColor,
               titleMyTeam, titleEnemyTeam)

    /// Shows the players of `maybeTeam` (those without a team when none), in the given order.
    void set(const std::vector<MatchPlayerData>& players, bool isMyTeam, bool showScore, const RankIcon& rankIconFor,
             bool showLevel, bool showBotIcons, Option<Team> maybeTeam);
    void setMyTeam(bool isMyTeam);
};

} // namespace game
