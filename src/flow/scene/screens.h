#pragma once

#include "core/functional/lazy.h"
#include "flow/base.h"
#include "flow/events/menu_host.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/boards/leaderboards_screen.h"
#include "menus/boards/replays_popup.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/inbox_popup.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "menus/levels/level_rewards_screen.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/rewards/match_reward_screen.h"
#include "menus/settings/feedback_popup.h"
#include "menus/settings/settings_screen.h"
#include "menus/shop/shop_screen.h"
#include "menus/shop/vip.h"
#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "menus/social/party_invitations.h"
#include "menus/social/social_screen.h"
#include "menus/stats/stats_popup.h"
#include "menus/wheel/spin_wheel_screen.h"
#include "menus/widgets/matchmaking_state_display.h"
#include "online/matchmaking/matchmaking_manager.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/scene/component.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/futures/future_exts.h"
#include "toolkit/references/tag_template.h"
#include "toolkit/widgets/layouts.h"

namespace flow {

/// The menu's screens and popups: the few that are always in the scene and the templates of the others, which are
/// made on first use under `screensContainer`.
class Screens final : public SceneComponent {
public:
    class Init;

    Handle<Transform> screensContainer;
    /// Always in the scene: the menu's first screen and the game modes popup.
    Handle<MainScreen> mainScreen;
    Handle<GameModesPopup> gameModesPopup;
    Handle<ResizeToSafeAreaOffsets> resizeToSafeAreaOffsets;
    Handle<TopBar> topBar;
    Handle<Sidebar> sideBar;
    Handle<MatchmakingStateDisplay> matchmakingStateDisplay;
    SelectUsernameScreenTemplate selectUsername;
    ErrorScreenTemplate error;
    LoadingScreenTemplate loading;
    NewGameModeUnlockedScreenTemplate newGameModeUnlocked;
    MessagePopupTemplate messagePopupTemplate;
    InboxPopupTemplate inboxPopupTemplate;
    ArmoryScreenTemplate armoryScreen;
    CharacterSelectionScreenTemplate characterSelection;
    SettingsScreenTemplate settings;
    SocialScreenTemplate social;
    LevelRewardsScreenTemplate levelRewards;
    LeaderboardsScreenTemplate leaderboards;
    SpinWheelScreenTemplate spinWheel;
    ShopScreenTemplate shop;
    VipPopupTemplate vipPopup;
    MatchRewardScreenTemplate matchRewardScreen;
    SkillTreeScreenTemplate skillTree;
    CharacterCustomizationScreenTemplate characterCustomization;
    UnlockPopupTemplate unlockPopupTemplate;
    ReplaysPopupTemplate replaysPopupTemplate;
    PartyNotificationTemplate partyNotificationTemplate;
    StatsPopupTemplate statsPopup;
    FeedbackPopupTemplate feedbackPopup;
    QEL_FIELDS(storedAs(screensContainer, "_screensContainer"), storedAs(mainScreen, "_mainScreen"),
               storedAs(gameModesPopup, "_gameModesPopup"),
               storedAs(resizeToSafeAreaOffsets, "_resizeToSafeAreaOffsets"), storedAs(topBar, "_topBar"),
               storedAs(sideBar, "_sideBar"), storedAs(matchmakingStateDisplay, "_matchmakingStateDisplay"),
               storedAs(selectUsername, "_selectUsername"), storedAs(error, "_error"), storedAs(loading, "_loading"),
               storedAs(newGameModeUnlocked, "_newGameModeUnlocked"), storedAs(messagePopupTemplate, "_messagePopup"),
               storedAs(inboxPopupTemplate, "_inboxPopup"), storedAs(armoryScreen, "_armoryScreen"),
               storedAs(characterSelection, "_characterSelection"), storedAs(settings, "_settings"),
               storedAs(social, "_social"), storedAs(levelRewards, "_levelRewards"),
               storedAs(leaderboards, "_leaderboards"), storedAs(matchRewardScreen, "_matchRewardScreen"),
               storedAs(skillTree, "_skillTree"), storedAs(characterCustomization, "_characterCustomization"),
               storedAs(unlockPopupTemplate, "_unlockPopup"), storedAs(replaysPopupTemplate, "_replaysPopup"),
               storedAs(partyNotificationTemplate, "_partyNotification"), storedAs(statsPopup, "_statsPopup"),
               storedAs(feedbackPopup, "_feedbackPopup"), storedAs(spinWheel, "_spinWheel"), storedAs(shop, "_shop"),
               storedAs(vipPopup, "_vipPopup"))

