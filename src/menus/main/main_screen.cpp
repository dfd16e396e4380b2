/*
 * Binds the main menu's scene nodes to the logged-in session. `MainScreenSession::from` reduces
 * the session to the values and callbacks the screen reads, and the `MainScreen::Init` constructor
 * subscribes the nodes to them through one tracker. Most clicks leave as events on the shared
 * stream; party and chat actions call methods of `Init`. Reactive values such as `campaignInPlay_`
 * feed several bindings, so the constructor's order matters: the party flags come before
 * `bindChats`, and the matchmaking display before `bindPlayArea`. `maybeInviteToPartyPopup` links
 * opening, closing and the back button.
 */
#include "menus/main/main_screen.h"

#include "core/functional/f.h"
#include "core/text/utf8.h"
#include "menus/framework/screen_events.h"
#include "menus/main/dev_tools.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/client_identity.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

using Type = ScreenEvents::SimpleButton::Type;

namespace {
/// The engine's keyboard, as shortcuts read it.
struct KeyboardQuery {
    // These forward to the static `Input` calls and hold no state, so the frame callback can build
    // a fresh `KeyboardQuery{}` each time it checks the shortcut.
    bool getKey(KeyCode key) const { return Input::getKey(key); }
    bool getKeyDown(KeyCode key) const { return Input::getKeyDown(key); }
    bool getKeyUp(KeyCode key) const { return Input::getKeyUp(key); }
};
} // namespace

// Driven by `campaignInPlay_`, so joining a party moves the character to its multiplayer position
// even while the campaign stays selected.
void MainScreen::setCampaignOn(bool active) {
    mainCharacter->node().getComponent<RectTransform>()->setAnchoredPosition(active ? mainCharacterPositionCampaign
                                                                                    : mainCharacterPositionMultiplayer);
    onCampaign.apply(active);
}

// The session must already be owned by a `shared_ptr`, because `shared_from_this` throws
// otherwise. The two callbacks that need the whole session hold it weakly, so keeping this struct
// does not keep a logged-out session alive.
MainScreenSession MainScreenSession::from(online::LoggedInSession& session) {
    MainScreenSession s;
    s.gameStateRx = session.gameStateRx();
    s.playerLevel = session.playerLevel;
    s.playerNickname = session.playerNickname;
    s.userId = session.userId();
    s.friendService = session.friendService();
    // A raw pointer to the session's own config, not a copy: it is valid only as long as that
    // config is.
    s.serverGameConfig = &session.serverGameConfig();
    s.newTutorialConceptCanBeIntroduced = session.newTutorialConceptCanBeIntroduced;
    s.firstTimePlayTutorialShouldStart = session.firstTimePlayTutorialShouldStart;
    s.activeUiTutorialOpt = session.activeUiTutorialOpt;
    s.reminders = {session.currentPoolKeysRx, session.maxChestKeys, session.passiveIncomePerSecond,
                   session.gameStateRx(), session.hasFreeShopOffersRx};
    // Pins the session for the length of the call. Once the session is gone the answer is a
    // constant false, so a caller always gets a usable value and the dot stays off.
    s.technologiesDot = [weak = std::weak_ptr(session.shared_from_this())](const UpgradableGuid& guid) {
        const auto pinned = weak.lock();
        return pinned ? pinned->dotNotifications().technologiesNotificationDotState(guid, *pinned)
                      : RxVal<bool>::constant(false);
    };
    s.stages = StageSelectorSession::from(session);
    s.quests = DailyQuestsSession::of(session);
    // The manager is looked up when the callback runs, not while the session struct is being
    // filled.
    s.regionPings = [] { return RegionPingsManager::instance().getOrUpdateRegionPings(); };
    // An edit that arrives after the session is gone is dropped silently; `edit` is then not
    // called at all.
    s.editState = [weak = std::weak_ptr(session.shared_from_this())](const std::function<void(GameState&)>& edit) {
        if (const auto pinned = weak.lock()) pinned->editState(edit);
    };
    // The platform and build flags are read once here. The screen tests only these plain bools, so
    // its behaviour can be varied by filling the struct differently.
    s.isStandalone = ClientPlatform::current().isStandalone();
    s.isDebugBuild = Application::isDebugBuild();
    s.isEditor = Application::isEditor();
    return s;
}

