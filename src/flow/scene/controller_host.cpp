// The menu controller as the event handling sees it, and the controller's members that hand over to the handling.
#include "flow/events/event_stream_handling.h"
#include "flow/scene/menu_controller.h"
#include "game/character/animations/game_config_init.h"
#include "game/match/loading/map_loading_controller.h"
#include "online/session/session.h"
#include "platform/engine/system/application.h"

namespace flow {

namespace {

// Captures its own copy of the rank table and a handle to the config instead of the session, so
// the function does not refer back to the session when a match calls it. The table turns an MMR
// into a rank index, and the config turns that index into the sprite.
MatchSettings::GetIconForRank rankIcons(const LoggedInSession& session) {
    const auto table = session.serverGameConfig().mmrRanks;
    const Handle<GameConfigAsset> config = session.gameConfig();
    return std::make_shared<const std::function<Handle<Sprite>(MMR)>>(
        [table, config](MMR mmr) { return config->getIconForRank(table.getIndex(mmr)); });
}

/// The match reward screen as the handling shows it.
class RewardScreen final : public IRewardScreen {
public:
    // Shares ownership, so the screen lives at least as long as this adapter. screen() gives out
    // the same object that show() acts on.
    explicit RewardScreen(std::shared_ptr<MatchRewardScreen::Init> screen) : screen_(std::move(screen)) {}
    MenuScreenPtr screen() const override { return screen_; }
    Future<Unit> onFinish() const override { return screen_->onFinish(); }
    Option<PendingKeysToChestAnimation> afterRewardsAnimationData() const override {
        return screen_->afterRewardsAnimationData();
    }
    void show(GameScreenController& sc, std::function<void()> onFinish) override {
        screen_->show(sc, std::move(onFinish));
    }

private:
    std::shared_ptr<MatchRewardScreen::Init> screen_;
};

/// The screen set's party banner, bound to the controller's tracker on first use.
class PartyBanner final : public IPartyNotification {
public:
    // Holds no state of its own: what is shown, accepted or pending is kept by the banner
    // component, and the calls go straight to it.
    explicit PartyBanner(Handle<PartyNotification> banner) : banner_(banner) {}
    void show(const std::string& inviterName, Level level, Handle<CharacterDataAsset> character) override {
        banner_->show(inviterName, level, character);
    }
    Observable<bool> onAcceptClicked() const override { return banner_->onAcceptClicked(); }
    void setRequestPending() override { banner_->setRequestPending(); }
    void hide() override { banner_->hide(); }
    RxVal<bool> shown() const override { return banner_->shown(); }

private:
    Handle<PartyNotification> banner_;
};

/// The screen set's wheel of fortune.
class SpinWheel final : public ISpinWheelScreen {
public:
    explicit SpinWheel(std::shared_ptr<SpinWheelScreen::Init> screen) : screen_(std::move(screen)) {}
    MenuScreenPtr screen() const override { return screen_; }
    void spin(const SpinArgs& args) override {
        // SpinArgs carries the winning place as a plain byte, as spinWheel fills it from the
        // reply. It is turned back into a typed index here, and a byte that names no place on the
        // wheel throws before the screen is touched.
        const auto result = Same8<>::Index_::fromUInt(args.result);
        if (!result) throw ArgumentException(format("No wheel item {0}", args.result));
        screen_->spin({result.get(), args.canBeDoubled, EventCallback<bool>(args.onAnimationDone)});
    }
    void setServerHandlingStarted() override { screen_->setServerHandlingStarted(); }
    void rewardDoubled() override { screen_->rewardDoubled(); }

private:
    std::shared_ptr<SpinWheelScreen::Init> screen_;
};

} // namespace

/// Over the controller's members and its screen set. The screens that this build's screen set does not offer yet
/// are null, which the handling reports.
class MainEntryPoint::Init::EventsHost final : public MenuHost {
public:
    // Borrows the controller, which must outlive the host. Apart from the two adapters cached
    // below, members are read from it at each call, so one that is replaced later is seen by the
    // next call.
    explicit EventsHost(Init& owner) : o_(owner) {}

    LoggedInSession& session() override { return *o_.session; }
    GameScreenController& screenController() override { return *o_.sc; }
    EventStream screenEvents() override { return o_.screenEvents; }
    AtLeastOne waitingForServer() override { return o_.waitingForServer; }
    ILog& log() override { return o_.log; }
    std::span<const CharacterDataAsset::Init> characters() override { return o_.cfg->characters; }
    CharacterDataAsset::Init selectedCharacter() override {
        const auto selected = o_.selectedCharacter.value();
        // With no selection the first configured character stands in, so the config must list at
        // least one.
        return selected ? selected.get() : o_.cfg->characters.front();
    }
    RxRef<bool> weaponSkillTreePopupActive() override { return o_.weaponSkillTreePopupActive; }
    // Returned by reference, so a change made by the handling lands in the initializer itself.
    Option<GoogleInitializerData>& nextGoogleSignIn() override { return o_.initializer.maybeGoogleData; }

