#pragma once

#include "core/math/curve.h"
#include "game/sounds/gameplay_sound.h"
#include "menus/skills/skill_tree_popups.h"
#include "menus/widgets/small_widgets.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "progression/metagame/technologies/technology_icons.h"
#include "toolkit/async/frame_routine.h"

namespace menus {

/// What the tree view needs of the logged-in session.
struct SkillTreeSession {
    TechsCanBeAdditive techsCanBeAdditive, techsCanBeAdditiveCampaign;
    RxVal<Option<ResearchTalentTutorial>> researchTalentTutorialOpt;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;
    std::function<void(const std::function<void(GameState&)>&)> editState;
    std::function<void(SessionActionPtr)> queueAction;

    /// Holds the session weakly: a late step after a logout does nothing.
    static SkillTreeSession of(const LoggedInSessionPtr& session);
};

/// The technology tree of one character or ranged weapon: one column per floor, three rows, one button per slot, the
/// research button and its random-research roulette.
class SkillTree final : public SceneComponent {
public:
    using ButtonState = SkillTreeButtonState;
    using ButtonData = SkillTreeButtonData;
    class Init;

    Handle<RectTransform> topPosition, bottomPosition, buttonsParent, arrowSamples, separatorTemplate, rootTransform,
        leftPanel;
    Handle<ScrollView> scrollRect;
    /// Canvas units between two floors.
    float spacing = 260;
    SkillButtonTemplate button;
    Handle<TechnologyIcons> techIcons;
    Handle<SkillTreeLevelRequirement> levelRequirement;
    Handle<UiTutorialClickButton> researchTutorial;
    Handle<SceneNode> buyButton;
    Handle<Text> buyButtonCost, campaignText, tournamentText;
    Handle<RedDotNotification> researchDot;
    /// The factor of each roulette step's wait, at the step's fraction of the roulette.
    AnimationCurve animationDelay = AnimationCurve::constant(1);
    qel::lib::Duration animationStepDuration, animationLastStepDuration, animationFlipDuration, leftSlideDuration;
    std::int32_t animationSteps = 0, animationLastStepCount = 0;
    Handle<GameplaySoundSimple> tickSound, finalTickSound, unlockSound;
    QEL_FIELDS(topPosition, bottomPosition, buttonsParent, arrowSamples, separatorTemplate, rootTransform, leftPanel,
               scrollRect, spacing, button, techIcons, levelRequirement, researchTutorial, buyButton, buyButtonCost,
               campaignText, tournamentText, researchDot, animationDelay, animationStepDuration,
               animationLastStepDuration, animationFlipDuration, leftSlideDuration, animationSteps,
               animationLastStepCount, tickSound, finalTickSound, unlockSound)
};

class SkillTree::Init final : public IDisposable<> {
public:
    Init(Handle<SkillTree> backing, GameStateRx gameState, RxVal<bool> campaignSelected,
         std::shared_ptr<SkillTreePopup::Init> popup, std::shared_ptr<SkillTreeUnlockRandomPopup::Init> researchPopup,
         EventStream events, TechnologyFor techFor, UpgradableType type, TechnologyCostLadder costLadder,
         TechnologyLevelLadder levelLadder, SkillTreeSession session);
    ~Init() override { Dispose(); }
    Init(const Init&) = delete;
    Init& operator=(const Init&) = delete;

    /// Ends every subscription and destroys the buttons and separators.
    void Dispose() override;

    const Handle<SkillTree> backing;
    const std::vector<ButtonData>& allButtons() const { return allButtons_; }
    UnlockCostResearchTokens currentUnlockCost() const { return costLadder_.costFor(techsUnlockedRx_.value()); }
    RxVal<bool> animationPlaying() const { return animationPlaying_; }
    RxVal<bool> displayResearchButton() const { return displayResearchButton_; }
    /// The research popup, or in the editor with T held a preview of the roulette.
    void openUnlockRandomPopup();
    /// Plays the roulette that ends on `guid` with every event refused, then runs `afterwards`.
    void playRandomUnlockAnimation(std::string guid, std::function<void()> afterwards);

    float floorPosX(TechFloor floor) const { return startX_ + backing->spacing * static_cast<float>(floor.floor); }
    /// Throws for a row outside 0 to 2.
    float rowToYPos(TechRow row) const;

private:
    struct Floor {
        Level requiredLevel;
        RxVal<bool> enoughLevelsRx;
    };

    Option<ButtonData> createButton(const TechnologySlots& slots, TechFloor floor, TechRow row);
    void openPopupFor(const RxVal<ButtonState>& state, TechnologyWithFloor technology, const EventAction& self);
    void technologiesStateChanged();
    void research(Unit);
    /// Marks the first matching slot of each floor unlocked and queues its activation.
    static void recordUnlock(const SkillTreeSession& session, const data::Technologies& technologies,
                             const std::string& guid);
    /// Refreshes the research button and opens the popup on the new technology.
    void afterRecording(const std::string& guid);

    GameStateRx gameState_;
    RxVal<bool> campaignSelected_;
    std::shared_ptr<SkillTreePopup::Init> popup_;
    std::shared_ptr<SkillTreeUnlockRandomPopup::Init> researchPopup_;
    EventStream events_;
    TechnologyFor techFor_;
    UpgradableType type_;
    TechnologyCostLadder costLadder_;
    TechnologyLevelLadder levelLadder_;
    SkillTreeSession session_;
    const data::Technologies& technologies_;
    float posYTop_ = 0, posYBottom_ = 0, startX_ = 0;
    std::vector<ButtonData> allButtons_;
    std::vector<Floor> floors_;
    std::vector<Handle<SceneNode>> created_;
    RxVal<UpgradableState> upgradableState_;
    RxVal<Level> level_;
    RxVal<TechNo> techsUnlockedRx_;
    RxRef<bool> animationPlaying_{false}, displayResearchButton_{true};
    bool showCampaignTournamentText_ = false;
    /// Cleared on disposal: actions handed out in events check it.
    std::shared_ptr<Init*> self_ = std::make_shared<Init*>(this);
    bool disposed_ = false;
    DisposableTracker tracker_;
};

} // namespace menus
