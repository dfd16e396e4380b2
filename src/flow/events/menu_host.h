#pragma once

#include <functional>
#include <memory>
#include <span>

#include "core/math/color.h"
#include "flow/base.h"
#include "game/match/session/match_settings.h"
#include "game/match/session/session_config.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen_controller.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/popup.h"
#include "menus/framework/screen_transitions.h"
#include "menus/rewards/match_score_step.h"
#include "menus/skills/unlock_popup.h"
#include "online/matchmaking/matchmaking_manager.h"
#include "online/progress/not_enough_resources.h"
#include "online/progress/pending_action.h"
#include "online/records/match/pre_match_start.h"
#include "online/session/logged_in_session.h"
#include "online/session/platform_sign_in.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "progression/metagame/at_least_one.h"
#include "progression/metagame/economy/chest_rewards.h"
#include "records/replays/replay_parser.h"

namespace flow {

using MenuScreenPtr = std::shared_ptr<IUsableGameScreen>;

/// The screens of the screen set that the event handling opens as they are.
enum class MenuScreen : std::uint8_t {
    Main,
    Armory,
    CharacterSelection,
    Shop,
    Settings,
    Social,
    LevelRewards,
    Leaderboards,
    Loading,
};
QEL_ENUM_NAMES(MenuScreen, Main, Armory, CharacterSelection, Shop, Settings, Social, LevelRewards, Leaderboards,
               Loading)

/// The shop's sections that a jump can scroll to.
enum class ShopSection : std::uint8_t { toGold, toGems, toDoublers, toResearchTokens, toSkinTokens, toOffers };
QEL_ENUM_NAMES(ShopSection, toGold, toGems, toDoublers, toResearchTokens, toSkinTokens, toOffers)

/// A popup of the screen set that is made active before it shows: `show` runs after the controller holds `popup`.
struct PreparedPopup {
    std::shared_ptr<IPopup> popup;
    std::function<void()> show;
};

/// One showing of the reward screen: a sequence of steps that ends with `onFinish`.
class IRewardScreen {
public:
    virtual ~IRewardScreen() = default;
    virtual MenuScreenPtr screen() const = 0;
    /// Completes once, when the sequence has ended.
    virtual Future<Unit> onFinish() const = 0;
    /// The chest keys that the side bar animates once the main screen is back.
    virtual Option<PendingKeysToChestAnimation> afterRewardsAnimationData() const = 0;
    /// Opens the screen over `sc` and, when it ends, takes `sc` back behind a shade and runs `onFinish`.
    virtual void show(GameScreenController& sc, std::function<void()> onFinish) = 0;
};
using RewardScreenPtr = std::shared_ptr<IRewardScreen>;

/// What the screen set builds from a finished match for the reward screen.
struct MatchRewardScreenArgs {
    MatchScoreStep::Args args;
    /// With an empty weapon XP table: the screen shows no weapon bars.
    std::shared_ptr<const MatchResults::PlayerStats> myStats;
    std::uint32_t charXPtoGive = 0;
    ChestKeys totalKeysGiven;
    bool isDoubled = false;
    ResearchTokensPerLevelUp researchTokensPerLevelUp;
    Option<online::MatchFinished::MMRChange> maybeMmrChange;
    QEL_RECORD(MatchRewardScreenArgs, args, myStats, charXPtoGive, totalKeysGiven, isDoubled, researchTokensPerLevelUp,
               maybeMmrChange)
};

/// The wheel-of-fortune screen, as the menu drives it.
class ISpinWheelScreen {
public:
    struct SpinArgs {
        std::uint8_t result = 0;
        bool canBeDoubled = false;
        /// With whether the player doubled the reward.
        std::function<void(bool wasDoubled)> onAnimationDone;
    };

    virtual ~ISpinWheelScreen() = default;
    virtual MenuScreenPtr screen() const = 0;
    /// Animates the wheel to `result` and calls `onAnimationDone` at the end.
    virtual void spin(const SpinArgs& args) = 0;
    /// The spin request is on its way.
    virtual void setServerHandlingStarted() = 0;
    /// The doubling was paid; the screen shows the doubled reward.
    virtual void rewardDoubled() = 0;
};

/// The party-invitation banner.
class IPartyNotification {
public:
    virtual ~IPartyNotification() = default;
    virtual void show(const std::string& inviterName, Level level, Handle<CharacterDataAsset> character) = 0;
    /// True for join, false for decline; once per showing.
    virtual Observable<bool> onAcceptClicked() const = 0;
    virtual void setRequestPending() = 0;
    virtual void hide() = 0;
    virtual RxVal<bool> shown() const = 0;
};

using UnlockPopupConfig = UnlockPopup::UnlockPopupConfig;

using TransitionType = ScreenTransitions::TransitionType;

/// What the menu's event handling needs of the menu controller, its screen set and the main scene object. The
/// controller implements it; tests give a stand-in over a real session. A screen or popup that this build of the
/// menu does not have is null: the handling logs it and leaves the screens as they are.
class MenuHost {
public:
    virtual ~MenuHost() = default;

    // The controller's parts.
    virtual LoggedInSession& session() = 0;
    virtual GameScreenController& screenController() = 0;
    virtual EventStream screenEvents() = 0;
    /// Raised while a game-server request is out; the event gate refuses events meanwhile.
    virtual AtLeastOne waitingForServer() = 0;
    virtual ILog& log() = 0;
    /// The configured characters with their animation tables, in configuration order.
    virtual std::span<const CharacterDataAsset::Init> characters() = 0;
    virtual CharacterDataAsset::Init selectedCharacter() = 0;
    /// Handed to the weapon skill tree.
    virtual RxRef<bool> weaponSkillTreePopupActive() = 0;
    /// The sign-in data of the next login.
    virtual Option<GoogleInitializerData>& nextGoogleSignIn() = 0;