    void setActivePopup(std::shared_ptr<IPopup> popup) override { o_.setActivePopup(std::move(popup)); }
    bool closePopup() override { return o_.closePopup(); }
    Option<std::shared_ptr<IPopup>> openPopup() override { return o_.activePopup().value(); }

    void restartGame(Option<PendingActionPtr> pending) override {
        Init::restartGame(&o_.session->globalSession(), std::move(pending));
    }
    void normalInit() override { o_.normalInit(); }
    void normalInitNicknameSet() override { o_.normalInitNicknameSet(); }
    void quitApplication() override { Application::quit(); }
    void openUrl(const std::string& url) override { Application::openURL(url); }
    MatchSettings::GameFinished gameFinished(RunServerMatchFinished report) override {
        // The qualifier matters: a bare gameFinished would find this override first and call
        // itself.
        return MainEntryPoint::gameFinished(std::move(report));
    }
    void localSessionInit(std::shared_ptr<Local> local, MatchSettings::GameFinished finished,
                          MatchSettings::MapLoaded mapLoaded,
                          std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> quests,
                          LocalInputArgs input) override {
        const auto& config = o_.session->serverGameConfig();
        MainEntryPoint::LocalSession args;
        args.descriptor = std::move(local);
        args.gameFinished = std::move(finished);
        args.analytics = o_.session->globalSession().gameInit().analytics();
        args.onMapLoaded = std::move(mapLoaded);
        args.dailyQuests = std::move(quests);
        // The callback outlives this method, so it shares ownership of the service it calls
        // instead of pointing at a local.
        const auto friends = std::make_shared<SessionFriendService>(o_.session->friendService());
        args.setFriendStatus = [friends](const IFriendStatus& status) { friends->setOwnStatus(status); };
        // Converted by number without a check, so the config's values have to match those of
        // game::ShowInGameStats.
        args.showInGameStats = static_cast<game::ShowInGameStats>(config.showInGameStats);
        args.getIconForRank = rankIcons(*o_.session);
        args.showPlayerLevels = config.showPlayerLevels;
        args.showBotIcons = config.showBotIcons;
        args.localInputArgs = std::move(input);
        MainEntryPoint::localSessionInit(std::move(args));
    }
    void playReplay(const qel::replays::ReplayParser::Parsed& parsed) override {
        const auto replay = std::make_shared<Replay>(parsed);
        // A replay has no result to send, so its report does nothing and hands back a future that
        // is already complete; whatever waits for it can go on at once.
        const RunServerMatchFinished reportNothing = [](const MatchResults&) {
            return Future<Unit>::successful(Unit());
        };
        // Built on the empty settings, with just the finish handler and the rank icons supplied.
        const MatchSettings settings = MatchSettings::empty().copy(
            None, some(MainEntryPoint::gameFinished(reportNothing)), some(rankIcons(*o_.session)));
        MapLoadingController::loadMapAndLaunchGame(replay, settings, o_.session->gameConfig());
    }
    Future<Unit> playIntroSlideshow() override { return o_.backing->playIntroSlideshow(); }
    Option<Future<GoogleSignInAPI::Outcome>> signInWithGoogle() override {
        return GoogleSignInAPI::signInWithGoogle(o_.backing->googleSignInSpinner, o_.tracker, o_.session->analytics(),
                                                 true, false);
    }
    void initTopBar() override { o_.initTopBar(); }

    Future<Unit> doTransition(std::function<void()> between, TransitionType type) override {
        const Handle<ScreenTransitions> shade = o_.backing->screenTransitions;
        if (!shade) {
            // Without a shade the action still runs, right here, and the finished future spares
            // the caller a case of its own.
            between();
            return Future<Unit>::successful(Unit());
        }
        const FrameRoutinePtr routine = shade->doTransition(std::move(between), type);
        // A transition with nothing to fade may be over already.
        if (!routine || routine->finished()) return Future<Unit>::successful(Unit());
        // Turns the routine's end into a future. The body borrows routine by reference and so has
        // to run before this method returns, while the inner callback takes its own copy of the
        // promise for later.
        return Future<Unit>::async(
            [&routine](const Promise<Unit>& done) { (void)routine->onFinish([done] { done.tryComplete(Unit()); }); });
    }
    void setTransitionAlpha(float alpha) override {
        // Without a shade there is nothing to set and the call is dropped.
        if (o_.backing->screenTransitions) o_.backing->screenTransitions->setAlpha(alpha);
    }

