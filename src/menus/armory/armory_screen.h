#pragma once

#include "menus/armory/grid_buttons.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "menus/widgets/armory_button.h"
#include "menus/widgets/tabs.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/session/logged_in_session.h"

namespace menus {

class GridButtonsArmory final : public GridButtons<ArmoryButton> {};

/// A tile with its weapon and lock state, as the armory's tutorials need it.
struct ArmoryButtonInit {
    RxVal<LockedState> lockedStateRx;
    Handle<RangedWeaponDataAsset> dataAsset;
    Handle<ArmoryButton> button;
    QEL_RECORD(ArmoryButtonInit, lockedStateRx, dataAsset, button)
};

/// One section of the armory: the usable weapons above, the locked ones below a header.
class ArmoryGrids final : public SceneComponent {
public:
    struct ButtonData {
        UpgradableState state;
        bool enoughMoneyToUnlock = false;
        QEL_RECORD(ButtonData, state, enoughMoneyToUnlock)
    };

    struct InitButtonArgs {
        Handle<RangedWeaponDataAsset> w;
        RxVal<ButtonData> upgradableState;
        RxVal<LockedState> lockedState;
        QEL_RECORD(InitButtonArgs, w, upgradableState, lockedState)
    };

    Handle<RectTransform> rt;
    Handle<GridButtonsArmory> unlocked, locked;
    Handle<SceneNode> lockedHeader;
    QEL_FIELDS(storedAs(rt, "_rt"), storedAs(unlocked, "_unlocked"), storedAs(locked, "_locked"),
               storedAs(lockedHeader, "_lockedHeader"))

    /// The tiles placed in the unlocked grid and those placed in the locked grid, each in display order.
    std::pair<std::vector<ArmoryButtonInit>, std::vector<ArmoryButtonInit>> init(
        IDisposableTracker& tracker, const GameConfigAsset::GameWeapons& gameWeapons, LoggedInSession& session,
        const EventStream& events, std::span<const Handle<RangedWeaponDataAsset>> weapons) const;
};

/// The player's ranged weapons in two tabbed sections, starting weapons and the others, each with its locked ones
/// below. A tile click reports the weapon and its lock state; the menu decides what follows.
class ArmoryScreen final : public SceneComponent {
public:
    class Init;

    Handle<ArmoryGrids> startingWeapons, weapons;
    Handle<ScreenTab> tabStarting, tabWeapons;
    Handle<ScrollWithTabs> scrollWithTabs;
    /// Both armory tutorials use this one highlight.
    Handle<UiTutorialClickButton> pickWeaponTutorial;
    /// Off while a tutorial highlight shows.
    Handle<ScrollView> scroll;
    QEL_FIELDS(storedAs(startingWeapons, "_startingWeapons"), storedAs(weapons, "_weapons"),
               storedAs(tabStarting, "_tabStarting"), storedAs(tabWeapons, "_tabWeapons"),
               storedAs(scrollWithTabs, "_scrollWithTabs"), storedAs(pickWeaponTutorial, "_pickWeaponTutorial"),
               storedAs(scroll, "_scroll"))
};

using ArmoryScreenTemplate = TagTemplate<ArmoryScreen>;

class ArmoryScreen::Init final : public GameScreen<ArmoryScreen> {
public:
    using ArmoryButtonInit = menus::ArmoryButtonInit;

    Init(Handle<ArmoryScreen> backing, IDisposableTracker& tracker, EventStream events,
         const GameConfigAsset::GameWeapons& gameWeapons, LoggedInSession& session);

    /// Back goes to the battle screen.
    bool handleBack() override;
    void Dispose() override {}

private:
    EventStream events_;
};

} // namespace menus
