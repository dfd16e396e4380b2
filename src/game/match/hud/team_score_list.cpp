/*
 * Fills the scoreboard's rows from match data. `TeamScoreList::set` hides its rows, then gives the
 * wanted team's players in turn to `TeamScoreListItem::set`, which writes texts, pictures and
 * markers and takes its name line from `nickNameText`. The row objects are reused between calls,
 * so a row is rewritten before it is shown again.
 */
#include "game/match/hud/team_score_list.h"

#include "core/text/format.h"
#include "platform/engine/text/rich_text.h"
#include "progression/data/assets/character_data_asset.h"

namespace game {

std::string TeamScoreListItem::nickNameText(const MatchPlayerData& data, bool isBot, bool showLevel) {
    // Judged by `data.isBot`, not by the parameter: a bot whose icon is switched off takes the
    // player branch below, yet its level still counts as a bot's here.
    const bool hasLevel = hasShownLevel(data.level, data.isBot);
    const std::string name = RichText::literal(data.name);
    if (isBot) return hasLevel ? format("{0} <size=50%>DIF {1}", name, data.level.oneBased()) : name;
    std::string text = format("{0} ", name);
    if (showLevel && hasLevel) text += format("<size=50%>LVL {0}", data.level.oneBased());
    return text;
}

void TeamScoreListItem::set(const MatchPlayerData& data, Color localColor, Color defaultColor, bool showScore,
                            bool isBot, const RankIcon& rankIconFor, bool showLevel) {
    const Color color = data.isLocal ? localColor : defaultColor;
    const auto label = [&](const Handle<Text>& text, const std::string& value) {
        if (!text) return;
        text->setText(value);
        text->setColor(color);
    };
    label(nickName, nickNameText(data, isBot, showLevel));
    // Caps the unsigned points at 2147483647, so 3000000000 is shown as 2147483647.
    label(score, format("{0}", std::min<std::uint32_t>(data.teamPoints, INT32_MAX)));
    label(kills, format("{0}", data.kills));
    label(deaths, format("{0}", data.deaths));
    if (icon) icon->setSprite(data.characterData ? data.characterData->icon : nullptr);
    if (iconSelection) iconSelection->setActive(data.isLocal);
    if (backgroundSelection) backgroundSelection->setActive(data.isLocal);
    if (score) score->node().setActive(showScore);
    if (botIcon) botIcon->setActive(isBot);
    if (rankIcon) {
        // An empty `rankIconFor` must not be called; it counts as having no picture, which hides
        // the icon below.
        const Handle<Sprite> picture = data.mmrOpt && rankIconFor ? rankIconFor(data.mmrOpt.get()) : nullptr;
        if (data.mmrOpt) rankIcon->setSprite(picture);
        // An image without a picture is a plain square.
        rankIcon->node().setActive(data.mmrOpt.isSome() && !isBot && picture);
    }
}

void TeamScoreList::setMyTeam(bool isMyTeam) {
    for (const auto& sprites : teamSprites) sprites.setMyTeam(isMyTeam);
    if (teamNameText) teamNameText->setColor(isMyTeam ? titleMyTeam : titleEnemyTeam);
}

void TeamScoreList::set(const std::vector<MatchPlayerData>& players, bool isMyTeam, bool showScore,
                        const RankIcon& rankIconFor, bool showLevel, bool showBotIcons, Option<Team> maybeTeam) {
    for (const auto& item : items) {
        if (item) item->setActive(false);
    }
    const NullableTeam team = maybeTeam;
    std::size_t row = 0;
    for (const auto& player : players) {
        if (player.team != team) continue;
        if (row >= items.size()) break;
        // A null item still uses up its row: with items {a, null, c} the second matching player is
        // dropped and the third lands in c.
        if (const auto& item = items[row++]) {
            item->set(player, localPlayerColor, otherPlayersColor, showScore, showBotIcons && player.isBot, rankIconFor,
                      showLevel);
            item->setActive(true);
        }
    }
    setMyTeam(isMyTeam);
    // Without a team the title is emptied whatever `isMyTeam` says; the flag still picks the
    // colours in `setMyTeam`.
    if (teamNameText) teamNameText->setText(!maybeTeam ? "" : isMyTeam ? "Your team" : "Enemy team");
    if (teamName) teamName->setActive(maybeTeam.isSome());
    if (scoreColumnName) scoreColumnName->setActive(showScore);
}

} // namespace game
