/*
 * Shows the three daily quests in two places: a bar of small icons, and a panel of items with
 * claim buttons and a refresh timer. Quest data flows from the game state into the views; the
 * claim and refresh buttons only push events, and the quest views are redrawn when the game state
 * changes. MissionsBar keeps one state, and a change of it, from a click, back() or the drop-down
 * menu, is played as a chain of timelines. Its init also sets up the panel. The claim tutorial has
 * two steps, the bar's and then the panel's.
 */
#include "menus/quests/daily_quests.h"

#include "core/data/range.h"
#include "game/utils/game_utils.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "progression/metagame/daily_quest_exts.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/timeline_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

using qel::replays::daily_quests::DailyQuests;

namespace {

// The result refers into the state's user, so it is valid only while that object lives.
const DailyQuests& questsOf(const std::shared_ptr<GameState>& state) { return state->user()->dailyQuests; }

// The parameters are taken by value so that the coroutine frame keeps its own handles; a reference
// to the caller's loop variable could dangle once the routine is suspended.
Routine playOnDirector(Handle<TimelinePlayer> director, Handle<TimelineAsset> asset) {
    const Routine timeline = TimelinePlayerExts::play(director, asset, false);
    co_yield timeline;
}

} // namespace

DailyQuestsSession DailyQuestsSession::of(const LoggedInSession& session) {
    return {session.gameStateRx(), session.dailyQuestsReward, session.claimDailyMissionTutorialOpt,
            session.claimDailyMissionTutorialShouldStart, session.activeUiTutorialOpt};
}

void MissionIconWithBar::applyView(const DailyQuest& quest, Handle<Sprite> icon) const {
    image->setSprite(icon);
    // No progress means that the reward was already collected, so there is nothing to fill.
    bar->node().setActive(quest.progress.isSome());
    // The cast avoids an integer division, and the minimum of 1 keeps a quest with needed 0 from
    // dividing by zero. Progress 3 of 4 fills 0.75.
    if (quest.progress)
        bar->setFill(quest.progress.get().current / static_cast<float>(std::max<std::uint32_t>(quest.needed, 1)));
    notification->setState(quest.canClaimReward());
}

Observable<Unit> DailyQuestItem::collectClick() const { return UIExts::uiClick(collectButton); }

void DailyQuestItem::applyView(IDisposableTracker& tracker, const DailyQuest& quest, RxVal<std::uint32_t> reward,
                               Handle<Sprite> icon) const {
    entryName->setText(game::DailyQuestExts::toString(quest));
    // Amounts over 2147483647 are shown as that number.
    reward.subscribe(tracker, [text = rewardText](std::uint32_t amount) {
        text->setText(format("{0}", std::min<std::uint32_t>(amount, std::numeric_limits<std::int32_t>::max())));
    });
    image->setSprite(icon);
    // None has to be ruled out first, because the last branch reads the progress without testing
    // it.
    if (!quest.progress) {
        onCollected();
    } else if (quest.canClaimReward()) {
        onCollectButton();
    } else {
        onCollectBar(quest.progress.get().currentAsUInt(), quest.needed);
    }
}

void DailyQuestItem::onCollectBar(std::uint32_t current, std::uint32_t needed) const {
    CodeEventExts::invoke(onCollectBar_);
    progressBar->setProgress(current, needed);
}

// Sample values for the editor: current is at most 9 and needed at least 10, so the bar is never
// full.
void DailyQuestItem::onCollectBar_editor() const { onCollectBar(URange(0, 9).random(), URange(10, 99).random()); }

void DailyQuestsPanel::onShowTimer(TimeSpan left) const {
    timerText->setText(game::GameUtils::timerText(left));
    CodeEventExts::invoke(onShowTimer_);
}

// The range ends at 9998 seconds, which is 2 h 46 min 38 s, so samples can fall below or above an
// hour.
void DailyQuestsPanel::onShowTimer_editor() const {
    onShowTimer(TimeSpan::fromSeconds(static_cast<double>(URange(1, 9998).random())));
}

// The easiest claimable quest wins: with Medium and Hard both ready, the result is Medium. None
// when nothing can be claimed.
Option<DailyQuestId> DailyQuestsPanel::questToClaim(const DailyQuests& quests) {
    if (quests.easy.canClaimReward()) return some(DailyQuestId::Easy);
    if (quests.medium.canClaimReward()) return some(DailyQuestId::Medium);
    if (quests.hard.canClaimReward()) return some(DailyQuestId::Hard);
    return None;
}