// Gives text only while there is still room for more team modes. With a maximum of 3, two selected
// modes give "2/3" and three give an empty string, as do deathmatch and the campaign.
std::string MainScreen::Init::gameModesCount(const IGameModes& modes, std::int32_t maxToSelect, bool campaign) {
    if (campaign) return {};
    return GameModesMatcher::match(
        modes,
        [maxToSelect](const GameModes::TeamGameModes& team) {
            // The size is converted to a signed 32-bit number so that the comparison with
            // `maxToSelect` is between equal types.
            const auto selected = static_cast<std::int32_t>(team.modes.a().size());
            return selected >= maxToSelect ? std::string() : format("{0}/{1}", selected, maxToSelect);
        },
        [](const GameModes::Deathmatch&) { return std::string(); });
}

// `rankedSelectionEnabled` silences only the team modes: with it off they give an empty string
// whatever `ranked` says, while deathmatch is still named.
std::string MainScreen::Init::gameModeCategory(const IGameModes& modes, bool ranked, bool rankedSelectionEnabled) {
    return GameModesMatcher::match(
        modes,
        [&](const GameModes::TeamGameModes&) {
            if (!rankedSelectionEnabled) return std::string();
            return std::string(ranked ? "Ranked" : "Training");
        },
        [](const GameModes::Deathmatch&) { return std::string("Deathmatch"); });
}

// Always fills in `PartyData`, so this suits party seats only. `youAreLeader` describes the viewer
// and `member.isLeader` the member shown; the two differ when a leader looks at another member's
// seat.
CharacterPanel::Data MainScreen::Init::panelData(const PartyUserStateYourView& member, bool youAreLeader) {
    const auto& user = member.state;
    return {user.level,     UpgradableGuidU::getCharacterKestrumAsset(user.character),
            user.skinParts, UpgradableGuidU::getWeaponKestrumAsset(user.startingWeapon),
            user.userId,    some(CharacterPanel::PartyData{user.name, member.isLeader, youAreLeader, user.lobbyState})};
}

