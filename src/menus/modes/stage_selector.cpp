/*
 * Binds two arrows, a label and a rewards button to the player's campaign stage. The stored choice
 * is optional: the arrows write it, and the stage returned to the caller is that choice or,
 * without one, the current stage. The label and the arrow alphas follow the same combined value.
 * The rewards mark and a one-time tutorial depend on the current stage instead, whatever stage is
 * chosen.
 */
#include "menus/modes/stage_selector.h"

#include "core/functional/f.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

StageSelectorSession StageSelectorSession::from(online::LoggedInSession& session) {
    return {session.currentCampaignStageRx, session.serverGameConfig().maxCampaignStage, session.prefVal(),
            session.nextLevelRewardAt,      session.levelRewardsTutorialShouldStart,     session.activeUiTutorialOpt};
}

RxVal<CampaignStage> StageSelector::init(IDisposableTracker& tracker, EventStream events,
                                         const StageSelectorSession& session,
                                         RxVal<Option<GameScreenType>> activeScreen) {
    levelRewardsTutorial->node().setActive(false);

    const CampaignStage lastStage = session.maxCampaignStage;
    // Shared because both arrow handlers write it and outlive this call.
    const auto chosen = std::make_shared<PrefVal<Option<CampaignStage>>>(
        session.prefVal.opt<CampaignStage>(std::string(prefKey), None, CampaignStage::rw()));
    const auto current = session.currentCampaignStageRx;

    UIExts::uiClick(left).subscribe(tracker, [chosen, current](Unit) {
        // The first step back starts from the current stage and turns following it into a stored
        // choice: with current 5 and no choice, 4 is stored.
        const auto stage = chosen->value().getOrElse(current.value());
        chosen->setValue(some(stage.subOne()));
    });
    UIExts::uiClick(right).subscribe(tracker, [chosen, current, events, lastStage](Unit) {
        if (chosen->value().isNone()) {
            // The choice stays; the player learns why the arrow goes no further.
            const CampaignStage at = current.value();
            events.push(makeEvent<ScreenEvents::ShowInfoPopup>(
                at < lastStage ? format(lockedStageMessage, at.s + 1) : std::string(lastStageMessage), None,
                EventAction([] {})));
            return;
        }
        // Reaching the current stage clears the choice, so that the selector moves on with the
        // player again. With current 5 and choice 3, one click stores 4 and the next stores none.
        const auto next = chosen->value().get().addOne(current.value().s);
        chosen->setValue(next == current.value() ? Option<CampaignStage>(None) : some(next));
    });
    UIExts::uiClick(rewards).subscribe(
        tracker, [events](Unit) { events.push(toEvent(ScreenEvents::SimpleButton::Type::LevelRewards)); });

    const RxVal<CampaignStage> stage = RxValOps::zip(
        RxVal<Option<CampaignStage>>(*chosen), current,
        [](const Option<CampaignStage>& choice, CampaignStage currentStage) { return choice.getOrElse(currentStage); });

    const Handle<StageSelector> self(this);
    RxValOps::zip(stage, current, [](CampaignStage a, CampaignStage b) {
        return std::pair{a, b};
    }).subscribe(tracker, [self, lastStage](const std::pair<CampaignStage, CampaignStage>& pair) {
        const auto [shown, currentStage] = pair;
        self->text->setText(format(self->template_, shown.s + 1, lastStage.s + 1));
        self->leftAlphaGroup->setAlpha(shown.s > 0 ? 1.f : self->alphaButtonInactive);
        self->rightAlphaGroup->setAlpha(shown < currentStage ? 1.f : self->alphaButtonInactive);
    });

    const auto rewardsMark =
        RxValOps::zip(session.nextLevelRewardAt, current, [](const Option<Level>& next, CampaignStage currentStage) {
            // A reward at level 5 shows the mark from stage value 5 on; no next reward means no
            // mark.
            return next.isSome() && currentStage.s >= next.get().level;
        });
    rewardsMark.subscribe(tracker, [self](bool show) { self->rewardsNotification->setState(show); });

    const auto onMain = activeScreen.map(
        [](const Option<GameScreenType>& type) { return type.isSome() && type.get() == GameScreenType::Main; });
    // subscribeForOneEvent takes the first value it gets, so the filter has to drop the false ones
    // before it; otherwise a false at the start would use up the single event.
    Observable<bool>(RxValOps::zip(session.levelRewardsTutorialShouldStart, rewardsMark, onMain, F::and3))
        .filter([](bool on) { return on; })
        .subscribeForOneEvent(tracker, [self, &tracker, events, tutorialOpt = session.activeUiTutorialOpt](bool) {
            // Kept in a member so that it lives on after this callback. The tracker is captured by
            // reference and must outlive the subscription.
            self->tutorial_ = std::make_shared<UiTutorialClickButton::Init>(
                self->levelRewardsTutorial, toEvent(ScreenEvents::SimpleButton::Type::LevelRewards), tracker, events);
            self->tutorial_->show();
            self->tutorial_->onClose().subscribeForOneEvent(tracker, [tutorialOpt](Unit) {
                tutorialOpt.setValue(some(
                    UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::ClaimLevelReward})));
            });
        });
    return stage;
}

} // namespace menus
