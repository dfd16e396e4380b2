#pragma once

#include "core/time/unix_time.h"
#include "game/screens/rewards/progress_bars.h"
#include "game/screens/rewards/reward_step.h"
#include "menus/framework/event_stream.h"
#include "menus/rewards/fill_bars.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/progress/ui_tutorial.h"
#include "online/session/player_values.h"
#include "progression/metagame/daily_quests_icons.h"

namespace online {
class LoggedInSession;
}
#include "records/quests/daily_quests.h"

namespace menus {

using qel::replays::daily_quests::DailyQuest;
using qel::replays::daily_quests::DailyQuestId;

/// What the missions bar and the daily quests panel read of the logged-in session.
struct DailyQuestsSession {
    GameStateRx gameStateRx;
    /// The reward of one quest.
    RxVal<std::uint32_t> dailyQuestsReward;
    RxVal<Option<ClaimDailyMissionTutorial>> claimDailyMissionTutorialOpt;
    RxVal<bool> claimDailyMissionTutorialShouldStart;
    /// The menu tutorial that is running; the panel advances it.
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static DailyQuestsSession of(const LoggedInSession& session);
};

/// A mission's small icon on the collapsed bar, with its progress and a red dot once it can be claimed.
class MissionIconWithBar final : public SceneComponent {
public:
    Handle<Image> image;
    Handle<game::ProgressBar> bar;
    Handle<RedDotNotification> notification;
    QEL_FIELDS(storedAs(image, "_image"), storedAs(bar, "_bar"), storedAs(notification, "_notification"))

    void applyView(const DailyQuest& quest, Handle<Sprite> icon) const;
};

/// One quest of the extended panel: its text, reward, picture and progress, or its collect button.
class DailyQuestItem final : public SceneComponent {
public:
    Handle<Text> entryName, rewardText;
    Handle<SceneNode> collectButton, spinner_;
    Handle<Image> image;
    Handle<game::ProgressBarFillWithText> progressBar;
    CodeEvents onCollected_, onCollectButton_, onCollectBar_;
    QEL_FIELDS(storedAs(entryName, "_entryName"), storedAs(rewardText, "_rewardText"),
               storedAs(collectButton, "_collectButton"), storedAs(spinner_, "_spinner"), storedAs(image, "_image"),
               storedAs(progressBar, "_progressBar"), storedAs(onCollected_, "_onCollected"),
               storedAs(onCollectButton_, "_onCollectButton"), storedAs(onCollectBar_, "_onCollectBar"))

    Observable<Unit> collectClick() const;
    SceneNode& spinner() const { return *spinner_; }

    /// The quest's text and picture, the reward as it changes (for as long as `tracker` lives), and its state: in
    /// progress, claimable, or claimed.
    void applyView(IDisposableTracker& tracker, const DailyQuest& quest, RxVal<std::uint32_t> reward,
                   Handle<Sprite> icon) const;
    void onCollected() const { CodeEventExts::invoke(onCollected_); }
    void onCollectButton() const { CodeEventExts::invoke(onCollectButton_); }
    void onCollectBar(std::uint32_t current, std::uint32_t needed) const;
    /// An editor preview with random numbers.
    void onCollectBar_editor() const;

protected:
    void awake() override { spinner_->setActive(false); }
};

/// The post-match step of the daily missions: editor data only; the reward screen hides it.
class DailyQuestsStep final : public game::RewardStepAnimated {
public:
    struct QuestData {
        Handle<DailyQuestItem> item_;
        Handle<FillTokensBarController> bar_;
        Handle<TimelinePlayer> director_;
        QEL_FIELDS(storedAs(item_, "_item"), storedAs(bar_, "_bar"), storedAs(director_, "_director"))

        Handle<DailyQuestItem> item() const { return item_; }
        Handle<FillTokensBarController> bar() const { return bar_; }
        Handle<TimelinePlayer> director() const { return director_; }
    };

