/*
 * Fills two armory screens from the session's game state: one card per character, and a
 * customisation screen for a single character. Views subscribe to values mapped from
 * `gameStateRx()`, so a state change redraws them. Most clicks leave as events, and the views
 * follow when the state changes. The developers' mode of the customisation screen edits the state
 * directly instead. Which skin items are offered, marked, previewed and selected together is
 * worked out by static functions that read only their arguments, so these rules can be followed
 * without a screen.
 */
#include "menus/armory/character_screens.h"

#include <algorithm>

#include "core/text/format.h"
#include "game/character/animations/game_config_init.h"
#include "menus/framework/screen_events.h"
#include "online/session/session_action.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/database/kestrum_db.h"
#include "progression/data/database/wrappers.h"
#include "reactive/streams/observable_ops.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/character_data.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

// Copies the active parts into a vector of its own, in the set's order. A Left from
// `getStartingWeapon` becomes a null weapon, so a display must be ready for a character without
// one.
DressedCharacter DressedCharacter::of(GameState& state, const CharacterDataAsset& character) {
    const auto parts = state.getSkinParts(character);
    const auto weapon = state.getStartingWeapon(character.guid);
    return {{parts->active.begin(), parts->active.end()}, weapon.isRight() ? weapon.unsafeGetRight() : nullptr};
}

namespace {

// The mapping runs again for later states, so it holds the asset handle by value. The handle is
// dereferenced each time and must not be null.
RxVal<DressedCharacter> dressedRx(const LoggedInSession& session, Handle<CharacterDataAsset> character) {
    return session.gameStateRx().map(
        [character](const std::shared_ptr<GameState>& state) { return DressedCharacter::of(*state, *character); });
}

void showDressed(CharacterDisplay& display, Handle<CharacterDataAsset> character, const DressedCharacter& dressed) {
    display.setCharacter(character, dressed.skinParts, dressed.startingWeapon, false);
}

} // namespace

CharacterSelectionScreen::Init::Init(Handle<CharacterSelectionScreen> backing, IDisposableTracker& tracker,
                                     EventStream events, LoggedInSession& session,
                                     const GameConfigAsset::Init& gameConfig,
                                     RxVal<CharacterDataAsset::Init> selectedCharacter)
    : GameScreen<CharacterSelectionScreen>(backing, GameScreenType::CharacterSelection) {
    // The click handlers below keep this plain pointer, so the session has to outlive the
    // subscriptions held by `tracker`.
    LoggedInSession* s = &session;
    for (const CharacterDataAsset::Init& character : gameConfig.characters) {
        const Handle<CharacterDataAsset> asset = character.asset;
        // Nothing here activates the copy, which is why the template is hidden only after the loop
        // has made the last card.
        const auto card = instantiate(backing->characterButton, Handle<SceneNode>(&backing->buttonParent->node()));
        const RxVal<UpgradableState> state = session.gameStateRx().map(
            [asset](const std::shared_ptr<GameState>& gameState) { return gameState->upgradableState(asset->guid); });
        card->characterName->setText(asset->displayName);
        dressedRx(session, asset).subscribe(tracker, [card, asset](const DressedCharacter& dressed) {
            showDressed(*card->characterDisplay, asset, dressed);
        });
        state.map([](const UpgradableState& st) { return st.xp; }).subscribe(tracker, [card, asset](XP xp) {
            card->xpBar->setXP(asset->levelFormula, xp);
        });
        // Shared by the card's panels and its selected mark, so that both change on the same
        // condition.
        const RxVal<bool> unlocked = state.map([](const UpgradableState& st) { return st.unlocked; });
        unlocked.subscribe(tracker, [card](bool on) { card->setState(on); });
        card->priceSoft->setText(format("{0}", asset->unlockCost.softCurrency));
        // The whole card and its unlock button lead to the same event; the menu decides from the
        // character what the click means.
        ObservableOps::join(UIExts::uiClick(Handle<SceneNode>(&card->node())), UIExts::uiClick(card->unlockButton))
            .subscribe(tracker, [s, state, character, events](Unit) {
                // The flag is read at click time, not when the card was built. Clicking a
                // character that is still locked marks its notification as seen before the event
                // goes out; for an unlocked one only the event is sent.
                if (!state.value().unlocked)
                    s->dotNotifications().setNotificationSeen(character.asset->guid.guid(), true);
                events.push(makeEvent<ScreenEvents::CharacterClicked>(character));
            });
        UIExts::uiClick(card->statsButton).subscribe(tracker, [asset, events](Unit) {
            events.push(makeEvent<ScreenEvents::StatsClick>(
                Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Left(asset), true));
        });
        const auto ability = game::GetKestrumAsset(asset->Settings().ability);
        // The card's own text serves as the pattern and has to be read before it is overwritten.
        // With "Ability: {0}" and an ability named "Dash" the card shows "Ability: Dash"; without
        // an ability asset the name is empty.
        const std::string abilityFormat(card->abilityText->text());
        card->abilityText->setText(format(abilityFormat, ability ? ability->abilityName : std::string()));
        // Selected alone is not enough: a selected character that is still locked gives true &&
        // false, so neither mark shows until it is unlocked.
        RxValOps::zip(
            selectedCharacter.map([asset](const CharacterDataAsset::Init& sel) { return sel.asset == asset; }),
            unlocked, [](bool isSelected, bool on) { return isSelected && on; })
            .subscribe(tracker, [card](bool shown) {
                card->selected->setActive(shown);
                card->selectedGlow->setActive(shown);
            });
        card->notification->setState(RedDotNotification::State::Hidden);
    }
    backing->characterButton->node().setActive(false);
}

