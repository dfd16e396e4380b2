#include "flow/scene/screens.h"

#include "core/values/rng.h"
#include "game/data/names.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"

namespace flow {
namespace {

void keepInSafeAreaOnAllSides(const Handle<ResizeToSafeAreaOffsets>& resizer, const SceneComponent& component) {
    if (!resizer.get()) return;
    if (const auto rect = component.node().getComponent<RectTransform>()) resizer->addToNegativeOffsetAll(rect);
}

} // namespace

Handle<MessagePopup> Screens::messagePopup() {
    if (!messagePopup_.get()) {
        messagePopup_ = make(messagePopupTemplate);
        keepInSafeAreaOnAllSides(resizeToSafeAreaOffsets, *messagePopup_);
    }
    return messagePopup_;
}

Handle<InboxPopup> Screens::inboxPopup() {
    if (!inboxPopup_.get()) inboxPopup_ = make(inboxPopupTemplate);
    return inboxPopup_;
}

Screens::Init::Init(Args args)
    : backing(args.backing),
      events(args.events),
      cfg(args.cfg),
      gameConfig(args.cfg->game),
      session(args.session),
      selectedCharacter(args.selectedCharacter),
      screensData(args.screensData),
      tracker_(*args.tracker) {
    auto& tracker = tracker_;
    (void)DConsole::instance().registrarOnShow(tracker, "Customization",
                                               [testAllItems = testAllItems](DConsole&, DConsoleRegistrar& registrar) {
                                                   registrar.registerToggle("Test all skin items", testAllItems);
                                               });
    backing->gameModesPopup->node().setActive(false);
    backing->mainScreen->node().setActive(false);
    const Handle<MapAsset> playground = gameConfig->playgroundMap;
    gameModesPopup_ =
        std::make_shared<GameModesPopup::Init>(backing->gameModesPopup, events, GameModesSession::from(*session),
                                               tracker, playground.get() ? playground->guid : MapGuid());
    // The main screen shows the first configured character while the stored one is unknown.
    const auto firstCharacter = cfg->characters.front();
    const auto character = selectedCharacter.map([firstCharacter](const Option<CharacterDataAsset::Init>& selected) {
        return selected.getOrElse(firstCharacter);
    });
    const auto progress = args.matchmakingProgress.map([](const Option<MatchmakingManager::ProgressTime>& p) {
        return p ? some(MatchmakingStateDisplay::ProgressTime{p.get().secondsPassed, p.get().eta})
                 : Option<MatchmakingStateDisplay::ProgressTime>();
    });
    mainScreen_ = std::make_shared<MainScreen::Init>(
        backing->mainScreen, tracker, events, character, MainScreenSession::from(*session), *gameConfig,
        GameNotifications::instance(), progress, args.matchmakingState, gameModesPopup_->canUnlockAny,
        args.showMessagePopup, *gameModesPopup_, args.dropDownMenuExtended, args.isPopupActive,
        args.joinDiscordDisplayed, gameModesPopup_->campaignSelected, args.activeScreen);
    const Handle<Transform> container = backing->screensContainer;
    loadingScreen_ = backing->loading.lazyMap(
        container, [](Handle<LoadingScreen> screen) { return std::make_shared<LoadingScreen::Init>(screen); });
    errorScreen_ = backing->error.lazyMap(container, [](Handle<ErrorScreen> screen) { return screen; });
    auto& settings = GameSettings::instance();
    const Handle<ResizeToSafeAreaOffsets> safeArea = backing->resizeToSafeAreaOffsets;
    armoryScreen_ = backing->armoryScreen.lazyMap(container, [this](Handle<ArmoryScreen> screen) {
        return std::make_shared<ArmoryScreen::Init>(screen, tracker_, events, gameConfig->weapons, *session);
    });
    characterSelectionScreen_ =
        backing->characterSelection.lazyMap(container, [this, safeArea](Handle<CharacterSelectionScreen> screen) {
            keepInSafeAreaOnAllSides(safeArea, *screen);
            const auto first = cfg->characters.front();
            const auto character = selectedCharacter.map(
                [first](const Option<CharacterDataAsset::Init>& selected) { return selected.getOrElse(first); });
            return std::make_shared<CharacterSelectionScreen::Init>(screen, tracker_, events, *session, *cfg,
                                                                    character);
        });
    settingsScreen_ = backing->settings.lazyMap(container, [this, &settings](Handle<SettingsScreen> screen) {
        return std::make_shared<SettingsScreen::Init>(screen, tracker_, settings, *gameConfig,
                                                      SettingsSession::of(*session), events);
    });
    socialScreen_ = backing->social.lazyMap(
        container, [this, showMessagePopup = args.showMessagePopup](Handle<SocialScreen> screen) {
            const auto table = session->serverGameConfig().mmrRanks;
            const Handle<GameConfigAsset> config = gameConfig;
            return std::make_shared<SocialScreen::Init>(
                screen, tracker_, SocialSession::of(*session), showMessagePopup, events,
                [table, config](MMR mmr) { return config->getIconForRank(table.getIndex(mmr)); });
        });
    levelRewards_ = backing->levelRewards.lazyMap(container, [this, safeArea, popupActive = args.isPopupActive](
                                                                 Handle<LevelRewardsScreen> screen) {
        keepInSafeAreaOnAllSides(safeArea, *screen);
        return std::make_shared<LevelRewardsScreen::Init>(screen, tracker_, *session, events, *gameConfig, popupActive);
    });
    leaderboards_ = backing->leaderboards.lazyMap(container, [this, safeArea](Handle<LeaderboardsScreen> screen) {
        keepInSafeAreaOnAllSides(safeArea, *screen);
        return std::make_shared<LeaderboardsScreen::Init>(
            screen, tracker_, LeaderboardsSource::of(session->serverApi()), gameConfig, session->userId(),
            session->serverGameConfig().mmrRanks, events);
    });
}

std::string Screens::Init::randomNickname() const {
    const auto [next, number] = Rng::now().nextIntInRangeT(10, 99);
    (void)next;
    const auto& names = gameConfig->startingPlayerNames;
    return names.get() ? names->random() + std::to_string(number) : "Player" + std::to_string(number);
}

std::shared_ptr<SelectUsernameScreen::Init> Screens::Init::createSelectUsernameScreen(
    const Option<std::string>& initialName) {
    const auto screen = backing->selectUsername.instantiate(backing->screensContainer);
    return std::make_shared<SelectUsernameScreen::Init>(screen, gameConfig->maxNicknameLength, events,
                                                        initialName ? initialName.get() : randomNickname());
}

std::shared_ptr<NewGameModeUnlockedScreen::Init> Screens::Init::newGameModeUnlocked(TeamGameMode mode) {
    const auto screen = backing->newGameModeUnlocked.instantiate(backing->screensContainer);
    return std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, mode);
}

std::shared_ptr<ErrorScreen::Init> Screens::Init::initErrorScreen(const std::string& message) {
    return std::make_shared<ErrorScreen::Init>(errorScreen_->strict(), events, message);
}

} // namespace flow
