/*
 * Lets the player of a match swap the weapon of an item spawner, and asks before leaving the
 * tutorial. `registerHook` installs a factory; when called, it instantiates the screen, builds an
 * `Init` on it and returns the callbacks that open the picker or raise the question. Opening looks
 * up the spawner before the screen shows, and a click on a weapon sends a command for that spawner
 * and hides the screen. The subscriptions and the keyboard check end with the tracker given to the
 * factory.
 */
#include "menus/armory/playground_armory.h"

#include <algorithm>

#include "platform/engine/content/resources.h"
#include "platform/engine/input/input.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/systems/commands.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

void PlaygroundArmoryButton::setBackground(bool isStartingWeapon) const {
    weaponBackground->setSprite(isStartingWeapon ? weaponBackgroundStarter : weaponBackgroundSimple);
}

void PlaygroundArmoryButton::set(const RangedWeaponDataAsset& weapon, bool isStartingWeapon) const {
    icon->setSprite(weapon.inventorySprite);
    weaponName->setText(weapon.displayName);
    setBackground(isStartingWeapon);
}

// Sorts a copy by soft currency, cheapest first. The sort is stable, so equal prices keep their
// order in the config: 300, 100, 300 becomes 100, then the two 300s as they stood. Null handles
// are not allowed, since each one is dereferenced.
std::vector<Handle<RangedWeaponDataAsset>> PlaygroundArmoryScreen::Init::inPriceOrder(
    std::vector<Handle<RangedWeaponDataAsset>> weapons) {
    std::ranges::stable_sort(weapons, {},
                             [](const Handle<RangedWeaponDataAsset>& w) { return w->unlockCost.softCurrency; });
    return weapons;
}

PlaygroundArmoryScreen::Init::Init(Handle<PlaygroundArmoryScreen> backing, IDisposableTracker& tracker,
                                   DetrixGame& game)
    : isActive_(backing->isActive) {
    KestrumDB::Init();
    backing->node().setActive(false);
    const auto& gameWeapons = backing->config->weapons;
    // Kept by the click handlers, so the game has to outlive the tracker's subscriptions.
    DetrixGame* const match = &game;
    // Runs only inside this constructor and may therefore capture by reference. The click handler
    // within it runs later and holds its own copies.
    const auto fill = [&](const PlaygroundArmoryButtonsGrid& grid, std::vector<Handle<RangedWeaponDataAsset>> list) {
        const auto sorted = inPriceOrder(std::move(list));
        grid.init(
            std::span<const Handle<RangedWeaponDataAsset>>(sorted),
            [&](const Handle<RangedWeaponDataAsset>& weapon, Handle<PlaygroundArmoryButton> button) {
                // Decided by the config's list, not by the grid being filled, so a weapon listed
                // in both grids gets the starter background in both.
                const bool starting =
                    std::ranges::find(gameWeapons.startingWeapons, weapon) != gameWeapons.startingWeapons.end();
                button->set(*weapon, starting);
                button->clickForwarder->onClick().subscribe(tracker, [backing, weapon, match](Unit) {
                    // The spawner is read at click time, because `open` sets it anew on each
                    // opening.
                    match->SendCommand(detrix::SetRangedWeapon(backing->itemSpawner->bakedInstanceId, weapon->link()));
                    backing->node().setActive(false);
                });
                return button;
            });
    };
    fill(*backing->startingWeapons, gameWeapons.startingWeapons);
    fill(*backing->weapons, gameWeapons.normalWeapons);

    const Handle<PlaygroundArmoryButtonsGrid> starting = backing->startingWeapons, normal = backing->weapons;
    const Handle<ScreenTab> tabStarting = backing->tabStarting, tabWeapons = backing->tabWeapons;
    backing->scrollWithTabs->init(
        tracker, {{[starting] { return starting->rt; }, [tabStarting](bool on) { tabStarting->setState(on); },
                   UIExts::uiClick(Handle<SceneNode>(&tabStarting->node()))},
                  {[normal] { return normal->rt; }, [tabWeapons](bool on) { tabWeapons->setState(on); },
                   UIExts::uiClick(Handle<SceneNode>(&tabWeapons->node()))}});

    const auto popup = backing->exitTutorialPopup;
    const auto popupActive = exitTutorialPopupActive_;
    // The popup's node follows this value alone; the buttons and the Escape key change the value
    // and leave the node to this subscription.
    popupActive.subscribe(tracker, [popup](bool shown) { popup->node().setActive(shown); });
    popup->yesButton()->onClick().subscribe(tracker, [match, popupActive](Unit) {
        match->SendCommand(detrix::ExitTutorial());
        popupActive.setValue(false);
    });
    popup->exitButton()->onClick().subscribe(tracker, [popupActive](Unit) { popupActive.setValue(false); });
    const auto background = backing->background;
    // The picker and the popup share one background. Closing either leaves it up while the other
    // is still shown.
    RxValOps::zip(isActive_, RxVal<bool>(popupActive), [](bool shown, bool asking) {
        return shown || asking;
    }).subscribe(tracker, [background](bool shown) { background->setActive(shown); });

    // Tied to the tracker, so that it ends with the match's view.
    const auto isActive = isActive_;
    tracker.track(ASync::EveryFrame([isActive, popupActive] {
        // While the picker is open, Escape does not raise the question.
        if (Input::getKeyDown(KeyCode::Escape) && !isActive.value()) popupActive.setValue(true);
        return true;
    }));
}

void PlaygroundArmoryScreen::registerHook() {
    game::PlaygroundArmoryHook::factory() =
        [](Handle<SceneNode> parent, IDisposableTracker& tracker, DetrixGame& game,
           game::PlaygroundArmoryHook::FindItemSpawner itemSpawner) -> Option<game::PlaygroundArmoryHook::Picker> {
        const auto root =
            instantiate(Resources::require<SceneNode>("templates/menus/armory/playground_armory"), parent);
        const auto screen = root->getComponentInChildren<PlaygroundArmoryScreen>(true);
        const auto init = std::make_shared<Init>(screen, tracker, game);
        // The empty function exists for its capture: it keeps the `Init` alive for as long as the
        // tracker holds it.
        tracker.track([init] {});
        return some(game::PlaygroundArmoryHook::Picker{
            .open =
                [screen, itemSpawner] {
                    // The callback can outlast the screen's node, in which case opening does
                    // nothing.
                    if (!screen) return;
                    screen->itemSpawner = itemSpawner();
                    // Without a spawner the screen stays hidden, since a click on a weapon would
                    // dereference the null handle.
                    if (!screen->itemSpawner) {
                        Log::d().warn("The playground has no item spawner for its weapon picker.");
                        return;
                    }
                    screen->node().setActive(true);
                },
            .isActive = init->isActive(),
            .exitTutorialPopupActive = init->exitTutorialPopupActive(),
            .askToLeave = [init] { init->askToLeave(); },
        });
    };
}

} // namespace menus
