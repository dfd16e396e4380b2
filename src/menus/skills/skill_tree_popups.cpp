/*
 * Shows the details popup of one technology and the confirmation popup of the random research. In
 * both, an `isActive_` value drives the node's visibility and clicks are exposed as streams. The
 * click handlers never close a popup themselves: whoever subscribes to the streams calls `close`,
 * while `handleBack` closes directly.
 */
#include "menus/skills/skill_tree_popups.h"

#include "reactive/streams/observable_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

SkillTreePopup::Init::Init(Handle<SkillTreePopup> backing) : backing(backing) {
    isActive_.subscribe(tracker_, [backing](bool active) { backing->node().setActive(active); });
    onClose = ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay));
    // The streams share this cell with `open`, so a click reports the technology shown at that
    // moment and not the one present at construction.
    const auto current = current_;
    const auto currentOf = [current](Unit) { return current->get(); };
    onUnlock = UIExts::uiClick(backing->unlockButton).map(currentOf);
    onActivate = UIExts::uiClick(backing->activateButton).map(currentOf);
    // Starts the popup hidden, with its level hint off.
    close();
}

void SkillTreePopup::Init::open(SkillTreeButtonState state, const TechnologyWithFloor& technology,
                                UnlockCostResearchTokens unlockCost, const game::TechnologyIconTemplate& iconTemplate,
                                Level requiredLevel, EventAction reopen) {
    isActive_.setValue(true);
    *current_ = some(TechnologyAndReopen{technology, std::move(reopen)});
    const Technology& shown = technology.slot().technology;
    // Each panel belongs to one state: Locked offers the unlock, Unlocked the activation. Active
    // and LockedLevelBounded show neither.
    backing->unlockPanel->setActive(state == SkillTreeButtonState::Locked);
    backing->activatePanel->setActive(state == SkillTreeButtonState::Unlocked);
    backing->priceTokens->setText(toText(unlockCost.tokens));
    backing->skillIcon->setSkin(shown.numberText(), iconTemplate);
    backing->skillIcon->setState(state);
    const auto icon = iconTemplate.get();
    // The icon can be missing, in which case the description is cleared so that the previous
    // technology's text does not remain.
    backing->description->setText(icon ? shown.description(icon->descriptionTemplate()) : std::string());
    if (state == SkillTreeButtonState::LockedLevelBounded) {
        backing->infoText->setText(format("Reach level {0}", requiredLevel.oneBased()));
        backing->infoText->node().setActive(true);
    }
}

void SkillTreePopup::Init::close() {
    isActive_.setValue(false);
    // `open` only ever turns this hint on. Without hiding it here, the level line of one
    // technology would still show for the next.
    backing->infoText->node().setActive(false);
}

// True means the back press was used up by closing; false means the popup was not open and nothing
// changed.
bool SkillTreePopup::Init::handleBack() {
    if (!isActive_.value()) return false;
    close();
    return true;
}

SkillTreeUnlockRandomPopup::Init::Init(Handle<SkillTreeUnlockRandomPopup> backing, ResearchTutorialSession session,
                                       EventStream events)
    : backing(backing) {
    // The callback below captures this reference. That holds because its subscription belongs to
    // the same tracker and ends with it.
    auto& tracker = tracker_;
    isActive_.subscribe(tracker, [backing](bool active) { backing->node().setActive(active); });
    onClose = ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay));
    // Completing the tutorial highlight counts as a click on the unlock button, so subscribers
    // handle both alike.
    onUnlock = ObservableOps::join(UIExts::uiClick(backing->unlockButton), Observable<Unit>(tutorialDone_));
    close();
    backing->tutorial->node().setActive(false);
    session.researchTalentTutorialOpt.subscribe(
        tracker, [&tracker, session, events, done = tutorialDone_, backing](
                     const Option<ResearchTalentTutorial>& tutorial, const SubscriptionPtr& subscription) {
            if (tutorial.isNone() || tutorial.get().state != ResearchTalentTutorial::State::Research) return;
            // At the first value in the research step only.
            subscription->unsubscribe();
            const UiTutorialClickButton::Init highlight(
                backing->tutorial, Either<ScreenEventPtr, std::function<void()>>::Right([done] { done.push(Unit()); }),
                tracker, events);
            highlight.show();
            // Closing this highlight marks the research tutorial as finished.
            highlight.onClose().subscribeForOneEvent(tracker, [active = session.activeUiTutorialOpt](Unit) {
                active.setValue(some(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::Finished})));
            });
        });
}

// The price is a snapshot: it is written before the popup appears and does not follow later cost
// changes while it is open.
void SkillTreeUnlockRandomPopup::Init::open(UnlockCostResearchTokens cost) {
    backing->priceTokens->setText(toText(cost.tokens));
    isActive_.setValue(true);
}

bool SkillTreeUnlockRandomPopup::Init::handleBack() {
    if (!isActive_.value()) return false;
    close();
    return true;
}

} // namespace menus