    /// Made on first use and brought over the container's screens at each, since a screen made later would hide it;
    /// the message popup is also kept inside the safe area on every side.
    Handle<MessagePopup> messagePopup();
    Handle<InboxPopup> inboxPopup();
    Handle<UnlockPopup> unlockPopup();
    Handle<ReplaysPopup> replaysPopup();
    /// The party invitation banner, made on first use.
    Handle<PartyNotification> partyNotification();
    bool partyNotificationCreated() const { return partyNotification_.get() != nullptr; }
    /// The party invitation banner shows; a banner not made yet does not.
    bool partyNotificationShowing() const { return partyNotification_ && partyNotification_->shown().value(); }

private:
    /// Under the container, or at the root when there is none.
    template <class A>
    Handle<A> make(const TagTemplate<A>& template_) const {
        return template_.instantiate(screensContainer);
    }

    Handle<MessagePopup> messagePopup_;
    Handle<InboxPopup> inboxPopup_;
    Handle<UnlockPopup> unlockPopup_;
    Handle<ReplaysPopup> replaysPopup_;
    Handle<PartyNotification> partyNotification_;
};

/// The shared assets of the menu screens.
class ScreensData final : public SceneComponent {
public:
    Sidebar::AddKeysAnimation addChestKeysAnimation_;
    /// The reward screen's; their start markers are the reward screen's own, set when it is first made.
    TokenParticle addSoftCurrencyParticle_, addHardCurrencyParticle_, addDoublersParticle_, addSkinTokensParticle_,
        addResearchTokensParticle_;
    /// The wheel of fortune's.
    TokenParticle addSoftCurrencyParticleSpinWheel_, addDoublersParticleSpinWheel_, addSkinTokensParticleSpinWheel_,
        addResearchTokensParticleSpinWheel_;
    Handle<Text> textSoftCurrency_, textResearchTokens_, textDoublers_, textSkinTokens_;
    QEL_FIELDS(storedAs(addChestKeysAnimation_, "_addChestKeysAnimation"),
               storedAs(addSoftCurrencyParticle_, "_addSoftCurrencyParticle"),
               storedAs(addHardCurrencyParticle_, "_addHardCurrencyParticle"),
               storedAs(addDoublersParticle_, "_addDoublersParticle"),
               storedAs(addSkinTokensParticle_, "_addSkinTokensParticle"),
               storedAs(addResearchTokensParticle_, "_addResearchTokensParticle"),
               storedAs(addSoftCurrencyParticleSpinWheel_, "_addSoftCurrencyParticleSpinWheel"),
               storedAs(addDoublersParticleSpinWheel_, "_addDoublersParticleSpinWheel"),
               storedAs(addSkinTokensParticleSpinWheel_, "_addSkinTokensParticleSpinWheel"),
               storedAs(addResearchTokensParticleSpinWheel_, "_addResearchTokensParticleSpinWheel"),
               storedAs(textSoftCurrency_, "_textSoftCurrency"), storedAs(textResearchTokens_, "_textResearchTokens"),
               storedAs(textDoublers_, "_textDoublers"), storedAs(textSkinTokens_, "_textSkinTokens"))

    const Sidebar::AddKeysAnimation& addChestKeysAnimation() const { return addChestKeysAnimation_; }
    const TokenParticle& addSoftCurrencyParticle() const { return addSoftCurrencyParticle_; }
    const TokenParticle& addHardCurrencyParticle() const { return addHardCurrencyParticle_; }
    const TokenParticle& addDoublersParticle() const { return addDoublersParticle_; }
    const TokenParticle& addSkinTokensParticle() const { return addSkinTokensParticle_; }
    const TokenParticle& addResearchTokensParticle() const { return addResearchTokensParticle_; }
    const TokenParticle& addSoftCurrencyParticleSpinWheel() const { return addSoftCurrencyParticleSpinWheel_; }
    const TokenParticle& addDoublersParticleSpinWheel() const { return addDoublersParticleSpinWheel_; }
    const TokenParticle& addSkinTokensParticleSpinWheel() const { return addSkinTokensParticleSpinWheel_; }
    const TokenParticle& addResearchTokensParticleSpinWheel() const { return addResearchTokensParticleSpinWheel_; }
    Handle<Text> textSoftCurrency() const { return textSoftCurrency_; }
    Handle<Text> textResearchTokens() const { return textResearchTokens_; }
    Handle<Text> textDoublers() const { return textDoublers_; }
    Handle<Text> textSkinTokens() const { return textSkinTokens_; }
};

/// The amounts that the player owns at one point of a reward sequence.
struct IntermediateUserState {
    std::int32_t softCurrency = 0, hardCurrency = 0, skinTokens = 0, doublers = 0, researchTokens = 0;
    QEL_RECORD(IntermediateUserState, softCurrency, hardCurrency, skinTokens, doublers, researchTokens)