// Each skin setter calls this first and then turns on one of the three views. Buttons are drawn
// again as the state changes, so without it a view from the previous call would stay visible
// beneath the new one.
void CustomizationItemButton::hideAll() const {
    skinItemDisplay->node().setActive(false);
    image->node().setActive(false);
    emptySlotImage->node().setActive(false);
}

void CustomizationItemButton::setSkin(Handle<Sprite> sprite) const {
    hideAll();
    image->node().setActive(true);
    image->setSprite(sprite);
}

void CustomizationItemButton::setSkin(const game::CharacterAnimationsBinding& binding, QGuid itemGuid,
                                      std::span<const QGuid> currentItems) const {
    hideAll();
    const SkinItem* item = binding.findItem(itemGuid);
    // Only an item that is found and has no attachment suffix counts as empty. A guid the binding
    // doesn't know goes on to the item display.
    if (item && !item->attachmentSuffixOpt) {
        emptySlotImage->node().setActive(true);
        return;
    }
    skinItemDisplay->node().setActive(true);
    skinItemDisplay->setSkin(binding, itemGuid, currentItems);
}

void CustomizationItemButton::setSkinEmptySlot() const {
    hideAll();
    emptySlotImage->node().setActive(true);
}

// The look is left to the scripts of the chosen list. They are invoked on each call, even when the
// state is the same as before, so they should bear repetition.
void CustomizationItemButton::setState(bool selected) const {
    for (const auto& script : selected ? active : inactive) script->invoke();
}

void CustomizationTabButton::setState(bool on) const {
    for (const auto& script : on ? active : inactive) script->invoke();
}

// Raises only the first letter and leaves the rest as it is: "hat" gives "Hat", "h" gives "H", and
// an empty name stays empty. The casts to unsigned char are needed because `std::toupper` is
// undefined for negative values other than EOF.
std::string CharacterCustomizationScreen::Init::groupTitle(SkinItemType type) {
    std::string text(SkinItemType_::str(type));
    if (text.size() < 2) {
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    } else {
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    }
    return text;
}

// The partition is stable, so both the defaults and the others keep the binding's order: A, B
// (default), C becomes B, A, C. A default item gets no exemption from the unlocked check; only
// `testAllItems` lifts it.
std::vector<SkinItem> CharacterCustomizationScreen::Init::offeredItems(const game::CharacterAnimationsBinding& binding,
                                                                       SkinItemType type,
                                                                       const ImmutableHashSet<QGuid>& unlocked,
                                                                       bool testAllItems) {
    std::vector<SkinItem> items;
    for (const auto& item : binding.items) {
        if (item.type == type && (testAllItems || unlocked.contains(item.guid))) items.push_back(item);
    }
    std::ranges::stable_partition(items, [](const SkinItem& item) { return item.isDefault; });
    return items;
}