void DailyQuestsPanel::init(IDisposableTracker& tracker, EventStream events, const DailyQuestsSession& session,
                            RxVal<UnixTime> secondsRx, const game::DailyQuestsIcons& icons) {
    const Handle<DailyQuestsPanel> self(this);
    RxValOps::zip(session.gameStateRx.map(
                      [](const std::shared_ptr<GameState>& state) { return state->user()->dailyQuestRefresh; }),
                  secondsRx, [](UnixTime refresh, UnixTime now) { return std::pair(refresh, now); })
        .subscribe(tracker, [self](std::pair<UnixTime, UnixTime> times) {
            // At the exact refresh moment no time is left, so equal times take the refresh branch.
            if (times.second < times.first) {
                self->onShowTimer(times.first - times.second);
            } else {
                self->onShowRefresh();
            }
        });
    for (const auto& [item, id] :
         {std::pair{itemEasy, DailyQuestId::Easy}, {itemMedium, DailyQuestId::Medium}, {itemHard, DailyQuestId::Hard}})
        item->collectClick().subscribe(
            tracker, [events, id](Unit) { events.push(std::make_shared<ScreenEvents::ClaimDailyQuestReward>(id)); });
    UIExts::uiClick(buttonRefresh).subscribe(tracker, [events](Unit) {
        events.push(std::make_shared<ScreenEvents::SimpleButton>(ScreenEvents::SimpleButton::Type::RefreshDailyQuests));
    });
    // The icons are copied into the callback, since the parameter is a reference that need not
    // outlast this call.
    session.gameStateRx.map(questsOf).subscribe(
        tracker, [self, &tracker, reward = session.dailyQuestsReward, icons](const DailyQuests& quests) {
            self->itemEasy->applyView(tracker, quests.easy, reward, icons.find(quests.easy));
            self->itemMedium->applyView(tracker, quests.medium, reward, icons.find(quests.medium));
            self->itemHard->applyView(tracker, quests.hard, reward, icons.find(quests.hard));
        });

    tutorial->node().setActive(false);
    // Acts once: the first time the claim step is due.
    const auto done = std::make_shared<bool>(false);
    session.claimDailyMissionTutorialOpt.subscribe(tracker, [self, done, &tracker, events,
                                                             session](const Option<ClaimDailyMissionTutorial>& due) {
        // The flag is set before the lookup, so a due step that finds no claimable quest is logged
        // and not tried again.
        if (*done || !due || due.get().state != ClaimDailyMissionTutorial::State::ClaimMissionReward) return;
        *done = true;
        const auto chosen = questToClaim(questsOf(session.gameStateRx.value()));
        if (!chosen) {
            Log::d().error(format("{0} is None, should be Some", "questToClaimOpt"));
            return;
        }
        const Handle<DailyQuestItem> item = chosen.get() == DailyQuestId::Easy     ? self->itemEasy
                                            : chosen.get() == DailyQuestId::Medium ? self->itemMedium
                                                                                   : self->itemHard;
        ScreenEventPtr claim = std::make_shared<ScreenEvents::ClaimDailyQuestReward>(chosen.get());
        self->tutorialInit_ = std::make_shared<UiTutorialClickButton::Init>(
            self->tutorial, Either<ScreenEventPtr, std::function<void()>>::Left(claim), tracker, events);
        // One tutorial node serves all three items, so it is moved under the chosen one before it
        // is shown.
        self->tutorial->node().transform().setParent(&item->node().transform(), false);
        self->tutorialInit_->show();
        self->tutorialInit_->onClose().subscribe(tracker, [active = session.activeUiTutorialOpt](Unit) {
            active.setValue(some(UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::Finished})));
        });
    });
}

RxVal<bool> MissionsBar::extended() const {
    return state_.map([](ExtendStates state) { return state == ExtendStates::FullyExtended; });
}

void MissionsBar::start() {
    // A state set before the first frame is already on its way.
    if (transition_ && !transition_->finished()) return;
    // Poses the bar at the start of the extending timeline, which is its collapsed look.
    TimelinePlayerExts::setInitial(*director, animationCollapsedToExtended, true);
}

// True means that the call collapsed the bar; in the other states nothing changes and the result
// is false.
bool MissionsBar::back() {
    if (state_.value() != ExtendStates::FullyExtended) return false;
    state_.setValue(ExtendStates::Collapsed);
    return true;
}

// Collapsed lies between the other two states, so only steps into or out of it have a timeline.
// Hidden to FullyExtended, or a state to itself, throws.
Handle<TimelineAsset> MissionsBar::animationBetweenAdjacent(ExtendStates a, ExtendStates b) const {
    using S = ExtendStates;
    if (a == S::Collapsed && b == S::FullyExtended) return animationCollapsedToExtended;
    if (a == S::FullyExtended && b == S::Collapsed) return animationExtendedToCollapsed;
    if (a == S::Collapsed && b == S::Hidden) return animationCollapsedToHidden;
    if (a == S::Hidden && b == S::Collapsed) return animationHiddenToCollapsed;
    throw InvalidOperationException(format("Animation states not adjacent: {0}=>{1}", a, b));
}