    /// Plus the added count of each of the five token items.
    IntermediateUserState operator+(const MatchRewardScreen::RewardsData& data) const;
};

/// One reward screen of a sequence: each element is shown after the one before it.
struct ChestRewardScreenArgs {
    /// Not empty.
    std::vector<RewardsWithMaybeChest> rewards;
    QEL_RECORD(ChestRewardScreenArgs, rewards)
};

/// The runtime part of the screen set, built by the menu controller: every screen's runtime part, most made lazily,
/// and the factories of the screens that are made anew each time.
class Screens::Init {
public:
    struct Args {
        IDisposableTracker* tracker = nullptr;
        Handle<Screens> backing;
        EventStream events;
        std::shared_ptr<GameConfigAsset::Init> cfg;
        LoggedInSessionPtr session;
        RxVal<Option<CharacterDataAsset::Init>> selectedCharacter;
        Handle<ScreensData> screensData;
        RxVal<bool> isPopupActive;
        RxVal<Option<MatchmakingManager::ProgressTime>> matchmakingProgress;
        RxVal<Option<MatchmakingState>> matchmakingState;
        MainScreen::Init::ShowPopup showMessagePopup;
        RxVal<bool> dropDownMenuExtended;
        RxVal<bool> joinDiscordDisplayed;
        RxVal<Option<GameScreenType>> activeScreen;
        /// The server-stored spin count when the wheel was last visited.
        RxRef<std::uint32_t> spinCountLastVisit;
    };

    explicit Init(Args args);

    /// A new nickname screen, proposing `initialName` or else a random starting name with a number from 10 to 99.
    std::shared_ptr<SelectUsernameScreen::Init> createSelectUsernameScreen(const Option<std::string>& initialName);
    /// A random name from the configured starting names, then a number from 10 to 99.
    std::string randomNickname() const;
    std::shared_ptr<NewGameModeUnlockedScreen::Init> newGameModeUnlocked(TeamGameMode mode);
    std::shared_ptr<ErrorScreen::Init> initErrorScreen(const std::string& message, const std::string& technical);
    /// Plain rewards on the match reward screen, each element starting from what the player owns after the ones
    /// before it.
    std::shared_ptr<MatchRewardScreen::Init> chestRewards(Option<game::ChestAndCount> chest, const Rewards& rewards);
    std::shared_ptr<MatchRewardScreen::Init> chestRewards(const RewardsWithMaybeChest& rewards);
    std::shared_ptr<MatchRewardScreen::Init> chestRewards(const ChestRewardScreenArgs& args);
    std::shared_ptr<MatchRewardScreen::Init> matchRewards(const MatchRewardScreenArgs& args);
    std::shared_ptr<SkillTreeScreen::Init> weaponSkillTree(Handle<RangedWeaponDataAsset> weapon,
                                                           RxRef<bool> weaponSkillTreePopupActive);
    std::shared_ptr<SkillTreeScreen::Init> characterSkillTree(Handle<CharacterDataAsset> character);
    std::shared_ptr<CharacterCustomizationScreen::Init> characterCustomization(
        const CharacterDataAsset::Init& character, bool showSelectButton);
    const std::shared_ptr<StatsPopup::Init>& statsPopupInit() { return statsPopupInit_->strict(); }
    const std::shared_ptr<FeedbackPopup::Init>& feedbackPopupInit() { return feedbackPopupInit_->strict(); }
    /// The component's banner, its animations bound on first use.
    Handle<PartyNotification> partyNotification();
    /// The reward screen's component, made on first use with its node hidden.
    Handle<MatchRewardScreen> matchRewardScreen() { return matchRewardScreen_->strict(); }
    const std::shared_ptr<LoadingScreen::Init>& loadingScreen() { return loadingScreen_->strict(); }
    std::shared_ptr<IUsableGameScreen> mainScreen() const { return mainScreen_; }
    GameModesPopup::Init& gameModesPopup() const { return *gameModesPopup_; }
    const std::shared_ptr<GameModesPopup::Init>& gameModesPopupPtr() const { return gameModesPopup_; }
    const std::shared_ptr<ArmoryScreen::Init>& armoryScreen() { return armoryScreen_->strict(); }
    const std::shared_ptr<CharacterSelectionScreen::Init>& characterSelectionScreen() {
        return characterSelectionScreen_->strict();
    }
    const std::shared_ptr<SettingsScreen::Init>& settingsScreen() { return settingsScreen_->strict(); }
    const std::shared_ptr<SocialScreen::Init>& socialScreen() { return socialScreen_->strict(); }
    const std::shared_ptr<LevelRewardsScreen::Init>& levelRewards() { return levelRewards_->strict(); }
    const std::shared_ptr<LeaderboardsScreen::Init>& leaderboards() { return leaderboards_->strict(); }
    const std::shared_ptr<ShopScreen::Init>& shopScreen() { return shopScreen_->strict(); }
    const std::shared_ptr<VipPopup::Init>& vipPopup() { return vipPopup_->strict(); }
    const std::shared_ptr<SpinWheelScreen::Init>& spinWheelScreen() { return spinWheelScreen_->strict(); }
    bool spinWheelScreenCreated() const { return spinWheelScreen_->value().isSome(); }
    /// False until the wheel screen is made, then its spinning flag.
    RxVal<bool> spinWheelAnimationIsPlaying() const {
        return FutureExts::toRxVal(
            Future<std::shared_ptr<SpinWheelScreen::Init>>(spinWheelScreen_)
                .map([](const std::shared_ptr<SpinWheelScreen::Init>& wheel) { return wheel->isSpinning(); }),
            false);
    }