namespace {

// Tests one direction only: whether `part` hides items of `type`. Callers that care about both
// directions ask twice with the roles swapped.
bool lists(const SkinItem& part, SkinItemType type) {
    return std::ranges::find(part.blacklistTypes, type) != part.blacklistTypes.end();
}

} // namespace

// A part can be worn and yet hidden by another. With hair and a hat worn, and the hat listing
// Hair, the hair's button shows as not chosen although the state still has it active.
bool CharacterCustomizationScreen::Init::isSelected(const SkinItem& item, std::span<const SkinItem> current) {
    const bool worn = std::ranges::find(current, item) != current.end();
    const bool hidden = std::ranges::any_of(current, [&](const SkinItem& part) { return lists(part, item.type); });
    return worn && !hidden;
}

// For a hat that lists Hair, worn hair is dropped, and so is any worn part that lists Hat; the
// rest stays. The item itself isn't added here, since the button hands its guid to the display
// separately.
std::vector<QGuid> CharacterCustomizationScreen::Init::previewParts(const SkinItem& item,
                                                                    std::span<const SkinItem> current,
                                                                    const CharacterAnimationConfig& config) {
    std::vector<QGuid> kept;
    for (const auto& part : current) {
        if (!lists(part, item.type) && !lists(item, part.type)) kept.push_back(part.guid);
    }
    return config.addMissingDefaultParts(kept);
}

// The item comes first, then the defaults that uncover it. Choosing hair while the worn hat lists
// Hair gives the hair and the default hat. Parts that the item itself would hide are not reset:
// they stay active in the state and only stop showing as chosen.
std::vector<SkinItem> CharacterCustomizationScreen::Init::selection(const SkinItem& item,
                                                                    std::span<const SkinItem> current,
                                                                    const CharacterAnimationConfig& config) {
    std::vector<SkinItem> chosen{item};
    std::vector<SkinItemType> reset;
    for (const auto& part : current) {
        // Each type is noted once, so two worn parts of one type ask for a single default.
        if (lists(part, item.type) && std::ranges::find(reset, part.type) == reset.end()) reset.push_back(part.type);
    }
    for (const SkinItemType type : reset) {
        // A type without an entry in the config has no default to return to and adds nothing.
        if (const auto* items = config.byType.find(type)) chosen.push_back(items->defaultItem);
    }
    return chosen;
}

namespace {

// Turns the active guids into full items, which the blacklist checks need. A guid missing from the
// character's config is skipped, so the result can be shorter than the active set.
std::vector<SkinItem> currentParts(GameState& state, const CharacterDataAsset::Init& character) {
    std::vector<SkinItem> parts;
    for (const QGuid& guid : state.getSkinParts(*character.asset)->active) {
        if (const auto* item = character.animationCfg->byGuid.find(guid)) parts.push_back(*item);
    }
    return parts;
}

// The copy is activated explicitly, so a hidden template still gives a visible group. It hangs
// under the screen's scroll content, and the tracker destroys it, so groups do not pile up when
// the screen is filled again.
Handle<CustomizationScreenGroup> makeGroup(const CharacterCustomizationScreen& screen, const std::string& title,
                                           DisposableTracker& tracker) {
    const auto group = instantiate(screen.groupTemplate, Handle<SceneNode>(&screen.scrollRect->content->node()));
    group->node().setActive(true);
    group->label->setText(title);
    const Handle<SceneNode> node(&group->node());
    tracker.track([node] { destroy(node); });
    return group;
}

Handle<CustomizationItemButton> makeButton(const CustomizationScreenGroup& group) {
    const auto button = instantiate(group.buttonTemplate, Handle<SceneNode>(&group.contents->node()));
    button->node().setActive(true);
    return button;
}

} // namespace