// Members are initialised in the order the class declares them, not in the order of this list.
// `events` and `session` must stay declared before `selectedStageIdx`, and `campaignSelected_`
// before `campaignInPlay_`, because the later ones read the earlier. After the list, use the
// members: `events_`, `parts` and `campaignSelected` have been moved from.
MainScreen::Init::Init(Handle<MainScreen> backing, IDisposableTracker& tracker, EventStream events_,
                       RxVal<CharacterDataAsset::Init> selectedCharacter, const MainScreenSession& session_,
                       const game::GameConfigAsset& gameConfig, const GameNotifications& notifications,
                       RxVal<Option<ProgressTime>> matchmakingProgress,
                       RxVal<Option<MatchmakingState>> matchmakingState, RxVal<bool> canUnlockGameMode,
                       ShowPopup showPopup, GameModesPopup::Init& gameModesPopup, RxVal<bool> dropDownMenuExtended,
                       RxVal<bool> isPopupActive, RxVal<bool> joinDiscordDisplayed, RxVal<bool> campaignSelected,
                       RxVal<Option<GameScreenType>> activeScreen, MainScreenParts parts)
    : GameScreen<MainScreen>(backing, GameScreenType::Main),
      events(std::move(events_)),
      session(session_),
      selectedStageIdx(backing->stageSelector->init(tracker, events, session.stages, activeScreen)),
      showPopup_(std::move(showPopup)),
      parts_(std::move(parts)),
      campaignSelected_(std::move(campaignSelected)),
      campaignInPlay_(RxValOps::zip(campaignSelected_, session.friendService->inPartyRx,
                                    [](bool campaign, bool inParty) { return campaign && !inParty; })),
      log_("MainScreen", Log::d()) {
    const auto& friends = *session.friendService;
    session.newTutorialConceptCanBeIntroduced.setValue(true);
    backing->devButtonsPanel->setActive(session.isDebugBuild);

    // 2. Plain buttons.
    const std::array<std::pair<Handle<SceneNode>, Type>, 8> buttons{
        {{backing->buttonCustomize, Type::CustomizeCharacter},
         {backing->buttonSwitch, Type::SwitchCharacter},
         {backing->buttonMyCharacter, Type::SwitchCharacter},
         {backing->buttonSignOut, Type::SignOut},
         {backing->buttonGameModes, Type::GameModes},
         {backing->clickZoneBelowPlayButton, Type::GameModes},
         {backing->buttonUpgrades, Type::CharacterUpgrades},
         {backing->buttonReplays, Type::Replays}}};
    // Some types appear twice on purpose: the character itself and the switch button both send
    // `SwitchCharacter`, and the zone below the play button acts as a second game-modes button.
    for (const auto& [node, type] : buttons) {
        // The handler copies the stream and the type, since the loop variables and the table are
        // gone by the time a click comes.
        UIExts::uiClick(node).subscribe(tracker, [events = events, type](Unit) { events.push(toEvent(type)); });
    }
    // 3. The restart shortcut, checked every frame.
    tracker.track(ASync::EveryFrame([backing, events = events] {
        // The callback can outlast the scene node, so the handle is tested before each use and
        // false is returned once it is dead.
        if (!backing) return false;
        if (backing->restartGameShortcut.getKeyDown(KeyboardQuery{})) events.push(toEvent(Type::RestartGame));
        return true;
    }));
    // 4.
    UIExts::uiClick(backing->clickZonePoolTokens).subscribe(tracker, [events = events](Unit) {
        events.push(makeEvent<ScreenEvents::InformationMessage>(ScreenEvents::InformationMessage::Type::PoolTokens));
    });
    // 5. A party's members stay in view.
    campaignInPlay_.subscribe(tracker, [backing](bool campaign) { backing->setCampaignOn(campaign); });
    // 7. Leave party, and the unlock mark of the game-modes button.
    UIExts::uiClick(backing->buttonLeaveParty).subscribe(tracker, [this](Unit) { leavePartyClicked(); });
    canUnlockGameMode.subscribe(tracker, [backing](bool can) { backing->canUnlockGameMode->setState(can); });

    // 8. The chats and the chat panel's party settings.
    searchingForParty = friends.state().map([](const Option<FriendServiceManager::State>& state) {
        return state.isSome() && state.get().maybeParty.isLeft() && bool(state.get().maybeParty.unsafeGetLeft());
    });
    // `maybeParty` is an either: left carries the searching flag, right the party itself. The side
    // is tested before each unsafe getter, so at most one of the two values is true, and both are
    // false without a state.
    publicParty = friends.state().map([](const Option<FriendServiceManager::State>& state) {
        return state.isSome() && state.get().maybeParty.isRight() &&
               bool(state.get().maybeParty.unsafeGetRight().openParty());
    });
    // Needs `searchingForParty` and `publicParty` assigned above, because it hands both to the
    // chat panel.
    bindChats(tracker);

    // 9. Only inside the editor: the developers' cheats.
    if (session.isEditor && session.editState) {
        MainScreenCheats::addButtons(tracker, backing->addDev, gameConfig, session.editState);
    }

    // 10. The first-time play tutorial.
    armPlayTutorial(tracker, joinDiscordDisplayed, isPopupActive);

    // 11-13. The party view, the play area and the matchmaking counter.
    bindParty(tracker, selectedCharacter);
    // Must precede `bindPlayArea`, which dereferences `matchmakingDisplay` to follow its
    // visibility.
    matchmakingDisplay = std::make_unique<MatchmakingStateDisplay::Init>(backing->matchmakingStateDisplay, tracker);
    // Captures the raw pointer: this object owns the display, so `matchmakingDisplay` must not be
    // reset while the subscription lives.
    matchmakingProgress.subscribe(tracker, [display = matchmakingDisplay.get()](const Option<ProgressTime>& progress) {
        display->updateState(progress);
    });
    matchmakingState.subscribe(tracker, [this](const Option<MatchmakingState>& state) {
        // The level is tested first so that the state is not formatted when debug logging is off.
        if (log_.willLog(LogLevel::DEBUG)) log_.debug(format("Matchmaking state: {0}", state));
    });
    bindPlayArea(tracker, matchmakingState);

    // 14. The selected character's level.
    RxValOps::zip(selectedCharacter, session.gameStateRx,
                  [](const CharacterDataAsset::Init& character, const std::shared_ptr<GameState>& state) {
                      // Pairs the character with its own XP, so the level is worked out again both
                      // when another character is selected and when the game state changes.
                      return std::pair{character, state->upgradableState(character.asset->guid).xp};
                  })
        .subscribe(tracker, [backing](const std::pair<CharacterDataAsset::Init, XP>& pair) {
            const auto level = pair.first.asset->levelFormula.apply(pair.second);
            backing->mainCharacterLevel->setXPAndLevel(level);
        });

    // 15. No replays in a party.
    friends.maybePartyRx.subscribe(
        tracker, [backing](const Option<Party>& party) { backing->buttonReplays->setActive(party.isNone()); });

    // 16. The invite popup: every empty seat's add button opens it, and a full party closes it.
    if (backing->invitePopupSlot) backing->invitePopupSlot->setActive(false);
    if (backing->inviteToPartyPopup) {
        backing->inviteToPartyPopup->node().setActive(false);
        // `ranks` is copied into the icon callback, but `gameConfig` is kept by pointer and must
        // outlive the popup.
        const auto ranks = session.serverGameConfig->mmrRanks;
        invitePopup = std::make_unique<InviteToPartyPopup::Init>(
            tracker, backing->inviteToPartyPopup, session.friendService, events,
            [this] { maybeInviteToPartyPopup = false; },
            [ranks, config = &gameConfig](MMR mmr) { return config->getIconForRank(ranks.getIndex(mmr)); });
    }
    for (const auto& slot : {backing->characterOnLeft, backing->characterOnRight, backing->characterOnFarRight}) {
        slot->addButtonClicked().subscribe(tracker, [this](Unit) { openInvitePopup(); });
    }
    // `closePopup` returns at once when nothing is open, so party updates can call it freely.
    friends.maybePartyRx.subscribe(tracker, [this](const Option<Party>& party) {
        if (party.isSome() && party.get().state.users.isFull()) closePopup();
    });

    // 17. The daily missions, then the battle-token pool and its refill rate.
    backing->missionsBar->init(tracker, session.gameStateRx, events, session.quests, secondsRx,
                               gameConfig.dailyQuestsIcons, dropDownMenuExtended);
    backing->tokenPoolDisplay->init(tracker, session.reminders.currentPoolKeysRx, session.reminders.maxChestKeys,
                                    session.reminders.passiveIncomePerSecond);

    // 18. The game-mode texts.
    const auto rankedEnabled = [config = session.serverGameConfig] { return config->rankedSelectionEnabled; };
    // A party counts its team modes, as the popup shows them.
    RxValOps::zip(gameModesPopup.selectedGameModes, gameModesPopup.maxTeamGameModesToSelect, campaignInPlay_,
                  &gameModesCount)
        .subscribe(tracker, [backing](const std::string& count) {
            // With the default pattern, "2/3" shows as "GAME MODES 2/3"; an empty count leaves
            // just the words before the placeholder.
            backing->gameModesButtonText->setText(format(backing->gameModesTextPattern, count));
        });
    // The ranked switch is not part of the zip: it is read from the config whenever the modes or
    // the ranked choice change, so a change to the switch alone does not refresh the text.
    RxValOps::zip(gameModesPopup.selectedGameModes, gameModesPopup.rankedModeRx,
                  [rankedEnabled](const IGameModes& modes, bool ranked) {
                      return gameModeCategory(modes, ranked, rankedEnabled());
                  })
        .subscribe(tracker, [backing](const std::string& text) { backing->gameModeCategoryText->setText(text); });

    // 19. The reminders.
    reminders = std::make_unique<MainScreenReminders>(tracker, session.reminders, notifications);

    // 20. The customise mark follows the selected character's technologies.
    if (session.technologiesDot) {
        // `flatMap` follows the dot of whichever character is selected now; after a switch, the
        // previous character's dot no longer drives the mark.
        selectedCharacter
            .flatMap([dot = session.technologiesDot](const CharacterDataAsset::Init& character) {
                return dot(character.asset->guid);
            })
            .subscribe(tracker, [backing](bool show) { backing->buttonCustomizeNotification->setState(show); });
    }
    backing->buttonSwitchNotification->setState(RedDotNotification::State::Hidden);
}