    MenuScreenPtr screen(MenuScreen which) override {
        switch (which) {
            case MenuScreen::Main: return o_.screens->mainScreen();
            case MenuScreen::Loading: return o_.screens->loadingScreen();
            case MenuScreen::Armory: return o_.screens->armoryScreen();
            case MenuScreen::Shop: return o_.screens->shopScreen();
            case MenuScreen::CharacterSelection: return o_.screens->characterSelectionScreen();
            case MenuScreen::Settings: return o_.screens->settingsScreen();
            case MenuScreen::Social: return o_.screens->socialScreen();
            case MenuScreen::LevelRewards: return o_.screens->levelRewards();
            case MenuScreen::Leaderboards: return o_.screens->leaderboards();
            // A screen without a case above comes out as null, the same answer as for one that is
            // not offered.
            default: return nullptr;
        }
    }
    MenuScreenPtr characterSkillTree(Handle<CharacterDataAsset> character) override {
        return o_.screens->characterSkillTree(character);
    }
    MenuScreenPtr weaponSkillTree(Handle<RangedWeaponDataAsset> weapon) override {
        // The tree gets the very flag that weaponSkillTreePopupActive() hands to the handling, so
        // both work on the same popup state.
        return o_.screens->weaponSkillTree(weapon, o_.weaponSkillTreePopupActive);
    }
    MenuScreenPtr characterCustomization(const CharacterDataAsset::Init& character, bool showSelectButton) override {
        return o_.screens->characterCustomization(character, showSelectButton);
    }
    MenuScreenPtr shopScrolledTo(ShopSection section) override {
        // The scroll is applied before the screen is returned. This counts on shopScreen() giving
        // the same object on both calls and on the screen set keeping it alive, since the
        // reference here owns nothing.
        auto& shop = *o_.screens->shopScreen();
        switch (section) {
            case ShopSection::toGold: shop.scrollTo(shop.toGold); break;
            case ShopSection::toGems: shop.scrollTo(shop.toGems); break;
            case ShopSection::toDoublers: shop.scrollTo(shop.toDoublers); break;
            case ShopSection::toResearchTokens: shop.scrollTo(shop.toResearchTokens); break;
            case ShopSection::toSkinTokens: shop.scrollTo(shop.toSkinTokens); break;
            case ShopSection::toOffers: shop.scrollTo(shop.toOffers); break;
        }
        return o_.screens->shopScreen();
    }
    MenuScreenPtr socialSearching(const std::string& query) override {
        const auto social = o_.screens->socialScreen();
        // The search is opened first, so the caller receives a screen that has already been given
        // the query.
        social->openSearch(query);
        return social;
    }
    // Switches the social screen to adding friends without returning it or navigating to it; going
    // there is a separate step.
    void showSocialAddFriends() override { o_.screens->socialScreen()->inAddFriendsRx.setValue(true); }
    MenuScreenPtr errorScreen(const std::string& message, const std::string& technical) override {
        return o_.screens->initErrorScreen(message, technical);
    }
    RewardScreenPtr chestRewards(std::vector<RewardsWithMaybeChest> rewards) override {
        // No rewards means no screen, and null tells the caller so. matchRewards has no such case
        // and wraps a screen for any arguments.
        if (rewards.empty()) return nullptr;
        return std::make_shared<RewardScreen>(o_.screens->chestRewards(ChestRewardScreenArgs{std::move(rewards)}));
    }
    RewardScreenPtr matchRewards(const MatchRewardScreenArgs& args) override {
        return std::make_shared<RewardScreen>(o_.screens->matchRewards(args));
    }
    ISpinWheelScreen* spinWheelScreen() override {
        // The adapter is made on the first call and reused after that. The host owns it, so the
        // pointer handed out is good as long as the host lives and must not be deleted.
        if (!wheel_) wheel_ = std::make_unique<SpinWheel>(o_.screens->spinWheelScreen());
        return wheel_.get();
    }
    // Asks the screen set directly, since calling spinWheelScreen() to find out would itself
    // request the screen.
    bool spinWheelScreenCreated() override { return o_.screens->spinWheelScreenCreated(); }

