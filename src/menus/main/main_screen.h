#pragma once

#include "core/data/key_code_with_modifiers.h"
#include "game/screens/rewards/progress_bars.h"
#include "menus/armory/character_panel.h"
#include "menus/framework/game_screen.h"
#include "menus/framework/message_popup.h"
#include "menus/main/chat_feed.h"
#include "menus/main/reminders.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/modes/stage_selector.h"
#include "menus/quests/daily_quests.h"
#include "menus/social/chat.h"
#include "menus/social/party_invitations.h"
#include "menus/widgets/level_and_progress.h"
#include "menus/widgets/matchmaking_state_display.h"
#include "menus/widgets/token_pool_display.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/matchmaking/matchmaking_state.h"
#include "online/matchmaking/region_pings_manager.h"
#include "progression/data/assets/character_data_asset.h"
#include "toolkit/references/scene_node_state.h"

namespace game {
class GameConfigAsset;
}

namespace menus {

/// The menu's home: the player's character (and the party's), the play and ready controls, the chosen game modes,
/// the campaign stages, the battle-token pool, the chats and the buttons to the character, game-mode and replay
/// screens.
class MainScreen final : public SceneComponent {
public:
    class Init;

    KeyCodeWithModifiers restartGameShortcut;
    Handle<SceneNode> buttonMyCharacter, buttonPlay, buttonReady, readyRequestOutgoing, buttonCancelReady,
        matchStartingIndicator, buttonCustomize, buttonSwitch, buttonUpgrades, buttonLeaveParty, leavingPartyIndicator,
        buttonGameModes, buttonCancelMatchmaking, buttonReplays, clickZoneBelowPlayButton, clickZonePoolTokens;
    Handle<RedDotNotification> buttonSwitchNotification, buttonCustomizeNotification, canUnlockGameMode;
    Handle<CharacterPanel> mainCharacter, characterOnLeft, characterOnRight, characterOnFarRight;
    /// The selected character's level and the way to the next.
    Handle<LevelAndProgress> mainCharacterLevel;
    /// The global and party chats with the party settings; none leaves the chats to `MainScreenParts`.
    Handle<ChatPanel> chatPanel;
    /// The daily missions: collapsed on every entry, extended into the daily quests panel.
    Handle<MissionsBar> missionsBar;
    /// None shows and hides `invitePopupSlot` instead.
    Handle<InviteToPartyPopup> inviteToPartyPopup;
    Handle<SceneNode> invitePopupSlot;
    /// The battle-token pool and its refill rate.
    Handle<TokenPoolDisplay> tokenPoolDisplay;
    Handle<MatchmakingStateDisplay> matchmakingStateDisplay;
    /// {0} the "chosen/selectable" count of team modes, or nothing.
    std::string gameModesTextPattern = "GAME MODES {0}";
    Handle<Text> gameModesButtonText, gameModeCategoryText;
    Handle<UiTutorialClickButton> playButtonTutorial;
    SceneNodeStates onCampaign;
    Vector2 mainCharacterPositionCampaign, mainCharacterPositionMultiplayer;
    Handle<StageSelector> stageSelector;
    Handle<SceneNode> devButtonsPanel, buttonRewards, buttonSignOut;
    Handle<Text> addDev;
    QEL_FIELDS(restartGameShortcut, buttonMyCharacter, buttonPlay, buttonReady, readyRequestOutgoing, buttonCancelReady,
               matchStartingIndicator, buttonCustomize, buttonSwitch, buttonUpgrades, buttonLeaveParty,
               leavingPartyIndicator, buttonGameModes, buttonCancelMatchmaking, buttonReplays, clickZoneBelowPlayButton,
               clickZonePoolTokens, buttonSwitchNotification, buttonCustomizeNotification, canUnlockGameMode,
               mainCharacter, characterOnLeft, characterOnRight, characterOnFarRight, mainCharacterLevel, chatPanel,
               missionsBar, inviteToPartyPopup, invitePopupSlot, tokenPoolDisplay, matchmakingStateDisplay,
               gameModesTextPattern, gameModesButtonText, gameModeCategoryText, playButtonTutorial, onCampaign,
               mainCharacterPositionCampaign, mainCharacterPositionMultiplayer, stageSelector, devButtonsPanel,
               buttonRewards, buttonSignOut, addDev)

    /// Places the character and applies `onCampaign` (inverted for multiplayer).
    void setCampaignOn(bool active);
};

/// What the main screen reads of the logged-in session.
struct MainScreenSession {
    GameStateRx gameStateRx;
    RxVal<Level> playerLevel;
    RxVal<std::string> playerNickname;
    UserId userId;
    std::shared_ptr<FriendServiceManager> friendService;
    /// Outlives the screen.
    const ServerGameConfig* serverGameConfig = nullptr;
    RxRef<bool> newTutorialConceptCanBeIntroduced;
    RxVal<bool> firstTimePlayTutorialShouldStart;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;
    MainScreenReminders::Sources reminders;
    /// The technologies dot of one character.
    std::function<RxVal<bool>(const UpgradableGuid&)> technologiesDot;
    StageSelectorSession stages;
    DailyQuestsSession quests;
    std::function<Future<RegionPingsManager::Result>()> regionPings;
    /// The local copy of the player state: the developers' cheats edit it.
    std::function<void(const std::function<void(GameState&)>&)> editState;
    /// A desktop build: back on the main screen asks to leave the game.
    bool isStandalone = true;
    bool isDebugBuild = false;
    bool isEditor = false;