void MainScreen::Init::onEnter() {
    GameScreen<MainScreen>::onEnter();
    const auto bar = backing->missionsBar;
    // Read before the two state changes below, which overwrite it.
    const bool wasExtended = bar->extended().value();
    bar->setEditorState(MissionsBar::ExtendStates::Hidden);
    bar->setEditorState(MissionsBar::ExtendStates::Collapsed);
    // Both changes land in one frame, so the closing timeline of a bar left extended shows its first pose and is
    // stopped there: close the panel, or it would stay over the screen with nothing to close it.
    if (wasExtended) {
        bar->overlay->node().setActive(false);
        bar->dailyQuests->node().setActive(false);
    }
    // `chats` exists only when both chat views can add messages, and `updateLayouts` may still be
    // an empty function, so both are tested.
    if (chats && chats->globalChat.updateLayouts) chats->globalChat.updateLayouts();
}

// One press does one thing. An open invite popup takes it first, then the missions bar; `PowerOff`
// is sent only when neither used it and the build is standalone. Elsewhere the press is swallowed,
// since the result is true either way.
bool MainScreen::Init::handleBack() {
    if (maybeInviteToPartyPopup) {
        closePopup();
        return true;
    }
    if (!backing->missionsBar->back() && session.isStandalone) events.push(toEvent(Type::PowerOff));
    return true;
}

