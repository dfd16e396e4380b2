/*
 * Shows one player's result in two stages. `setup` writes the texts, icons and frame at once and
 * switches the panel on; `maybePlayAnimation` then brings in the live character, if the panel
 * holds a display rather than an icon. The character's movement is driven by a per-frame callback
 * that goes on after the spawn routine has ended.
 */
#include "game/screens/victory/victory_character_panel.h"

#include "game/character/display/character_display.h"
#include "game/screens/rewards/progress_bars.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/random.h"
#include "platform/engine/text/rich_text.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

void setWholeNumber(Text& text, auto number) { text.setText(format("{0}", number)); }

// The arguments are copies because the coroutine resumes in later frames, when the caller's row
// may be gone.
Routine showAndAnimate(Handle<VictoryCharacterPanel> panel, Handle<CharacterDisplay> display,
                       VictoryMatchPlayerData data) {
    co_yield nextFrame;
    const Routine appear =
        display->setCharacterWithSpawnAnimation(data.characterData, data.skinItems, data.weapon, true, true);
    co_yield appear;
    // Game time stands still after the match, so the characters move in unscaled time, for as long as the panel lives.
    ASync::EveryFrame(panel, [display] {
        // Checked anew each frame, because the display can be gone or have no character or view at
        // that moment. Such a frame is skipped and the callback still answers true, so movement
        // resumes once they are there.
        if (display && display->currentChar() && display->currentChar().get().view) {
            display->currentChar().get().view->animation->advance(Time::unscaledDeltaTime());
        }
        return true;
    });
}

} // namespace

const std::array<std::string_view, 5>& VictoryCharacterPanel::achievements() {
    static constexpr std::array<std::string_view, 5> titles{"Best bomber", "Most kills", "Immortal", "Unscathed",
                                                            "Runner"};
    return titles;
}

void VictoryCharacterPanel::setup(const VictoryMatchPlayerData& data, bool showTeamPoints,
                                  const RankIconFor& rankIconFor, bool showLevels, const GameConfigAsset& config,
                                  bool showBotIcons) {
    // One flag decides three things below: the bot icon is shown, the level reads as a difficulty,
    // and the rank is hidden.
    const bool botWithIcon = showBotIcons && data.isBot;
    for (const auto& node : teamScore) node->setActive(showTeamPoints);
    botIcon->setActive(botWithIcon);
    nicknameText->setText(RichText::literal(data.name));
    setWholeNumber(*teamScoreText, data.teamPoints);
    setWholeNumber(*killsText, data.kills);
    setWholeNumber(*deathsText, data.deaths);
    CodeEventExts::invoke(data.isLocal ? whenYou : whenNotYou);
    node().setActive(true);

    // A bot whose level is `noBotDifficulty` (0xFFFF) has no label even when `showLevels` is true;
    // a human's label depends on `showLevels` alone. The text is filled in either way, also when
    // its panel is hidden.
    levelTextPanel->setActive((showLevels || botWithIcon) && hasShownLevel(data.level, data.isBot));
    if (botWithIcon) {
        levelText->setText(format("DIF {0}", data.level.oneBased()));
    } else {
        ProgressBarUtills::setProgressLevelText(*levelText, data.level);
    }

    if (const auto achievement = maybeAchievementText.value()) {
        const auto& titles = achievements();
        achievement.get()->setText(titles[Random::range(0, static_cast<int>(titles.size()))]);
        if (const auto parent = achievement.get()->node().parent()) parent->setActive(false);
    }
    // Only the icon case is filled here; a character display is left to `maybePlayAnimation`.
    if (iconOrDisplay.isA()) {
        if (const auto icon = iconOrDisplay.value().leftOrThrow()) icon->setSprite(data.characterData->icon);
    }

    // `rankIconFor` is asked only when there is a rating. Without one the old sprites stay in
    // place, and the nodes are hidden further down.
    const auto picture = data.mmrOpt ? rankIconFor(data.mmrOpt.get()) : Handle<Sprite>();
    if (data.mmrOpt) {
        rankIcon->setSprite(picture);
        rankIconOutline->setSprite(picture);
    }
    // An image without a sprite is a plain box, so a rating without a picture shows no rank.
    const bool showRank = !botWithIcon && data.mmrOpt.isSome() && picture;
    rankIcon->node().setActive(showRank);
    rankIconOutline->node().setActive(showRank);
    border->setSprite(config.getFrameSprites(data.frameIndex).matchEnd);
    border->node().setActive(true);
}

// This is a plain function, not a coroutine, so the checks run at the call. For an icon or a null
// display it returns an empty routine, which lets a caller pass on the result for every panel
// without sorting them first.
Routine VictoryCharacterPanel::maybePlayAnimation(VictoryMatchPlayerData data) {
    if (!iconOrDisplay.isB()) return {};
    const auto display = iconOrDisplay.value().rightOrThrow();
    if (!display) return {};
    return showAndAnimate(this, display, std::move(data));
}

} // namespace game
