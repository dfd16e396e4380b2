#pragma once

#include "game/character/display/character_display.h"
#include "game/screens/rewards/timeline_players.h"
#include "game/screens/victory/match_player_data.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/code_events/code_event.h"

namespace game {

class GameConfigAsset;

/// One player's panel on the victory screen.
class VictoryCharacterPanel final : public SceneComponent {
public:
    /// The character's icon, or the character itself.
    using EitherIconOrCharacterDisplay = KestrumEither<Handle<Image>, Handle<CharacterDisplay>>;
    using RankIconFor = std::function<Handle<Sprite>(MMR)>;

    Handle<Text> nicknameText, levelText, teamScoreText, killsText, deathsText;
    UiTextOption maybeAchievementText;
    EitherIconOrCharacterDisplay iconOrDisplay;
    Handle<SceneNode> botIcon, levelTextPanel;
    std::vector<Handle<SceneNode>> teamScore;
    std::vector<Handle<CodeEvent>> whenYou, whenNotYou;
    Handle<Image> rankIcon, rankIconOutline, border;
    QEL_FIELDS(storedAs(nicknameText, "_nicknameText"), storedAs(levelText, "_levelText"),
               storedAs(teamScoreText, "_teamScoreText"), storedAs(killsText, "_killsText"),
               storedAs(deathsText, "_deathsText"), storedAs(maybeAchievementText, "_maybeAchievementText"),
               storedAs(iconOrDisplay, "_iconOrDisplay"), storedAs(botIcon, "_botIcon"),
               storedAs(levelTextPanel, "_levelTextPanel"), storedAs(teamScore, "_teamScore"),
               storedAs(whenYou, "_whenYou"), storedAs(whenNotYou, "_whenNotYou"), storedAs(rankIcon, "_rankIcon"),
               storedAs(rankIconOutline, "_rankIconOutline"), storedAs(border, "_border"))

    /// Fills the panel with one player and shows it.
    void setup(const VictoryMatchPlayerData& data, bool showTeamPoints, const RankIconFor& rankIconFor, bool showLevels,
               const GameConfigAsset& config, bool showBotIcons);
    /// Shows the character with its spawn animation, then keeps it moving in unscaled time for as long as the panel
    /// lives. Ends at once for a panel that shows an icon.
    Routine maybePlayAnimation(VictoryMatchPlayerData data);

    /// The achievement titles, one picked at random.
    static const std::array<std::string_view, 5>& achievements();
};

} // namespace game