    QuestData easy, medium, hard;
    Handle<TimelineAsset> addNumberAsset;
    qel::lib::Duration delayBetweenEveryItem;
    QEL_DERIVED_FIELDS(game::RewardStepAnimated, storedAs(easy, "_easy"), storedAs(medium, "_medium"),
                       storedAs(hard, "_hard"), storedAs(addNumberAsset, "_addNumberAsset"),
                       storedAs(delayBetweenEveryItem, "_delayBetweenEveryItem"))
};

/// The three daily quests with their progress and rewards, the countdown to the next refresh or the refresh button,
/// and the claim step of the daily-mission tutorial.
class DailyQuestsPanel final : public SceneComponent {
public:
    Handle<SceneNode> buttonRefresh;
    Handle<DailyQuestItem> itemEasy, itemMedium, itemHard;
    Handle<Text> timerText;
    CodeEvents onShowTimer_, onShowRefresh_;
    Handle<UiTutorialClickButton> tutorial;
    QEL_FIELDS(storedAs(buttonRefresh, "_buttonRefresh"), storedAs(itemEasy, "_itemEasy"),
               storedAs(itemMedium, "_itemMedium"), storedAs(itemHard, "_itemHard"), storedAs(timerText, "_timerText"),
               storedAs(onShowTimer_, "_onShowTimer"), storedAs(onShowRefresh_, "_onShowRefresh"),
               storedAs(tutorial, "_tutorial"))

    /// Follows the session and the clock for as long as `tracker` lives.
    void init(IDisposableTracker& tracker, EventStream events, const DailyQuestsSession& session,
              RxVal<UnixTime> secondsRx, const game::DailyQuestsIcons& icons);
    void onShowTimer(TimeSpan left) const;
    void onShowRefresh() const { CodeEventExts::invoke(onShowRefresh_); }
    /// An editor preview: 1 to 9998 seconds.
    void onShowTimer_editor() const;

    /// The first of easy, medium and hard that can be claimed.
    static Option<DailyQuestId> questToClaim(const qel::replays::daily_quests::DailyQuests& quests);

private:
    std::shared_ptr<UiTutorialClickButton::Init> tutorialInit_;
};

/// The three daily missions on the main screen: collapsed as icons, extended as the daily quests panel, hidden while
/// the drop-down menu is open. Each change plays the timelines between neighbouring states one after another.
class MissionsBar final : public SceneComponent {
public:
    enum class ExtendStates : std::int32_t { FullyExtended = 0, Collapsed = 1, Hidden = 2 };

    Handle<MissionIconWithBar> easy, medium, hard, team;
    Handle<RectTransform> bar, overlay;
    Handle<TimelinePlayer> director;
    Handle<UIClickForwarder> panelClick;
    Handle<TimelineAsset> animationCollapsedToExtended, animationExtendedToCollapsed, animationCollapsedToHidden,
        animationHiddenToCollapsed;
    Handle<DailyQuestsPanel> dailyQuests;
    Handle<UiTutorialClickButton> claimDailyMissionTutorial;
    QEL_FIELDS(storedAs(easy, "_easy"), storedAs(medium, "_medium"), storedAs(hard, "_hard"), storedAs(team, "_team"),
               storedAs(bar, "_bar"), storedAs(overlay, "_overlay"), storedAs(director, "_director"),
               storedAs(panelClick, "_panelClick"),
               storedAs(animationCollapsedToExtended, "_animationCollapsedToExtended"),
               storedAs(animationExtendedToCollapsed, "_animationExtendedToCollapsed"),
               storedAs(animationCollapsedToHidden, "_animationCollapsedToHidden"),
               storedAs(animationHiddenToCollapsed, "_animationHiddenToCollapsed"),
               storedAs(dailyQuests, "_dailyQuests"), storedAs(claimDailyMissionTutorial, "_claimDailyMissionTutorial"))

    RxVal<bool> extended() const;
    ExtendStates editorState() const { return state_.value(); }
    void setEditorState(ExtendStates state) { state_.setValue(state); }

    void init(IDisposableTracker& tracker, GameStateRx gameStateRx, EventStream events,
              const DailyQuestsSession& session, RxVal<UnixTime> secondsRx, const game::DailyQuestsIcons& icons,
              RxVal<bool> dropDownMenuExtended);
    /// Collapses an extended bar and answers true; otherwise false.
    bool back();
    /// Throws "Animation states not adjacent: {0}=>{1}" for states that are not neighbours.
    Handle<TimelineAsset> animationBetweenAdjacent(ExtendStates a, ExtendStates b) const;
    /// The timelines from one state to another, a neighbour at a time.
    std::vector<Handle<TimelineAsset>> path(ExtendStates from, ExtendStates to) const;

protected:
    /// Looks collapsed from its first frame.
    void start() override;

private:
    RxRef<ExtendStates> state_{ExtendStates::Collapsed};
    FrameRoutinePtr transition_;
    std::shared_ptr<UiTutorialClickButton::Init> tutorialInit_;
};
QEL_ENUM_NAMES(MissionsBar::ExtendStates, FullyExtended, Collapsed, Hidden)

} // namespace menus