    Handle<MessagePopup> messagePopup() override { return o_.screens->backing->messagePopup(); }
    std::shared_ptr<IPopup> buildUnlockPopup(const UnlockPopupConfig& config, std::function<void()> recreate) override {
        const Handle<UnlockPopup> popup = o_.screens->backing->unlockPopup();
        // Null when the backing has no such popup. Otherwise every call builds a new Init, and
        // nothing is cached here. The inbox and replays popups below follow the same rule.
        if (!popup) return nullptr;
        return std::make_shared<UnlockPopup::Init>(popup, *o_.session->gameConfig(), config, *o_.session,
                                                   o_.screenEvents, EventAction(std::move(recreate)));
    }
    std::shared_ptr<IPopup> buildInboxPopup() override {
        const Handle<InboxPopup> inbox = o_.screens->backing->inboxPopup();
        if (!inbox) return nullptr;
        return std::make_shared<InboxPopup::Init>(inbox, o_.screenEvents, *o_.session);
    }
    std::shared_ptr<IPopup> buildReplaysPopup() override {
        const Handle<ReplaysPopup> popup = o_.screens->backing->replaysPopup();
        if (!popup) return nullptr;
        return std::make_shared<ReplaysPopup::Init>(popup, o_.screenEvents, *o_.session);
    }
    PreparedPopup statsPopup(Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>> data,
                             bool scrollToTop) override {
        // The popup comes with a function that shows it, so nothing is shown by this call and the
        // caller picks the moment. The function holds its own share of the popup and copies of the
        // arguments, and can therefore run after this method has returned. The feedback, VIP and
        // game mode popups below work alike.
        const auto popup = o_.screens->statsPopupInit();
        return {popup, [popup, data, scrollToTop] { popup->show(data, scrollToTop); }};
    }
    PreparedPopup feedbackPopup(bool showCloseButton) override {
        const auto popup = o_.screens->feedbackPopupInit();
        return {popup, [popup, showCloseButton] { popup->show(showCloseButton); }};
    }
    PreparedPopup vipPopup(VipLevel level) override {
        const auto popup = o_.screens->vipPopup();
        return {popup, [popup, level] { popup->show(level); }};
    }
    PreparedPopup gameModesPopup() override {
        const auto popup = o_.screens->gameModesPopupPtr();
        return {popup, [popup] { popup->show(); }};
    }
    void deselectCampaignAndPlayground() override { o_.screens->gameModesPopup().deselectCampaignAndPlayground(); }
    std::function<void(TeamGameMode)> addLocalSelectedGameMode() override {
        // Captures the popup's observable and not the host, so the function can be kept without
        // the host. The set returned by add is wrapped as non-empty and then published through
        // setValue, so subscribers learn of it: with one mode selected, adding a different one
        // publishes both.
        return [modes = o_.screens->gameModesPopup().localSelectedGameModesRx](TeamGameMode mode) {
            if (const auto added = NonEmpty<>::toNonEmpty(modes.value().a().add(mode))) modes.setValue(added.get());
        };
    }
    IPartyNotification* partyNotification() override {
        if (!banner_) {
            const Handle<PartyNotification> banner = o_.screens->partyNotification();
            // Null is not remembered, so a banner that turns up later is found by the next call.
            // Once wrapped, the same adapter is returned from then on.
            if (!banner) return nullptr;
            banner_ = std::make_unique<PartyBanner>(banner);
        }
        return banner_.get();
    }
    bool partyNotificationCreated() override { return o_.screens->backing->partyNotificationCreated(); }
    Option<Handle<Transform>> discordClickZone() override {
        const Handle<TopBar> bar = o_.screens->backing->topBar;
        // Either the bar or its zone may be absent, and both cases give None.
        if (!bar || !bar->discordClickZone) return None;
        return some(Handle<Transform>(&bar->discordClickZone->transform()));
    }
    Option<Handle<Sprite>> discordIcon() override {
        return o_.backing->discordIcon ? some(o_.backing->discordIcon) : None;
    }
    Color resourceColor(NotEnoughResources::Kind kind) override {
        switch (kind) {
            case NotEnoughResources::Kind::SkinTokens: return o_.backing->skinTokenColor;
            case NotEnoughResources::Kind::ResearchTokens: return o_.backing->researchTokenColor;
            case NotEnoughResources::Kind::SoftCurrency: return o_.backing->softCurrencyColor;
            case NotEnoughResources::Kind::HardCurrency: return o_.backing->hardCurrencyColor;
        }
        // Reached just by a value outside the four kinds above.
        return Color::white;
    }

