#pragma once

#include "game/match/hud/match_windows.h"
#include "menus/armory/grid_buttons.h"
#include "menus/framework/simple_screens.h"
#include "menus/widgets/tabs.h"

namespace menus {

/// A weapon of the playground's picker.
class PlaygroundArmoryButton final : public SceneComponent {
public:
    Handle<Image> icon, weaponBackground;
    Handle<Text> weaponName;
    Handle<Sprite> weaponBackgroundStarter, weaponBackgroundSimple;
    Handle<UIClickForwarder> clickForwarder;
    QEL_FIELDS(storedAs(icon, "_icon"), storedAs(weaponBackground, "_weaponBackground"),
               storedAs(weaponName, "_weaponName"), storedAs(weaponBackgroundStarter, "_weaponBackgroundStarter"),
               storedAs(weaponBackgroundSimple, "_weaponBackgroundSimple"), storedAs(clickForwarder, "_clickForwarder"))

    void set(const RangedWeaponDataAsset& weapon, bool isStartingWeapon) const;
    void setBackground(bool isStartingWeapon) const;
    void setActive(bool active) const { node().setActive(active); }
};

class PlaygroundArmoryButtonsGrid final : public GridButtons<PlaygroundArmoryButton> {};

/// The playground's weapon picker: every weapon, owned or not, in two tabbed sections; a pick puts the weapon on the
/// map's item spawner. Escape, while the picker is hidden, asks whether to leave the tutorial.
class PlaygroundArmoryScreen final : public SceneComponent {
public:
    class Init;

    Handle<PlaygroundArmoryButtonsGrid> startingWeapons, weapons;
    Handle<ScreenTab> tabStarting, tabWeapons;
    Handle<ScrollWithTabs> scrollWithTabs;
    Handle<GameConfigAsset> config;
    /// Set by the match when it builds the picker, since the map's objects are not in this template.
    Handle<BakedDetrixObject> itemSpawner;
    Handle<ExitTutorialPopup> exitTutorialPopup;
    Handle<SceneNode> background;
    QEL_FIELDS(storedAs(startingWeapons, "_startingWeapons"), storedAs(weapons, "_weapons"),
               storedAs(tabStarting, "_tabStarting"), storedAs(tabWeapons, "_tabWeapons"),
               storedAs(scrollWithTabs, "_scrollWithTabs"), storedAs(config, "_config"),
               storedAs(itemSpawner, "_itemSpawner"), storedAs(exitTutorialPopup, "_exitTutorialPopup"),
               storedAs(background, "_background"))

    /// True while the picker shows.
    RxRef<bool> isActive{false};

    /// Lets the match build the picker from "templates/menus/armory/playground_armory".
    static void registerHook();

protected:
    void onEnable() override { isActive.setValue(true); }
    void onDisable() override { isActive.setValue(false); }
};

class PlaygroundArmoryScreen::Init {
public:
    /// Starts hidden; `tracker` is the match view's.
    Init(Handle<PlaygroundArmoryScreen> backing, IDisposableTracker& tracker, DetrixGame& game);

    /// By soft-currency price, ties in configured order.
    static std::vector<Handle<RangedWeaponDataAsset>> inPriceOrder(std::vector<Handle<RangedWeaponDataAsset>> weapons);

    RxVal<bool> isActive() const { return isActive_; }
    RxVal<bool> exitTutorialPopupActive() const { return exitTutorialPopupActive_; }
    /// Shows the question whether to leave, as Escape does.
    void askToLeave() const { exitTutorialPopupActive_.setValue(true); }

private:
    RxVal<bool> isActive_;
    RxRef<bool> exitTutorialPopupActive_{false};
};

} // namespace menus
