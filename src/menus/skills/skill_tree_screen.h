#pragma once

#include "game/character/display/character_display.h"
#include "menus/framework/game_screen.h"
#include "menus/skills/skill_tree.h"
#include "menus/widgets/armory_button.h"
#include "menus/widgets/level_and_progress.h"

namespace menus {

/// The technology tree of one ranged weapon or character, under a header for that owner: for a weapon its picture,
/// stats and, for a starting weapon the selected character lacks, an equip button; for a character its animated view
/// and stats.
class SkillTreeScreen final : public SceneComponent {
public:
    class Init;

    Handle<SkillTree> skillTree;
    Handle<SkillTreePopup> popup;
    Handle<SkillTreeUnlockRandomPopup> popupUnlockRandom;
    Handle<SceneNode> weapon, weaponStats;
    /// The weapon's armory tile, shown as owned with its experience.
    Handle<ArmoryButton> weaponItem;
    Handle<SceneNode> equipButton;
    Handle<SceneNode> character, charStats;
    Handle<game::CharacterDisplay> charDisplay;
    Handle<LevelAndProgress> xpBar;
    Handle<Text> charName;
    QEL_FIELDS(skillTree, popup, popupUnlockRandom, weapon, weaponStats, weaponItem, equipButton, character, charStats,
               charDisplay, xpBar, charName)

    /// The two popups' rectangles, which the screen set fits to the safe area's left side.
    std::vector<Handle<RectTransform>> popups() const;
    void apply(bool isWeapon) const;
};
using SkillTreeScreenTemplate = TagTemplate<SkillTreeScreen>;

/// What the screen takes of the session, beyond what the tree view takes.
struct SkillTreeScreenSession {
    GameStateRx gameStateRx;
    TechnologyCostLadder technologyCostLadder;
    TechnologyLevelLadder technologyLevelLadder;
    ResearchTutorialSession research;
    SkillTreeSession tree;
    /// Marks the owner's technologies seen for the menu's dots; may be empty.
    std::function<void(const UpgradableGuid&)> setTechnologiesNotificationSeen;

    static SkillTreeScreenSession of(const LoggedInSessionPtr& session);
};

class SkillTreeScreen::Init final : public GameScreen<SkillTreeScreen> {
public:
    /// `skillTreePopupActive` follows whether the technology popup shows.
    static std::shared_ptr<Init> applyWeapon(Handle<SkillTreeScreen> backing, EventStream events,
                                             SkillTreeScreenSession session, Handle<RangedWeaponDataAsset> weapon,
                                             bool isStarterWeapon, RxRef<bool> skillTreePopupActive,
                                             RxVal<bool> campaignSelected);
    static std::shared_ptr<Init> applyCharacter(Handle<SkillTreeScreen> backing, EventStream events,
                                                SkillTreeScreenSession session, Handle<CharacterDataAsset> character,
                                                RxVal<bool> campaignSelected);

    Init(Handle<SkillTreeScreen> backing, std::shared_ptr<DisposableTracker> tracker, EventStream events,
         SkillTreeScreenSession session, RxVal<UpgradableState> upgradableState, RxVal<bool> campaignSelected,
         TechnologyFor owner, UpgradableType type, UpgradableGuid itemGuid);
    ~Init() override { Dispose(); }

    /// An open popup closes first: the technology popup, else the research popup.
    bool handleBack() override;
    void onLeave() override;
    void Dispose() override;

    const std::shared_ptr<SkillTreePopup::Init>& popup() const { return popup_; }
    const std::shared_ptr<SkillTreeUnlockRandomPopup::Init>& popupUnlockRandom() const { return popupUnlockRandom_; }
    const std::shared_ptr<SkillTree::Init>& tree() const { return tree_; }
    /// True while the technology popup shows.
    RxVal<bool> skillTreePopup() const { return popup_->isActive(); }
    const UpgradableGuid& itemGuid() const { return itemGuid_; }
    /// Ends with the screen: what the factories subscribe.
    DisposableTracker& tracker() const { return *tracker_; }

private:
    SkillTreeScreenSession session_;
    UpgradableGuid itemGuid_;
    std::shared_ptr<SkillTreePopup::Init> popup_;
    std::shared_ptr<SkillTreeUnlockRandomPopup::Init> popupUnlockRandom_;
    std::shared_ptr<SkillTree::Init> tree_;
    std::shared_ptr<DisposableTracker> tracker_;
};

} // namespace menus