// Walks the enum's numbers one at a time, which needs Collapsed to be numbered between Hidden and
// FullyExtended without gaps. FullyExtended to Hidden gives the extended-to-collapsed timeline,
// then collapsed-to-hidden; equal states give an empty list.
std::vector<Handle<TimelineAsset>> MissionsBar::path(ExtendStates from, ExtendStates to) const {
    std::vector<Handle<TimelineAsset>> steps;
    auto at = static_cast<std::int32_t>(from);
    const auto target = static_cast<std::int32_t>(to);
    while (at != target) {
        const std::int32_t next = at + (target > at ? 1 : -1);
        steps.push_back(animationBetweenAdjacent(static_cast<ExtendStates>(at), static_cast<ExtendStates>(next)));
        at = next;
    }
    return steps;
}

void MissionsBar::init(IDisposableTracker& tracker, GameStateRx gameStateRx, EventStream events,
                       const DailyQuestsSession& session, RxVal<UnixTime> secondsRx,
                       const game::DailyQuestsIcons& icons, RxVal<bool> dropDownMenuExtended) {
    const Handle<MissionsBar> self(this);
    gameStateRx.map(questsOf).subscribe(tracker, [self, icons](const DailyQuests& quests) {
        self->easy->applyView(quests.easy, icons.find(quests.easy));
        self->medium->applyView(quests.medium, icons.find(quests.medium));
        self->hard->applyView(quests.hard, icons.find(quests.hard));
    });

    // The destroyed test comes first because transition_ is read through self.
    tracker.track([self] {
        if (!self.isDestroyed() && self->transition_) self->transition_->Dispose();
    });
    // Starts at the present state, so a state set before this point counts as already shown and
    // only later changes are animated.
    const auto previous = std::make_shared<ExtendStates>(state_.value());
    state_.subscribe(tracker, [self, previous](ExtendStates now) {
        const ExtendStates from = std::exchange(*previous, now);
        if (from == now) return;
        // The old transition is ended first, or two routines would drive the same director. The
        // new path runs from the last state set, even if its animation was cut short.
        if (self->transition_) self->transition_->Dispose();
        std::vector<Routine> timelines;
        for (const auto& asset : self->path(from, now)) timelines.push_back(playOnDirector(self->director, asset));
        self->transition_ = ASync::StartFrameRoutine(game::RewardStep::playOneByOne(std::move(timelines), None));
    });
    extended().subscribe(tracker, [self](bool on) { self->panelClick->node().setActive(on); });
    // Closing the menu leads to Collapsed: a bar that was FullyExtended before the menu opened
    // does not extend again.
    dropDownMenuExtended.subscribe(
        tracker, [self](bool open) { self->state_.setValue(open ? ExtendStates::Hidden : ExtendStates::Collapsed); });
    UIExts::uiClick(Handle<SceneNode>(&bar->node())).subscribe(tracker, [self](Unit) {
        if (self->state_.value() != ExtendStates::FullyExtended) self->state_.setValue(ExtendStates::FullyExtended);
    });
    // The test keeps a click from bringing a Hidden bar back as Collapsed.
    const auto collapse = [self](Unit) {
        if (self->state_.value() == ExtendStates::FullyExtended) self->state_.setValue(ExtendStates::Collapsed);
    };
    UIExts::uiClick(Handle<SceneNode>(&overlay->node())).subscribe(tracker, collapse);
    panelClick->onClick().subscribe(tracker, collapse);
    dailyQuests->init(tracker, events, session, std::move(secondsRx), icons);

    claimDailyMissionTutorial->node().setActive(false);
    const auto started = std::make_shared<bool>(false);
    session.claimDailyMissionTutorialShouldStart.subscribe(
        tracker, [self, started, &tracker, events, active = session.activeUiTutorialOpt](bool shouldStart) {
            // shouldStart is tested first, so a false value does not use up the single start.
            if (!shouldStart || std::exchange(*started, true)) return;
            std::function<void()> extend = [self] { self->state_.setValue(ExtendStates::FullyExtended); };
            self->tutorialInit_ = std::make_shared<UiTutorialClickButton::Init>(
                self->claimDailyMissionTutorial, Either<ScreenEventPtr, std::function<void()>>::Right(extend), tracker,
                events);
            self->tutorialInit_->show();
            // ClaimMissionReward is the step that the panel's own tutorial waits for.
            self->tutorialInit_->onClose().subscribe(tracker, [active](Unit) {
                active.setValue(
                    some(UiTutorial(ClaimDailyMissionTutorial{ClaimDailyMissionTutorial::State::ClaimMissionReward})));
            });
        });
}

} // namespace menus
