#pragma once

#include "menus/skills/skill_button.h"
#include "menus/skills/technology_with_floor.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/session/logged_in_session.h"
#include "reactive/streams/subject.h"

namespace menus {

/// One technology over the tree: its icon in the look of its state, its description, and the activate button, the
/// unlock panel or the level it needs.
class SkillTreePopup final : public SceneComponent {
public:
    class Init;

    Handle<Text> description, priceTokens, infoText;
    Handle<SceneNode> unlockPanel, unlockButton, activatePanel, activateButton, closeButton, overlay;
    Handle<SkillButton> skillIcon;
    QEL_FIELDS(description, priceTokens, infoText, unlockPanel, unlockButton, activatePanel, activateButton,
               closeButton, overlay, skillIcon)
};

class SkillTreePopup::Init {
public:
    explicit Init(Handle<SkillTreePopup> backing);

    void open(SkillTreeButtonState state, const TechnologyWithFloor& technology, UnlockCostResearchTokens unlockCost,
              const game::TechnologyIconTemplate& iconTemplate, Level requiredLevel, EventAction reopen);
    void close();
    /// Closes an open popup and consumes the press.
    bool handleBack();

    const Handle<SkillTreePopup> backing;
    Observable<Unit> onClose;
    Observable<TechnologyAndReopen> onUnlock, onActivate;
    RxVal<bool> isActive() const { return isActive_; }
    const Option<TechnologyAndReopen>& current() const { return *current_; }

private:
    RxRef<bool> isActive_{false};
    std::shared_ptr<Option<TechnologyAndReopen>> current_ = std::make_shared<Option<TechnologyAndReopen>>();
    /// Each showing of the tree builds a new one on the same component: what it subscribes ends with it.
    DisposableTracker tracker_;
};

/// The price of researching a random technology, with its unlock button; it carries the research tutorial's last step.
class SkillTreeUnlockRandomPopup final : public SceneComponent {
public:
    class Init;

    Handle<Text> priceTokens;
    Handle<SceneNode> unlockButton, closeButton, overlay;
    Handle<UiTutorialClickButton> tutorial;
    QEL_FIELDS(priceTokens, unlockButton, closeButton, overlay, tutorial)
};

/// What the research popup needs of the logged-in session.
struct ResearchTutorialSession {
    RxVal<Option<ResearchTalentTutorial>> researchTalentTutorialOpt;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static ResearchTutorialSession of(const LoggedInSession& session) {
        return {session.researchTalentTutorialOpt, session.activeUiTutorialOpt};
    }
};

class SkillTreeUnlockRandomPopup::Init {
public:
    Init(Handle<SkillTreeUnlockRandomPopup> backing, const LoggedInSession& session, EventStream events)
        : Init(backing, ResearchTutorialSession::of(session), std::move(events)) {}
    Init(Handle<SkillTreeUnlockRandomPopup> backing, ResearchTutorialSession session, EventStream events);

    void open(UnlockCostResearchTokens cost);
    void close() { isActive_.setValue(false); }
    bool handleBack();

    const Handle<SkillTreeUnlockRandomPopup> backing;
    Observable<Unit> onClose, onUnlock;
    RxVal<bool> isActive() const { return isActive_; }

private:
    RxRef<bool> isActive_{false};
    Subject<Unit> tutorialDone_;
    DisposableTracker tracker_;
};

} // namespace menus