CharacterCustomizationScreen::Init::Init(Handle<CharacterCustomizationScreen> backing, EventStream events,
                                         LoggedInSessionPtr session, Handle<GameConfigAsset> gameConfig,
                                         CharacterDataAsset::Init character, bool showSelectButton, bool testAllItems)
    : GameScreen<CharacterCustomizationScreen>(backing, GameScreenType::CharacterCustomization) {
    const Handle<CharacterDataAsset> asset = character.asset;
    // The test-mode click handler holds the session weakly, so this screen doesn't prolong its
    // life through that handler, and a click after the session has ended does nothing.
    const std::weak_ptr<LoggedInSession> weakSession = session;

    dressedRx(*session, asset).subscribe(tracker_, [backing, asset](const DressedCharacter& dressed) {
        showDressed(*backing->characterDisplay, asset, dressed);
    });
    // Runs when the tracker is disposed. The screen's node may be gone by then, hence the check of
    // the handle.
    tracker_.track([backing] {
        if (backing) backing->characterDisplay->clear();
    });

    UIExts::uiClick(backing->buttonUpgrades).subscribe(tracker_, [events, asset](Unit) {
        events.push(makeEvent<ScreenEvents::CharacterUpgrades>(asset));
    });
    session->dotNotifications()
        .technologiesNotificationDotState(asset->guid, *session)
        .subscribe(tracker_, [backing](bool shown) { backing->buttonUpgradesNotification->setState(shown); });
    UIExts::uiClick(backing->buttonSelect).subscribe(tracker_, [events, asset](Unit) {
        events.push(makeEvent<ScreenEvents::CharacterSelect>(asset));
    });

    backing->characterName->setText(asset->displayName);
    session->gameStateRx()
        .map([asset](const std::shared_ptr<GameState>& state) { return state->upgradableState(asset->guid).xp; })
        .subscribe(tracker_, [backing, asset](XP xp) { backing->characterLevel->setXP(asset->levelFormula, xp); });
    backing->buttonSelect->setActive(showSelectButton);

    std::vector<ScrollWithTabs::InitTab> tabs;
    // A group without a tab is still on the screen but has to be reached by scrolling. The
    // rectangle is passed as a function, so it is read when the tabs ask for it.
    const auto addTab = [&](Handle<ScreenTab> tab, Handle<CustomizationScreenGroup> group) {
        if (!tab) return;
        tabs.push_back({[group] { return group->rectTransform; }, [tab](bool on) { tab->setState(on); },
                        UIExts::uiClick(Handle<SceneNode>(&tab->node()))});
    };

    // The unlocked starting weapons, fixed for this screen's life.
    const auto weaponsGroup = makeGroup(*backing, "Starting Weapon", tracker_);
    const GameState& stateNow = *session->gameState();
    // A weapon whose guid is absent from the upgradables counts as locked and gets no button.
    const auto unlockedWeapons = gameConfig->weapons.unlockedStartingWeapons([&stateNow](const UpgradableGuid& guid) {
        const auto* known = stateNow.upgradables().find(guid);
        return known && known->unlocked;
    });
    for (const auto& weapon : unlockedWeapons) {
        const auto button = makeButton(*weaponsGroup);
        button->setSkin(weapon->inventorySprite);
        session->gameStateRx()
            .map([asset, weapon](const std::shared_ptr<GameState>& state) {
                // When the state names no starting weapon, the result is a Left and no button is
                // marked.
                const auto chosen = state->getStartingWeapon(asset->guid);
                return chosen.isRight() && chosen.unsafeGetRight() == weapon;
            })
            .subscribe(tracker_, [button](bool selected) { button->setState(selected); });
        // The click only asks for the weapon. The mark moves once the game state reports the new
        // choice.
        UIExts::uiClick(Handle<SceneNode>(&button->node())).subscribe(tracker_, [events, asset, weapon](Unit) {
            events.push(makeEvent<ScreenEvents::SessionActionScreenEvent>(
                std::make_shared<const SessionAction::SelectStartingWeapon>(asset->guid, weapon->guid)));
        });
    }
    addTab(backing->tabWeapons, weaponsGroup);

    // The order here is the order of the groups down the screen. The array's size must match its
    // entries: with fewer than nine, the rest would be value-initialised and add a group of
    // whatever type has the value zero.
    const std::array<std::pair<SkinItemType, Handle<ScreenTab>>, 9> types{{{SkinItemType::Torso, backing->tabTorso},
                                                                           {SkinItemType::Hands, backing->tabHands},
                                                                           {SkinItemType::Legs, backing->tabLegs},
                                                                           {SkinItemType::Feet, backing->tabFeet},
                                                                           {SkinItemType::Head, backing->tabHead},
                                                                           {SkinItemType::Hat, backing->tabMisc},
                                                                           {SkinItemType::Backpack, nullptr},
                                                                           {SkinItemType::Hair, nullptr},
                                                                           {SkinItemType::Glasses, nullptr}}};
    const auto binding = asset->animationsBindingTemplate.get();
    // The button subscriptions keep this plain pointer, so the config must live as long as
    // `tracker_`.
    const CharacterAnimationConfig* config = character.animationCfg;
    // Read once, so a part unlocked while the screen is open gets no button until the screen is
    // built again.
    const auto unlockedParts = session->gameState()->getSkinParts(*asset)->all;
    const RxVal<std::vector<SkinItem>> current = session->gameStateRx().map(
        [character](const std::shared_ptr<GameState>& state) { return currentParts(*state, character); });
    for (const auto& [type, tab] : types) {
        const auto group = makeGroup(*backing, groupTitle(type), tracker_);
        for (const SkinItem& item : offeredItems(*binding, type, unlockedParts, testAllItems)) {
            const auto button = makeButton(*group);
            // Every button listens to all worn parts, not just to its own type, because a change
            // of hat can alter the mark and the preview of a hair button.
            current.subscribe(tracker_, [button, item, binding, config](const std::vector<SkinItem>& parts) {
                button->setState(isSelected(item, parts));
                button->setSkin(*binding, item.guid, previewParts(item, parts, *config));
            });
            UIExts::uiClick(Handle<SceneNode>(&button->node()))
                .subscribe(tracker_, [events, weakSession, item, character, current, testAllItems](Unit) {
                    // Test mode activates the item in the local state and returns, so no select
                    // event is pushed for something the player may not have unlocked.
                    if (testAllItems) {
                        if (const auto s = weakSession.lock()) {
                            s->editState([&](GameState& state) {
                                state.getSkinParts(*character.asset)->activate(item, character);
                            });
                        }
                        return;
                    }
                    std::vector<ScreenEventPtr> selects;
                    // Worked out from the parts worn at the moment of the click. The item and the
                    // defaults that uncover it travel in one event, even when the item is alone.
                    for (const SkinItem& chosen : selection(item, current.value(), *character.animationCfg)) {
                        selects.push_back(makeEvent<ScreenEvents::SessionActionScreenEvent>(
                            std::make_shared<const SessionAction::SelectSkinPart>(character, chosen.type,
                                                                                  chosen.guid)));
                    }
                    events.push(makeEvent<ScreenEvents::MultiScreenEvent>(std::move(selects)));
                });
        }
        // Hidden only after this group's buttons have been copied from it. `makeButton` activates
        // each copy itself.
        group->buttonTemplate->node().setActive(false);
        addTab(tab, group);
    }
    weaponsGroup->buttonTemplate->node().setActive(false);
    backing->groupTemplate->node().setActive(false);
    // Comes last because the list of tabs is moved away here and must already hold every group.
    backing->scrollWithTabs->init(tracker_, std::move(tabs));
}

// Covers an Init dropped without `Dispose()`: its subscriptions end, its groups are destroyed and
// the character display is cleared.
CharacterCustomizationScreen::Init::~Init() { tracker_.Dispose(); }

// Stops a running tab scroll before the base class handles leaving. The subscriptions are
// untouched and last until disposal.
void CharacterCustomizationScreen::Init::onLeave() {
    backing->scrollWithTabs->stopAnimation();
    GameScreen<CharacterCustomizationScreen>::onLeave();
}

} // namespace menus
