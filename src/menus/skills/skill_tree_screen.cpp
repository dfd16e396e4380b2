/*
 * Builds the technology tree screen for one weapon or one character. Each factory sets up the
 * header for its owner and constructs Init, which creates the two popups, keeps the experience bar
 * current and hands both popups to the tree. Clicks on the equip and stats buttons leave as events
 * on the shared stream. The factories and Init put their subscriptions on one shared
 * DisposableTracker, so a single Dispose ends them together with the tree.
 */
#include "menus/skills/skill_tree_screen.h"

#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using Owner = Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>;

// The guid is captured by value because the mapping runs again for later game states, when the
// caller's reference may be gone.
RxVal<UpgradableState> upgradableStateOf(const GameStateRx& gameState, const UpgradableGuid& guid) {
    return gameState.map([guid](const std::shared_ptr<GameState>& state) { return state->upgradableState(guid); });
}

} // namespace

std::vector<Handle<RectTransform>> SkillTreeScreen::popups() const {
    return {Handle<RectTransform>(RectTransform::of(popup->node())),
            Handle<RectTransform>(RectTransform::of(popupUnlockRandom->node()))};
}

// Turns the equip button on for any weapon. applyWeapon narrows that afterwards, so this has to
// run before it decides about the button.
void SkillTreeScreen::apply(bool isWeapon) const {
    weapon->setActive(isWeapon);
    equipButton->setActive(isWeapon);
    character->setActive(!isWeapon);
}

SkillTreeScreenSession SkillTreeScreenSession::of(const LoggedInSessionPtr& session) {
    // The callback below holds the session weakly, so a screen that is still around does not keep
    // a finished session alive.
    const std::weak_ptr<LoggedInSession> weak = session;
    return {
        .gameStateRx = session->gameStateRx(),
        .technologyCostLadder = session->serverGameConfig().technologyCostLadder,
        .technologyLevelLadder = session->serverGameConfig().technologyLevelLadder,
        .research = ResearchTutorialSession::of(*session),
        .tree = SkillTreeSession::of(session),
        .setTechnologiesNotificationSeen =
            [weak](const UpgradableGuid& guid) {
                // Two cases are skipped: the session is already destroyed, or something else still
                // holds it although it has been disposed.
                if (const auto live = weak.lock(); live && !live->isDisposed()) {
                    live->dotNotifications().setTechnologiesNotificationSeen(guid, *live);
                }
            },
    };
}

// The order matters: the popups must exist before the tree, which receives both, and `owner` and
// `events` are used before the tree's construction moves them away.
SkillTreeScreen::Init::Init(Handle<SkillTreeScreen> backing, std::shared_ptr<DisposableTracker> tracker,
                            EventStream events, SkillTreeScreenSession session, RxVal<UpgradableState> upgradableState,
                            RxVal<bool> campaignSelected, TechnologyFor owner, UpgradableType type,
                            UpgradableGuid itemGuid)
    : GameScreen(backing, GameScreenType::WeaponSkillTree),
      session_(std::move(session)),
      itemGuid_(std::move(itemGuid)),
      tracker_(std::move(tracker)) {
    backing->charName->setText(owner.displayName());
    popup_ = std::make_shared<SkillTreePopup::Init>(backing->popup);
    popupUnlockRandom_ =
        std::make_shared<SkillTreeUnlockRandomPopup::Init>(backing->popupUnlockRandom, session_.research, events);
    const LevelFormula* formula = &owner.levelFormula();
    upgradableState.subscribe(*tracker_, [backing, formula](const UpgradableState& state) {
        backing->xpBar->setXPAndLevel(formula->apply(state.xp));
    });
    tree_ =
        std::make_shared<SkillTree::Init>(backing->skillTree, session_.gameStateRx, std::move(campaignSelected), popup_,
                                          popupUnlockRandom_, std::move(events), std::move(owner), type,
                                          session_.technologyCostLadder, session_.technologyLevelLadder, session_.tree);
    // Disposing the tracker now ends the tree along with the subscriptions.
    tracker_->track(tree_);
}