    static MainScreenSession from(online::LoggedInSession& session);
};

/// What the main screen binds of parts that the scene may not carry: chats in place of a chat panel. An empty part is
/// left out.
struct MainScreenParts {
    ChatView globalChat, partyChat;
    Observable<Unit> onSearchForPartyClicked, onPublicPartyClicked, onInviteToPartyClicked;
};

class MainScreen::Init final : public GameScreen<MainScreen> {
public:
    using ShowPopup = std::function<void(const MessagePopup::Settings&)>;
    using ProgressTime = MatchmakingStateDisplay::ProgressTime;

    Init(Handle<MainScreen> backing, IDisposableTracker& tracker, EventStream events,
         RxVal<CharacterDataAsset::Init> selectedCharacter, const MainScreenSession& session,
         const game::GameConfigAsset& gameConfig, const GameNotifications& notifications,
         RxVal<Option<ProgressTime>> matchmakingProgress, RxVal<Option<MatchmakingState>> matchmakingState,
         RxVal<bool> canUnlockGameMode, ShowPopup showPopup, GameModesPopup::Init& gameModesPopup,
         RxVal<bool> dropDownMenuExtended, RxVal<bool> isPopupActive, RxVal<bool> joinDiscordDisplayed,
         RxVal<bool> campaignSelected, RxVal<Option<GameScreenType>> activeScreen, MainScreenParts parts = {});

    bool useBackground() const override { return false; }
    /// Starts the missions bar collapsed, from hidden.
    void onEnter() override;
    /// Closes the invite popup, else collapses the missions bar, else asks to leave a desktop game. Always true.
    bool handleBack() override;
    void closePopup();
    void Dispose() override {}

    /// The chat panel's party buttons.
    void searchForPartyClicked();
    void publicPartyClicked();
    void openInvitePopup();
    /// The ready buttons' actions, run when the stream lets their event through.
    void setReady();
    void setNotReady();

    /// The text of the game-modes button's placeholder.
    static std::string gameModesCount(const IGameModes& modes, std::int32_t maxToSelect, bool campaign);
    /// "Ranked", "Training", "Deathmatch", or nothing when ranked play is not offered.
    static std::string gameModeCategory(const IGameModes& modes, bool ranked, bool rankedSelectionEnabled);
    /// The party's seat of a member, as its place shows it.
    static CharacterPanel::Data panelData(const PartyUserStateYourView& member, bool youAreLeader);

    const EventStream events;
    const MainScreenSession session;
    const RxVal<CampaignStage> selectedStageIdx;
    RxRef<bool> leavingPartyRx{false}, searchForPartyRequestOngoing{false}, publicPartyRequestOngoing{false},
        readyPendingRx{false};
    RxVal<Option<PartyUsersYourView>> maybePartyStateViewRx;
    RxVal<Option<CharacterPanel::Data>> mainPlayerNotInPartySomeRx;
    /// Present from opening the invite popup until it closed.
    bool maybeInviteToPartyPopup = false;
    std::unique_ptr<ChatPanel::Init> chatPanel;
    std::unique_ptr<Chat::Init> globalChat, partyChat;
    std::unique_ptr<InviteToPartyPopup::Init> invitePopup;
    /// Searching for a party, and a public party, as the chat panel shows them.
    RxVal<bool> searchingForParty, publicParty;
    std::unique_ptr<MainScreenChats> chats;
    std::unique_ptr<MatchmakingStateDisplay::Init> matchmakingDisplay;
    std::unique_ptr<MainScreenReminders> reminders;

private:
    void bindPlayArea(IDisposableTracker& tracker, const RxVal<Option<MatchmakingState>>& matchmakingState);
    void bindParty(IDisposableTracker& tracker, const RxVal<CharacterDataAsset::Init>& selectedCharacter);
    void bindChats(IDisposableTracker& tracker);
    void armPlayTutorial(IDisposableTracker& tracker, const RxVal<bool>& joinDiscordDisplayed,
                         const RxVal<bool>& isPopupActive);
    void leavePartyClicked();
    bool connected(FriendServiceManager::ConnectedPtr& connection) const;

    ShowPopup showPopup_;
    MainScreenParts parts_;
    RxVal<bool> campaignSelected_;
    /// The campaign is chosen and the player is alone: a party never plays it, whatever the stored choice says.
    RxVal<bool> campaignInPlay_;
    std::shared_ptr<UiTutorialClickButton::Init> playTutorial_;
    ScopedLog log_;
};

} // namespace menus