// Does nothing unless the flag is set, so it may be called repeatedly.
void MainScreen::Init::closePopup() {
    if (!maybeInviteToPartyPopup) return;
    if (invitePopup) {
        invitePopup->close();
    } else if (backing->invitePopupSlot) {
        backing->invitePopupSlot->setActive(false);
    }
    // The popup's close callback also clears the flag, but the plain slot has no callback, so that
    // path depends on this line.
    maybeInviteToPartyPopup = false;
}

void MainScreen::Init::openInvitePopup() {
    if (invitePopup) {
        invitePopup->show();
    } else if (backing->invitePopupSlot) {
        backing->invitePopupSlot->setActive(true);
    }
    // `closePopup` and `handleBack` go by this flag rather than by the nodes, so every way of
    // opening the popup has to pass through here.
    maybeInviteToPartyPopup = true;
}

// A chat panel in the scene takes precedence: its views and click streams replace whatever the
// caller passed in `parts_`. The shared code after that block then works the same for both
// sources.
void MainScreen::Init::bindChats(IDisposableTracker& tracker) {
    if (backing->chatPanel) {
        // As for the stage: a party's chat stays in reach.
        chatPanel = std::make_unique<ChatPanel::Init>(backing->chatPanel, tracker, session.friendService->inPartyRx,
                                                      campaignInPlay_, searchForPartyRequestOngoing,
                                                      publicPartyRequestOngoing, searchingForParty, publicParty);
        globalChat = std::make_unique<Chat::Init>(backing->chatPanel->globalChat);
        partyChat = std::make_unique<Chat::Init>(backing->chatPanel->partyChat);
        // The view's callbacks refer to the chat by reference. That holds because each chat lives
        // on the heap behind a member pointer, and `chats` and `parts_`, declared later, are
        // destroyed before it.
        const auto view = [](Chat::Init& chat) {
            return ChatView{[&chat] { chat.clearChatMessages(); },
                            [&chat](const IChatEvent& event, bool history) { chat.addChatMessage(event, history); },
                            chat.onInput(), [&chat] { chat.updateLayouts(); }};
        };
        parts_.globalChat = view(*globalChat);
        parts_.partyChat = view(*partyChat);
        parts_.onSearchForPartyClicked = chatPanel->onSearchForPartyClicked;
        parts_.onPublicPartyClicked = chatPanel->onPublicPartyClicked;
        parts_.onInviteToPartyClicked = chatPanel->onInviteToPartyClicked;
    }
    // Both views must accept messages; with only one of them no `MainScreenChats` is made and
    // `chats` stays null.
    if (parts_.globalChat.addChatMessage && parts_.partyChat.addChatMessage) {
        chats = std::make_unique<MainScreenChats>(tracker, session.friendService, parts_.globalChat, parts_.partyChat);
        // History lines lay nothing out: once for the batch.
        if (parts_.globalChat.updateLayouts) parts_.globalChat.updateLayouts();
    }
    // Subscribed only now because the block above may have replaced these streams; earlier
    // subscriptions would listen to the caller's ones.
    parts_.onSearchForPartyClicked.subscribe(tracker, [this](Unit) { searchForPartyClicked(); });
    parts_.onPublicPartyClicked.subscribe(tracker, [this](Unit) { publicPartyClicked(); });
    parts_.onInviteToPartyClicked.subscribe(tracker, [this](Unit) { openInvitePopup(); });
}