std::shared_ptr<SkillTreeScreen::Init> SkillTreeScreen::Init::applyWeapon(
    Handle<SkillTreeScreen> backing, EventStream events, SkillTreeScreenSession session,
    Handle<RangedWeaponDataAsset> weapon, bool isStarterWeapon, RxRef<bool> skillTreePopupActive,
    RxVal<bool> campaignSelected) {
    backing->apply(true);
    const auto& state = *session.gameStateRx.value();
    const auto carried = state.getStartingWeapon(state.user()->characterGuid);
    // The isRight test guards unsafeGetRight. When no starting weapon can be found for the
    // character, this is false and the weapon counts as not carried.
    const bool carriesThis = carried.isRight() && carried.unsafeGetRight() == weapon;
    // Overrides what apply(true) just set. A starting weapon already carried gives true && !true,
    // so the button hides; a weapon that is no starter gives false whatever is carried.
    backing->equipButton->setActive(isStarterWeapon && !carriesThis);

    // Created before the screen so that the equip click can be tracked first; the screen then
    // shares this same tracker.
    auto tracker = std::make_shared<DisposableTracker>();
    const TechnologyFor owner{Owner::Right(weapon)};
    const UpgradableGuid guid = owner.upgradableGuid();
    const auto upgradableState = upgradableStateOf(session.gameStateRx, guid);
    if (isStarterWeapon) {
        UIExts::uiClick(backing->equipButton).subscribe(*tracker, [events, weapon](Unit) {
            events.push(makeEvent<ScreenEvents::EquipFromSkillTree>(weapon));
        });
    }
    // The tile shows the weapon as owned, with its experience; it is set once a showing.
    backing->weaponItem->set(upgradableState.value(), *weapon, LockedState{Either<bool, Level>::Left(false)},
                             isStarterWeapon, false);

    const UpgradableType type = isStarterWeapon ? UpgradableType::StartingWeapon : UpgradableType::Weapon;
    auto screen = std::make_shared<Init>(backing, tracker, events, std::move(session), upgradableState,
                                         std::move(campaignSelected), owner, type, guid);
    // Mirrors the popup's state into the caller's ref until the tracker is disposed.
    screen->skillTreePopup().subscribe(*tracker,
                                       [skillTreePopupActive](bool active) { skillTreePopupActive.setValue(active); });
    UIExts::uiClick(backing->weaponStats).subscribe(*tracker, [events, weapon](Unit) {
        events.push(makeEvent<ScreenEvents::StatsClick>(Owner::Right(weapon), true));
    });
    return screen;
}

std::shared_ptr<SkillTreeScreen::Init> SkillTreeScreen::Init::applyCharacter(Handle<SkillTreeScreen> backing,
                                                                             EventStream events,
                                                                             SkillTreeScreenSession session,
                                                                             Handle<CharacterDataAsset> character,
                                                                             RxVal<bool> campaignSelected) {
    backing->apply(false);
    const TechnologyFor owner{Owner::Left(character)};
    const UpgradableGuid guid = owner.upgradableGuid();
    const auto upgradableState = upgradableStateOf(session.gameStateRx, guid);
    auto tracker = std::make_shared<DisposableTracker>();
    // `session` is moved from after this call, so the skin parts below are read through
    // `screen->session_`.
    auto screen = std::make_shared<Init>(backing, tracker, events, std::move(session), upgradableState,
                                         std::move(campaignSelected), owner, UpgradableType::Character, guid);

    const auto skinParts = screen->session_.gameStateRx.value()->getSkinParts(*character);
    const std::vector<QGuid> items(skinParts->active.begin(), skinParts->active.end());
    backing->charDisplay->setCharacter(character, items, nullptr, false, None);
    // Captures the display handle and not the screen, so the tracker does not keep its own owner
    // alive. The check covers a scene that was torn down first.
    tracker->track([display = backing->charDisplay] {
        if (display.exists()) display->clear();
    });
    UIExts::uiClick(backing->charStats).subscribe(*tracker, [events, character](Unit) {
        events.push(makeEvent<ScreenEvents::StatsClick>(Owner::Left(character), true));
    });
    return screen;
}

bool SkillTreeScreen::Init::handleBack() {
    // Each press is used up by the first taker, so one press closes at most one popup and leaves
    // the screen only when neither popup took it.
    if (popup_->handleBack()) return true;
    if (popupUnlockRandom_->handleBack()) return true;
    return GameScreen::handleBack();
}

void SkillTreeScreen::Init::onLeave() {
    GameScreen::onLeave();
    // Marked on leaving, not on opening. The test is needed because calling an empty std::function
    // throws.
    if (session_.setTechnologiesNotificationSeen) session_.setTechnologiesNotificationSeen(itemGuid_);
}

void SkillTreeScreen::Init::Dispose() {
    // The destructor calls this too, so it can run a second time after an explicit Dispose.
    if (tracker_) tracker_->Dispose();
}

} // namespace menus