    const Handle<Screens> backing;
    const EventStream events;
    const std::shared_ptr<GameConfigAsset::Init> cfg;
    const Handle<GameConfigAsset> gameConfig;
    const LoggedInSessionPtr session;
    const RxVal<Option<CharacterDataAsset::Init>> selectedCharacter;
    /// The customisation screen shows every skin item while true.
    RxRef<bool> testAllItems{false};
    const Handle<ScreensData> screensData;

private:
    /// The controller's: everything the screens subscribe ends with the menu scene.
    IDisposableTracker& tracker_;
    std::shared_ptr<GameModesPopup::Init> gameModesPopup_;
    std::shared_ptr<MainScreen::Init> mainScreen_;
    LazyValPtr<std::shared_ptr<ArmoryScreen::Init>> armoryScreen_;
    LazyValPtr<std::shared_ptr<CharacterSelectionScreen::Init>> characterSelectionScreen_;
    LazyValPtr<std::shared_ptr<SettingsScreen::Init>> settingsScreen_;
    LazyValPtr<std::shared_ptr<SocialScreen::Init>> socialScreen_;
    LazyValPtr<std::shared_ptr<LevelRewardsScreen::Init>> levelRewards_;
    LazyValPtr<std::shared_ptr<LeaderboardsScreen::Init>> leaderboards_;
    LazyValPtr<Handle<MatchRewardScreen>> matchRewardScreen_;
    LazyValPtr<std::shared_ptr<SpinWheelScreen::Init>> spinWheelScreen_;
    LazyValPtr<std::shared_ptr<ShopScreen::Init>> shopScreen_;
    LazyValPtr<std::shared_ptr<VipPopup::Init>> vipPopup_;
    LazyValPtr<Handle<SkillTreeScreen>> skillTreeScreen_;
    LazyValPtr<Handle<CharacterCustomizationScreen>> characterCustomizationScreen_;
    LazyValPtr<std::shared_ptr<StatsPopup::Init>> statsPopupInit_;
    LazyValPtr<std::shared_ptr<FeedbackPopup::Init>> feedbackPopupInit_;
    bool partyNotificationBound_ = false;
    /// The top bar's counters, where the reward screen's currencies land.
    MatchRewardScreen::CounterTexts counterTexts() const;
    MatchRewardScreen::CurrencyParticles currencyParticles() const;
    LazyValPtr<std::shared_ptr<LoadingScreen::Init>> loadingScreen_;
    LazyValPtr<Handle<ErrorScreen>> errorScreen_;
};

} // namespace flow