    // The one open popup.
    /// Closes the open one first.
    virtual void setActivePopup(std::shared_ptr<IPopup> popup) = 0;
    /// True when one was open.
    virtual bool closePopup() = 0;
    /// The open one; none when none is open.
    virtual Option<std::shared_ptr<IPopup>> openPopup() = 0;

    // Leaving the menu state.
    /// Signs out, cleans up after a match, stores `pending` and reloads the main scene.
    virtual void restartGame(Option<PendingActionPtr> pending) = 0;
    virtual void normalInit() = 0;
    virtual void normalInitNicknameSet() = 0;
    virtual void quitApplication() = 0;
    virtual void openUrl(const std::string& url) = 0;
    /// The finished match's report, then the return to the menu.
    virtual MatchSettings::GameFinished gameFinished(RunServerMatchFinished report) = 0;
    /// Starts a local match; the friend status, the match callbacks and the map load are the main scene's.
    virtual void localSessionInit(std::shared_ptr<Local> local, MatchSettings::GameFinished finished,
                                  MatchSettings::MapLoaded mapLoaded,
                                  std::shared_ptr<qel::replays::daily_quests::DailyQuestsProgress> quests,
                                  LocalInputArgs input) = 0;
    /// Loads the parsed replay as a match whose end reports nothing.
    virtual void playReplay(const qel::replays::ReplayParser::Parsed& replay) = 0;
    virtual Future<Unit> playIntroSlideshow() = 0;
    virtual Option<Future<GoogleSignInAPI::Outcome>> signInWithGoogle() = 0;

    /// The top bar's runtime part, once.
    virtual void initTopBar() = 0;

    // The shade.
    /// Completes when the transition has ended.
    virtual Future<Unit> doTransition(std::function<void()> between, TransitionType type) = 0;
    virtual void setTransitionAlpha(float alpha) = 0;

    // Screens of the screen set, made on first use.
    virtual MenuScreenPtr screen(MenuScreen which) = 0;
    virtual MenuScreenPtr characterSkillTree(Handle<CharacterDataAsset> character) = 0;
    virtual MenuScreenPtr weaponSkillTree(Handle<RangedWeaponDataAsset> weapon) = 0;
    virtual MenuScreenPtr characterCustomization(const CharacterDataAsset::Init& character, bool showSelectButton) = 0;
    /// The shop, scrolled to `section`.
    virtual MenuScreenPtr shopScrolledTo(ShopSection section) = 0;
    /// The social screen, searching for `query`.
    virtual MenuScreenPtr socialSearching(const std::string& query) = 0;
    virtual void showSocialAddFriends() = 0;
    /// The error screen: `message`, and `technical` under it in a smaller, quieter line (none when empty).
    virtual MenuScreenPtr errorScreen(const std::string& message, const std::string& technical) = 0;
    virtual RewardScreenPtr chestRewards(std::vector<RewardsWithMaybeChest> rewards) = 0;
    virtual RewardScreenPtr matchRewards(const MatchRewardScreenArgs& args) = 0;
    /// Made on first use.
    virtual ISpinWheelScreen* spinWheelScreen() = 0;
    virtual bool spinWheelScreenCreated() = 0;

    // Popups of the screen set.
    virtual Handle<MessagePopup> messagePopup() = 0;
    /// `recreate` builds the same popup again.
    virtual std::shared_ptr<IPopup> buildUnlockPopup(const UnlockPopupConfig& config,
                                                     std::function<void()> recreate) = 0;
    virtual std::shared_ptr<IPopup> buildInboxPopup() = 0;
    virtual std::shared_ptr<IPopup> buildReplaysPopup() = 0;
    virtual PreparedPopup statsPopup(Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>> data,
                                     bool scrollToTop) = 0;
    virtual PreparedPopup feedbackPopup(bool showCloseButton) = 0;
    virtual PreparedPopup vipPopup(VipLevel level) = 0;
    virtual PreparedPopup gameModesPopup() = 0;
    virtual void deselectCampaignAndPlayground() = 0;
    /// Adds a mode to the game modes popup's stored choice of team modes; it holds only that preference, so it may
    /// run after the scene is gone.
    virtual std::function<void(TeamGameMode)> addLocalSelectedGameMode() = 0;
    virtual IPartyNotification* partyNotification() = 0;
    virtual bool partyNotificationCreated() = 0;
    /// The top bar's Discord button, which the Discord popup shrinks towards.
    virtual Option<Handle<Transform>> discordClickZone() = 0;
    virtual Option<Handle<Sprite>> discordIcon() = 0;
    /// The highlight colour of each resource in the not-enough texts.
    virtual Color resourceColor(NotEnoughResources::Kind kind) = 0;

    // Matchmaking.
    virtual void startGameClicked() = 0;
    virtual void cancelMatchmaking() = 0;
    /// A search or a start is under way.
    virtual bool matchmakingInProgress() = 0;
    virtual bool inMatchmaking() = 0;
    virtual void setMatchmakingStateToNone() = 0;
    /// Counts and starts the matched campaign stage, played locally against bots.
    virtual void startMatchedLocally(const PreMatchStart::Response::Matched& matched, const CampaignStage& stage) = 0;
};

} // namespace flow