// For callers that need just the connection: the state that the service also fills in is thrown
// away.
bool MainScreen::Init::connected(FriendServiceManager::ConnectedPtr& connection) const {
    Option<FriendServiceManager::State> state;
    return session.friendService->connectedAndLoggedIn_out(connection, state);
}

// Waits until the session asks for the tutorial, the player has a nickname and the Discord message
// is out of the way, then shows it once. The inner handler keeps `tracker` by reference, so that
// object must live as long as the subscription.
void MainScreen::Init::armPlayTutorial(IDisposableTracker& tracker, const RxVal<bool>& joinDiscordDisplayed,
                                       const RxVal<bool>& isPopupActive) {
    // A message of nothing but whitespace counts as none, which opens the gate for good. Otherwise
    // the message must have been displayed and no popup may be active.
    const bool noDiscordMessage = utf8::trim(session.serverGameConfig->discordExclusiveMessage).empty();
    const RxVal<bool> discordGate =
        noDiscordMessage
            ? RxVal<bool>::constant(true)
            : RxValOps::zip(joinDiscordDisplayed, isPopupActive.map([](bool active) { return !active; }), F::and2);
    const auto hasNickname = session.gameStateRx.map(
        [](const std::shared_ptr<GameState>& state) { return state->user()->nickname.isSome(); });
    // The filter has to come before the one-event subscription, or an initial false could use up
    // the single event and the tutorial would never appear.
    Observable<bool>(RxValOps::zip(session.firstTimePlayTutorialShouldStart, discordGate, hasNickname, F::and3))
        .filter([](bool on) { return on; })
        .subscribeForOneEvent(tracker, [this, &tracker](bool) {
            // The stage is read at this moment, so the event carries the stage selected when the
            // tutorial appears. The member pointer keeps the tutorial alive after this handler
            // returns.
            playTutorial_ = std::make_shared<UiTutorialClickButton::Init>(
                backing->playButtonTutorial, makeEvent<ScreenEvents::StartGame>(some(selectedStageIdx.value())),
                tracker, events);
            playTutorial_->show();
            playTutorial_->onClose().subscribeForOneEvent(tracker, [tutorial = session.activeUiTutorialOpt](Unit) {
                tutorial.setValue(some(UiTutorial(FirstTimePlayTutorial{FirstTimePlayTutorial::State::Finished})));
            });
        });
}

