#include "game/match/hud/match_hud.h"

#include "game/components/effects/indicator.h"
#include "game/data/assets/game_config_asset.h"
#include "game/data/assets/world_assets.h"
#include "game/match/hud/team_scores.h"
#include "platform/engine/scene/node.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "toolkit/widgets/layouts.h"

namespace game {

MatchHud::MatchHud(Handle<GameWindow> window, IDisposableTracker& tracker, const LocalPlayerData& localPlayer,
                   RxVal<Option<Viewport>> viewport, Handle<GameConfigAsset> config, Settings settings)
    : window_(window), localPlayer_(&localPlayer), viewport_(viewport), settings_(std::move(settings)) {
    GameWindow& w = *window_;
    w.init(settings_.showConquestScoreUI, settings_.canvasCamera, settings_.mainCamera);
    overtimeColorText_ = format(w.overtimeTemplate, hexRGB(w.overtimeColor));

    if (const auto screen = w.node().getComponentInChildren<KilledByScreen>(true)) {
        killedBy_ =
            std::make_unique<KilledByScreen::Init>(screen, tracker, settings_.showLevels, settings_.showBotIcons);
    }
    screenEffects_ = std::make_unique<ScreenEffects::Init>(w.screenEffects, tracker);
    if (w.miniMap) {
        if (settings_.hideMiniMap) {
            w.miniMap->disableMiniMap();
        } else {
            miniMap_ = std::make_unique<MiniMap::Init>(w.miniMap, localPlayer, settings_.miniMapZone,
                                                       settings_.miniMapTextures, settings_.miniMapOffset);
            // The killed-by panel takes the minimap's corner of the screen.
            if (killedBy_) {
                killedBy_->isHidden().subscribe(tracker,
                                                [map = miniMap_.get()](bool hidden) { map->setActive(hidden); });
            }
        }
    }

    const GameConfigSections::TeamsData teams = config ? config->teamsData : GameConfigSections::TeamsData();
    statusMessages_ = std::make_unique<StatusMessagesController>(
        tracker, w.message, w.messageTemplate, w.messagesTransform, localPlayer, teams, w.messagesLayout);
    if (w.message) {
        RectTransform& rect = w.message->rectTransform();
        const float y = settings_.showConquestScoreUI         ? w.yForMessagesConquest
                        : settings_.mode == GameMode::Harvest ? w.harvestBar.messagesY
                                                              : w.yForMessagesOtherGameModes;
        rect.setAnchoredPosition({rect.anchoredPosition().x, y});
        w.message->setText("");
    }
    const GameConfigSections::Indicators numbers = config ? config->indicatorsData : GameConfigSections::Indicators();
    indicators_ = std::make_unique<IndicatorsController>(numbers, viewport_);

    if (w.scoreGo) w.scoreGo->setActive(!settings_.showConquestScoreUI);
    if (w.conquestScore) w.conquestScore->setActive(settings_.showConquestScoreUI);
    if (settings_.hideTeamScores) {
        for (const auto& node : {w.messages, w.scoreGo, w.conquestScore, w.harvestBar.panel}) {
            if (node) node->setActive(false);
        }
        if (w.messagesTransform) w.messagesTransform->node().setActive(false);
        for (const auto& icon : w.conquestIcons) {
            if (icon) icon->setActive(false);
        }
    } else {
        teamScores_.subscribe(tracker, [this](const Option<TeamScores>& scores) {
            if (scores) window_->setTeamScore(scores.get());
        });
        const bool harvest = settings_.mode == GameMode::Harvest;
        if (w.harvestBar.panel) w.harvestBar.panel->setActive(harvest);
        if (harvest) {
            if (w.harvestBar.barA) w.harvestBar.barA->setFillAmount(0);
            if (w.harvestBar.barB) w.harvestBar.barB->setFillAmount(0);
            if (settings_.swapHarvestImages && w.harvestBar.imageA && w.harvestBar.imageB) {
                const auto spriteA = w.harvestBar.imageA->sprite();
                w.harvestBar.imageA->setSprite(w.harvestBar.imageB->sprite());
                w.harvestBar.imageB->setSprite(spriteA);
            }
        }
        for (std::size_t i = 0; i < w.conquestIcons.size(); ++i) {
            if (w.conquestIcons[i])
                w.conquestIcons[i]->setActive(settings_.mode == GameMode::Conquest &&
                                              static_cast<std::int32_t>(i) < settings_.conquestOutposts);
        }
    }
}

void MatchHud::onUpdate(const Frame* current) {
    if (current) statusMessages_->update(*current);
    indicators_->update();
}

void MatchHud::onUpdateDtx(const Frame& f) {
    DetrixCharacterInstance* instance = nullptr;
    const Character* local = nullptr;
    if (!localPlayer_->getCharacters(&f, instance, local)) {
        if (miniMap_) miniMap_->update(f);
        return;
    }
    if (const auto scores = teamScoresOf(f, *local, settings_.mode)) teamScores_.setValue(scores);
    if (killedBy_) {
        if (const auto seconds = respawnSecondsOf(f, *local)) killedBy_->updateRespawnTimer(seconds.get());
    }
    const bool teamBased = GameModeExts::isTeamBased(settings_.mode);
    score_.setValue(pointsOf(f, *local, teamBased));
    position_.setValue(placeOf(f, *local, teamBased));
    if (miniMap_) miniMap_->update(f);
    screenEffects_->update(f, *local);
    if (settings_.mode == GameMode::Conquest && local->team.isSome()) {
        const auto& states = f.Global().gameModeState.conquest().outpostsStates;
        const auto& icons = window_->conquestIcons;
        const std::int32_t count =
            std::min({static_cast<std::int32_t>(icons.size()), settings_.conquestOutposts, states.size()});
        for (std::int32_t i = 0; i < count; ++i) {
            if (const auto& icon = icons[static_cast<std::size_t>(i)])
                updateOutpostIcon(*icon, states[i], local->team.value());
        }
    }
}

void MatchHud::spawnForCharacter(std::uint32_t value, Vector2 position, IndicatorType type,
                                 const CharacterView& shownFor, EntityRefCharacter character) {
    const auto& viewport = viewport_.value();
    if (!viewport || !viewport.get().kestrumCharacter()) return;
    if (viewport.get().kestrumCharacter()->binding.get() != &shownFor) return;
    indicators_->spawnIndicator(static_cast<std::int32_t>(std::min<std::uint32_t>(value, INT32_MAX)), position, type,
                                character);
}

void MatchHud::characterDamaged(const Character& character, float hp) {
    screenEffects_->characterDamaged(character, hp);
}

void MatchHud::addMessage(const PlayerControllerHud::KillMessage& message) {
    statusMessages_->addMessage(message.text, None, TextBorder::Black, message.leftImage, message.rightImage,
                                message.rightBorderOfYourTeam, message.leftBorderOfYourTeam);
}

void MatchHud::showKilledBy(const PlayerControllerHud::KilledByUser& killer, float seconds) {
    if (!killedBy_) return;
    KilledByScreen::UserData user;
    user.skinData = killer.skinnedCharacter;
    user.weapon = killer.weapon;
    user.username = killer.userName;
    user.deadFrom = static_cast<KilledByScreen::DeathSource>(killer.deadFrom);
    user.level = Level(static_cast<std::uint32_t>(std::max(killer.level, 0)));
    user.score = static_cast<std::uint32_t>(std::max(killer.score, 0));
    user.isBot = killer.isBot;
    killedBy_->toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Left(user), seconds);
}

void MatchHud::showKilledByMob(Handle<MobDataAsset> mob, float seconds) {
    if (killedBy_)
        killedBy_->toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Right({mob}), seconds);
}

Option<FillAndColor> MatchHud::heatFillAndColor(const Character& character) const {
    if (!window_->inventory) return None;
    const RangedWeaponState& weapon = character.inventory.ranged;
    const RangedWeaponData* data = weapon.weapon.asset();
    return some(window_->inventory->heatFillAndColor(weapon, data ? data->overheatAt : FP{}));
}

} // namespace game