    void startGameClicked() override { o_.matchmakingManager->startGameClicked(); }
    void cancelMatchmaking() override { o_.matchmakingManager->cancelSinglePlayerMatchmakingClicked(); }
    // Looks at the progress value, while inMatchmaking() looks at the state, so one cannot stand
    // in for the other.
    bool matchmakingInProgress() override { return o_.matchmakingManager->matchmakingProgress().value().isSome(); }
    bool inMatchmaking() override { return o_.matchmakingManager->matchmakingState().value().isSome(); }
    void setMatchmakingStateToNone() override { o_.matchmakingManager->setStateToNone(); }
    void startMatchedLocally(const PreMatchStart::Response::Matched& matched, const CampaignStage& stage) override {
        // The stage goes in twice, when the actions are made and when they are run, and has to be
        // the same both times. matchStarted comes before the run.
        const auto actions = o_.matchmakingManager->manager().createMatchedActions(matched, some(stage));
        actions->matchStarted();
        actions->runLocal(some(stage));
    }

private:
    Init& o_;
    std::unique_ptr<PartyBanner> banner_;
    std::unique_ptr<SpinWheel> wheel_;
};

EventStreamHandling& MainEntryPoint::Init::events() {
    // Built on first use. The handling is given a reference to the host, so the host is made first
    // and has to live as long as the handling; neither may be replaced alone. Later calls return
    // the same handling, so the members below all work through one object.
    if (!events_) {
        eventsHost_ = std::make_shared<EventsHost>(*this);
        events_ = std::make_shared<EventStreamHandling>(*eventsHost_);
    }
    return *events_;
}

bool MainEntryPoint::Init::handleEvent(const ScreenEventPtr& event) { return events().handleEvent(event); }
bool MainEntryPoint::Init::handleEventForced(const ScreenEventPtr& event) { return events().handleEventForced(event); }

void MainEntryPoint::Init::handleRequestError(const ServerAPI::RequestError& error) {
    events().handleRequestError(error);
}

void MainEntryPoint::Init::handleExpectedRequestError(const ServerAPI::ExpectedError& error) {
    // The handling takes the bare value, so the wrapper is opened here.
    events().handleExpectedRequestError(error.value);
}

void MainEntryPoint::Init::showErrorScreenForUnhandledErrorAndRestartGame(const std::string& error,
                                                                          bool isNetworkError) {
    events().showErrorScreenForUnhandledErrorAndRestartGame(error, isNetworkError);
}

void MainEntryPoint::Init::playTutorial(const PendingAction::RunTutorial& tutorial) { events().playTutorial(tutorial); }

void MainEntryPoint::Init::initTopBar() {
    // A second call does nothing. When the bar is missing, maybeTopBarInit stays empty, so a later
    // call can still succeed.
    if (maybeTopBarInit) return;
    const Handle<TopBar> bar = screens->backing->topBar;
    if (!bar) return;
    bar->node().setActive(true);
    const auto activeType = activeScreen().map([](const Option<std::shared_ptr<IUsableGameScreen>>& screen) {
        // While no screen is active the bar is treated as on the main screen, since it needs some
        // type at all times.
        return screen ? screen.get()->screenType() : GameScreenType::Main;
    });
    const TopBarSession barSession{session->gameStateRx(), session->playerNickname, session->playerDiscriminator,
                                   session->playerLevel,   session->playerMmr,      Application::isMobilePlatform()};
    maybeTopBarInit = some(std::make_shared<TopBar::Init>(bar, tracker, activeType, screenEvents, barSession,
                                                          dropDownMenuExtended, session->serverGameConfig().mmrRanks,
                                                          *session->gameConfig(), onScreenChanged));
}

void MainEntryPoint::Init::setupPushHandling() { events().setupPushHandling(appPaused); }

void MainEntryPoint::Init::showMessagePopup(const std::string& message, const std::string& info) {
    // An empty info becomes None, so the popup gets no info text instead of a blank one.
    events().showMessagePopup({.message = message, .info = info.empty() ? Option<std::string>() : some(info)});
}

void MainEntryPoint::Init::showMessagePopup(const MessagePopup::Settings& settings) {
    events().showMessagePopup(settings);
}

bool MainEntryPoint::Init::showDiscordPopup(bool manual) { return events().showDiscordPopup(manual); }
void MainEntryPoint::Init::showFeedbackPopup(bool showCloseButton) { events().showFeedbackPopup(showCloseButton); }

void MainEntryPoint::Init::handlePartyInvitation(const FriendServiceManager::PendingPartyInvitation& invitation) {
    events().handlePartyInvitation(invitation);
}

void MainEntryPoint::Init::processPendingError(const IPendingError& error) { events().processPendingError(error); }

Future<Unit> MainEntryPoint::Init::processPendingRewards(const IPendingRewards& rewards) {
    return events().processPendingRewards(rewards);
}

} // namespace flow