// Gathers everything the play area depends on into one value and sets all its nodes in a single
// handler, so the buttons are always derived from the same snapshot.
void MainScreen::Init::bindPlayArea(IDisposableTracker& tracker,
                                    const RxVal<Option<MatchmakingState>>& matchmakingState) {
    const auto you = session.userId;
    // Three cases come out of this: none without a party view, some(false) when you are in the
    // party but not ready, some(true) when you are.
    const auto ownReady = maybePartyStateViewRx.map([](const Option<PartyUsersYourView>& view) {
        return view.map([](const PartyUsersYourView& v) { return v.you.state.lobbyState == PartyLobbyState::Ready; });
    });
    const auto& friends = *session.friendService;
    // A pending request blocks the ready buttons, as does a lost connection, so a second request
    // cannot be started from them meanwhile.
    const auto readyAllowed = RxValOps::zip(friends.connectedAndLoggedInBoolRx, readyPendingRx,
                                            [](bool connected, bool pending) { return connected && !pending; });
    struct Inputs {
        Option<bool> ownReady;
        bool readyAllowed;
        Option<MatchmakingState> matchmaking;
        bool inParty;
        bool hasParty;
        bool leaving;
        bool displayVisible;
    };
    // Inputs are paired up first, so the final zip takes five sources instead of seven.
    const auto party =
        RxValOps::zip(friends.inPartyRx, friends.maybePartyRx.map([](const Option<Party>& p) { return p.isSome(); }),
                      [](bool inParty, bool hasParty) {
                          return std::pair{inParty, hasParty};
                      });
    const auto shown = RxValOps::zip(leavingPartyRx, matchmakingDisplay->isVisible(), [](bool leaving, bool visible) {
        return std::pair{leaving, visible};
    });
    const Handle<MainScreen> b = backing;
    RxValOps::zip(
        ownReady, readyAllowed, matchmakingState, party, shown,
        [](const Option<bool>& ready, bool allowed, const Option<MatchmakingState>& mm, const std::pair<bool, bool>& p,
           const std::pair<bool, bool>& s) {
            return std::make_shared<const Inputs>(Inputs{ready, allowed, mm, p.first, p.second, s.first, s.second});
        })
        .subscribe(tracker, [b](const std::shared_ptr<const Inputs>& in) {
            const bool mmEmpty = in->matchmaking.isNone();
            b->buttonPlay->setActive(in->ownReady.isNone() && mmEmpty);
            b->readyRequestOutgoing->setActive(in->ownReady.isSome() && !in->readyAllowed);
            // With a party view, exactly one of three nodes shows: the outgoing mark while
            // `readyAllowed` is false, otherwise ready or cancel. For example, some(false) with
            // `readyAllowed` true shows only `buttonReady`; once a request is pending, only
            // `readyRequestOutgoing`.
            b->buttonReady->setActive(in->ownReady.isSome() && !in->ownReady.get() && in->readyAllowed);
            b->buttonCancelReady->setActive(in->ownReady.isSome() && in->ownReady.get() && in->readyAllowed);
            b->buttonGameModes->setActive(!in->displayVisible && mmEmpty);
            // `!mmEmpty` must stay to the left of `matchmaking.get()`: short-circuiting keeps an
            // empty option from being read. The indicator below relies on the same order.
            b->buttonCancelMatchmaking->setActive(!in->inParty && !mmEmpty &&
                                                  in->matchmaking.get().isMatchmakingBool());
            b->matchStartingIndicator->setActive(!mmEmpty && in->matchmaking.get().isMatched());
            // Leaving swaps the button for the indicator, and both vanish once there is no party.
            b->buttonLeaveParty->setActive(in->hasParty && !in->leaving);
            b->leavingPartyIndicator->setActive(in->hasParty && in->leaving);
        });
    (void)you;

    UIExts::uiClick(backing->buttonPlay).subscribe(tracker, [this](Unit) {
        // Both values are read at the click, not when the handler is bound. A stage in the event
        // means a campaign game; none means multiplayer.
        events.push(makeEvent<ScreenEvents::StartGame>(campaignSelected_.value() ? some(selectedStageIdx.value())
                                                                                 : Option<CampaignStage>(None)));
    });
    UIExts::uiClick(backing->buttonCancelMatchmaking).subscribe(tracker, [events = events](Unit) {
        events.push(toEvent(Type::CancelMatchmaking));
    });
    UIExts::uiClick(backing->buttonReady).subscribe(tracker, [this](Unit) {
        // The action travels inside the event instead of running here, so the stream decides
        // whether and when `setReady` is called. It captures `this`, so the screen must still
        // exist at that time.
        events.push(makeEvent<ScreenEvents::RunAction>(EventAction([this] { setReady(); })));
    });
    UIExts::uiClick(backing->buttonCancelReady).subscribe(tracker, [this](Unit) {
        events.push(makeEvent<ScreenEvents::RunAction>(EventAction([this] { setNotReady(); })));
    });
}

} // namespace menus
