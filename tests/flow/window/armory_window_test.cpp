// A player's characters, starting weapons and skill trees through real clicks in the game's window, against a local
// server whose stored account has the currencies and the level for them; a new login reads all of it back.

#include <algorithm>

#include "flow/window/menu_window_fixture.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/message_popup.h"
#include "menus/main/main_screen.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/skills/skill_button.h"
#include "menus/skills/skill_tree.h"
#include "menus/skills/skill_tree_popups.h"
#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/game_config_asset.h"
#include "server/game/rules.h"
#include "server/local_server.h"

namespace flow::testing {
namespace {

using menus::ArmoryButton;
using menus::CharacterCustomizationScreen;
using menus::CharacterSelectionButton;
using menus::CustomizationItemButton;
using menus::CustomizationScreenGroup;
using menus::SkillTreeScreen;

/// The first component below `root` that is active and that `matches`.
template <class A>
Handle<A> findShown(Handle<SceneNode> root, const std::function<bool(const A&)>& matches) {
    // An empty root gives an empty result, so a caller can pass the node of a screen that may not
    // be there. The predicate runs on active components alone: a hidden card or button that would
    // match is passed over.
    if (!root) return nullptr;
    for (const auto& found : root->getComponentsInChildren<A>())
        if (found->node().activeInHierarchy() && matches(*found)) return found;
    return nullptr;
}

// Looks an asset up by the text form of its guid, in list order. A missing guid throws instead of
// giving an empty handle, so a mismatch between the server's content and the game's assets stops
// the test here with the guid in the message.
template <class A>
Handle<A> byGuid(const std::vector<Handle<A>>& assets, const std::string& guid) {
    for (const auto& asset : assets)
        if (asset->guid.asString() == guid) return asset;
    throw std::runtime_error("no asset " + guid);
}

// Prepares the account in two stages. SetUp picks guids from the server's content and edits the
// stored player, while the beforeLogin callback turns these guids into asset handles and adds a
// skin part, which needs the game's config.
class ArmoryWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it touches the account.
        if (IsSkipped()) return;
        // The cheapest locked character is bought, the next is too dear; the locked starting weapon is bought too.
        const auto content =
            server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
        const server::PlayerState start = storedAccount();
        // A guid with no record in the player's state counts as locked, the same as a record that
        // says so.
        const auto locked = [&](const std::string& guid) {
            const auto* state = start.findUpgradable(guid);
            return !state || !state->unlocked;
        };
        // These point into the loaded content, which lives only as long as this function. What
        // outlasts it is copied out below as guid strings and as the gold sum.
        std::vector<const server::Upgradable*> characters, weapons;
        for (const auto& guid : content->characters)
            if (locked(guid)) characters.push_back(content->findUpgradable(guid));
        // Ascending by price, equal prices keeping the content's order. With locked characters at
        // 500, 200 and 300, the one at 200 is bought and the one at 300 is the too dear one.
        std::ranges::stable_sort(characters, {}, &server::Upgradable::unlockCost);
        for (const auto& [guid, upgradable] : content->upgradables)
            if (upgradable.kind == server::Upgradable::Kind::StartingWeapon && locked(guid))
                weapons.push_back(&upgradable);
        // Two locked characters and one locked starting weapon are the least that the scenario
        // needs. A failed assertion here ends SetUp, and the test body then does not run.
        ASSERT_GE(characters.size(), 2u);
        ASSERT_FALSE(weapons.empty());
        boughtGuid = characters[0]->guid;
        tooDearGuid = characters[1]->guid;
        weaponGuid = weapons[0]->guid;
        // Exactly the price of both purchases. With a character at 200 and a weapon at 100 the
        // account gets 300, and both unlocks bring it to 0, which the new login checks at the end.
        const std::uint32_t gold = characters[0]->unlockCost + weapons[0]->unlockCost;
        // With no gold left after the purchases, a next character that cost 0 could still be
        // bought, and the not-enough popup would never come.
        ASSERT_LT(0u, characters[1]->unlockCost);
        editAccount([&](server::PlayerState& state) {
            state.softCurrency = static_cast<std::int32_t>(gold);
            // One level of the selected character: the level that the starting weapon needs.
            const auto* selected = content->findUpgradable(state.character);
            state.upgradable(state.character).xp = selected->levelFormula.hardcodedLevelXPs.at(0);
        });
        // Playing alone, not the campaign: unlocked technologies of a floor do not all work at once.
        setAccountPreference(std::string(menus::GameModesPopup::campaignSelectedKey), 0);
        // Captures the fixture and fills its handles and part. The test body's steps read these
        // fields, so this has to have run before the first of them does.
        beforeLogin = [this] {
            const auto& config = *GameConfigAsset::instance();
            bought = byGuid(config.charactersData.characters, boughtGuid);
            tooDear = byGuid(config.charactersData.characters, tooDearGuid);
            weapon = byGuid(config.weapons.startingWeapons, weaponGuid);
            // A part that the bought character will own besides its defaults: one that shows and hides nothing, of
            // a type that a tab scrolls to.
            const auto& items = game::CharacterAnimationConfig::db().get(bought).get().byType;
            // The order sets the preference: a hat if one fits, then a head, then a torso. An
            // empty guid in the part means that none is found yet, so the first match stays and
            // later items change nothing.
            for (const auto type : {game::SkinItemType::Hat, game::SkinItemType::Head, game::SkinItemType::Torso}) {
                const auto* typeItems = items.find(type);
                if (!typeItems) continue;
                for (const auto& item : typeItems->otherItems)
                    if (part.guid == QGuid() && item.attachmentSuffixOpt.isSome() && item.blacklistTypes.empty())
                        part = item;
            }
            // Fails inside the callback, so it leaves just the callback, before an empty guid
            // could be stored as an owned part.
            ASSERT_TRUE(part.guid != QGuid()) << "no part to dress " << bought->displayName << " in";
            // Puts the part among those owned, not among the active ones. Wearing it is left to
            // the click in the customisation, so the later check of the active parts proves that
            // click.
            editAccount([this](server::PlayerState& state) {
                state.skinParts[boughtGuid].all.push_back(part.guid.asString());
            });
        };
    }

    // Set in SetUp from the server's content, and used as keys into both the stored account and
    // the game's asset lists.
    std::string boughtGuid, tooDearGuid, weaponGuid;
    // Empty until beforeLogin has run.
    Handle<CharacterDataAsset> bought, tooDear;
    Handle<RangedWeaponDataAsset> weapon;
    game::SkinItem part;
};

// Each step's condition also checks what the step before it did: a click waits until the game's
// state shows the previous purchase or choice. A purchase that fails therefore shows up as the
// next step never becoming ready.
TEST_F(ArmoryWindowTest, CharactersWeaponsAndTechnologiesBoughtByClicksAreThereAfterANewLogin) {
    const auto state = [] { return session().gameState(); };
    const auto screens = [] { return controller().screens->backing; };
    const auto unlockPopupShows = [&] {
        const auto popup = screens()->unlockPopup();
        return menuSettled() && popup && popup->node().activeInHierarchy();
    };
    // Finds the card by the name it displays, since that is what a player would go by. The result
    // is empty while no active card has that name.
    const auto cardOf = [&](Handle<CharacterDataAsset> character) {
        const auto screen = controller().screens->characterSelectionScreen();
        return findShown<CharacterSelectionButton>(nodeOf(screen->backing), [character](const auto& card) {
            return card.characterName->text() == character->displayName;
        });
    };
    const auto tileOf = [&](Handle<RangedWeaponDataAsset> w) {
        const auto screen = controller().screens->armoryScreen();
        return findShown<ArmoryButton>(nodeOf(screen->backing),
                                       [w](const auto& tile) { return tile.weaponName->text() == w->displayName; });
    };

    // The customisation of the bought character, its tab and button for the part, its button for the weapon.
    const auto customisation = [] { return activeScreenAs<CharacterCustomizationScreen::Init>(); };
    // Guards the steps that dereference the customisation screen: it must be the one showing and
    // also be there as the active screen's own type.
    const auto inCustomisation = [&] { return showing(GameScreenType::CharacterCustomization) && customisation(); };
    // Hats sit under the misc tab. The default case stands for the torso, as the part is picked
    // from hats, heads and torsos alone.
    const auto partTab = [&]() -> Handle<menus::ScreenTab> {
        const auto& backing = *customisation()->backing;
        switch (part.type) {
            case game::SkinItemType::Hat: return backing.tabMisc;
            case game::SkinItemType::Head: return backing.tabHead;
            default: return backing.tabTorso;
        }
    };
    // Gives the control back only while it lies inside the scroll area, and an empty handle
    // otherwise. A click on the tab scrolls the list, and the step must not press a button that is
    // still out of view.
    const auto inScroll = [&](Handle<SceneNode> control) {
        return inside(control, nodeOf(customisation()->backing->scrollRect)) ? control : Handle<SceneNode>();
    };
    // Goes from the part's type to its group's title, then to the shown group with that label.
    // Empty until the screen and the group are there.
    const auto partButton = [&]() -> Handle<SceneNode> {
        if (!customisation()) return nullptr;
        const auto title = CharacterCustomizationScreen::Init::groupTitle(part.type);
        const auto group = findShown<CustomizationScreenGroup>(nodeOf(customisation()->backing),
                                                               [&](const auto& g) { return g.label->text() == title; });
        if (!group) return nullptr;
        // The defaults come first: the one other part is the last button.
        Handle<CustomizationItemButton> last;
        for (const auto& button : nodeOf(group->contents)->getComponentsInChildren<CustomizationItemButton>())
            last = button;
        return inScroll(nodeOf(last));
    };
    // Recognises the weapon's button by its picture: the sprite has to be the very one that the
    // weapon asset has for the inventory.
    const auto weaponButton = [&]() -> Handle<SceneNode> {
        if (!customisation()) return nullptr;
        return inScroll(
            nodeOf(findShown<CustomizationItemButton>(nodeOf(customisation()->backing), [&](const auto& button) {
                return button.image->sprite() == weapon->inventorySprite;
            })));
    };
    // Takes the session as a parameter, as the other state checks below do, so that the same test
    // serves the running session during the clicks and the new login at the end.
    const auto wears = [&](const LoggedInSession& s) {
        return s.gameState()->getSkinParts(bought->guid)->active.contains(part.guid);
    };
    // The selection may hold no weapon. The check for the right side comes first, so that the
    // unchecked read after it happens only when there is one.
    const auto carries = [&](const LoggedInSession& s) {
        const auto selected = s.gameState()->getStartingWeapon(bought->guid);
        return selected.isRight() && selected.unsafeGetRight() == weapon;
    };

    // The skill tree of the bought character, the technology researched and the default of its floor.
    const auto tree = [] {
        const auto screen = activeScreenAs<SkillTreeScreen::Init>();
        return screen ? screen->tree() : nullptr;
    };
    // Empty until the roulette has ended and its popup shows the result. The steps after that read
    // it without a check, so they cannot be moved ahead of that one.
    Option<menus::TechnologyWithFloor> researched;
    // Compares addresses, not contents: the slot passed in must be the same object that the tree's
    // buttons refer to, and a copy of it would find nothing.
    const auto buttonOf = [&](const game::TechnologySlot& slot) -> Handle<SceneNode> {
        for (const auto& data : tree()->allButtons())
            if (&data.slot.get() == &slot) return nodeOf(data.button);
        return nullptr;
    };
    const auto technologyPopup = [] { return activeScreenAs<SkillTreeScreen::Init>()->popup(); };
    const auto inTree = [&] { return showing(GameScreenType::WeaponSkillTree) && tree(); };
    // Asks that the popup is open and also that it is on this slot. The activate button is the
    // same for every technology, so a popup still on another one would activate the wrong one.
    const auto popupOn = [&](const game::TechnologySlot& slot) {
        if (!inTree()) return false;
        const auto& shown = technologyPopup()->current();
        return technologyPopup()->isActive().value() && shown.isSome() && &shown.get().technology.slot() == &slot;
    };
    const auto isActive = [&](const LoggedInSession& s, const game::TechnologySlot& slot) {
        return s.gameState()->technologyStateWoDefaultTechs(slot) == TechnologyStateKind::Active;
    };

    // What the new login reads, checked while the assets are loaded.
    bool readBack = false;
    // The flag is set first because a failed ASSERT returns from this lambda alone. It tells that
    // the checks were reached, not that they passed.
    const auto readBackChecks = [&] {
        readBack = true;
        const auto outcome = newLogin.get().value().get();
        ASSERT_TRUE(outcome.isC()) << toText(outcome);
        const LoggedInSession& again = *outcome.unsafeGetC();
        const auto& user = *again.gameState()->user();
        EXPECT_EQ(user.characterGuid, bought->guid);
        EXPECT_TRUE(again.gameState()->upgradableState(bought->guid).unlocked);
        EXPECT_FALSE(again.gameState()->upgradableState(tooDear->guid).unlocked);
        EXPECT_TRUE(again.gameState()->upgradableState(weapon->guid).unlocked);
        EXPECT_TRUE(carries(again));
        EXPECT_TRUE(wears(again));
        ASSERT_TRUE(researched.isSome());
        EXPECT_TRUE(isActive(again, researched.get().slot()));
        // The floor's default was made active and then replaced by the researched technology, so
        // after the last activation it must read as not active.
        EXPECT_FALSE(isActive(again, researched.get().slots.get().slot1));
        EXPECT_EQ(user.softCurrency, 0);
    };

    // The steps capture the lambdas and variables above by reference, so they are valid only while
    // this function runs.
    run({
        waitFor("the main screen", [] { return showing(GameScreenType::Main); }),
        // A starting weapon: unlocked in the armory.
        click("the armory", [&] { return nodeOf(screens()->sideBar->armory); }),
        click(
            "the locked starting weapon", [&] { return nodeOf(tileOf(weapon)); },
            [] { return showing(GameScreenType::Armory); }),
        click(
            "its unlock for gold", [&] { return screens()->unlockPopup()->buttonSoft; }, unlockPopupShows),
        click(
            "the battle screen", [&] { return nodeOf(screens()->sideBar->battle); },
            [&] {
                // The state must show the weapon unlocked and the popup must be gone before the
                // click, as the sidebar's button is pressed from the armory itself.
                return state()->upgradableState(weapon->guid).unlocked && !unlockPopupShows() &&
                       showing(GameScreenType::Armory);
            }),
        // A character: unlocked and selected in the character selection.
        click(
            "the character switch", [&] { return screens()->mainScreen->buttonSwitch; },
            [] { return showing(GameScreenType::Main); }),
        click(
            "the locked character's price", [&] { return cardOf(bought)->unlockButton; },
            [] { return showing(GameScreenType::CharacterSelection); }),
        click(
            "its unlock for gold", [&] { return screens()->unlockPopup()->buttonSoft; }, unlockPopupShows),
        click(
            "the bought character's card", [&] { return nodeOf(cardOf(bought)); },
            [&] {
                return state()->upgradableState(bought->guid).unlocked && showing(GameScreenType::CharacterSelection);
            }),
        // Dressed and armed in the customisation.
        click(
            "the customisation", [&] { return screens()->mainScreen->buttonCustomize; },
            [&] { return showing(GameScreenType::Main) && state()->user()->characterGuid == bought->guid; }),
        click(
            "the part's tab", [&] { return nodeOf(partTab()); },
            [] { return showing(GameScreenType::CharacterCustomization); }),
        click("the part", partButton, inCustomisation),
        click(
            "the weapons' tab", [&] { return nodeOf(customisation()->backing->tabWeapons); },
            [&] { return inCustomisation() && wears(session()); }),
        click("the bought weapon", weaponButton, inCustomisation),
        // A technology: researched with the roulette, then made active again by clicks.
        click(
            "the upgrades", [&] { return customisation()->backing->buttonUpgrades; },
            [&] { return inCustomisation() && carries(session()); }),
        click(
            "the research", [&] { return tree()->backing->buyButton; },
            [] { return showing(GameScreenType::WeaponSkillTree); }),
        click(
            "the research's unlock",
            [] { return activeScreenAs<SkillTreeScreen::Init>()->popupUnlockRandom()->backing->unlockButton; },
            [&] {
                // The tree is checked first, because the rest dereferences the active screen as a
                // skill tree.
                return inTree() && activeScreenAs<SkillTreeScreen::Init>()->popupUnlockRandom()->isActive().value();
            }),
        waitFor("the roulette", [&] { return inTree() && tree()->animationPlaying().value(); }),
        click(
            "the researched technology's popup closed", [&] { return technologyPopup()->backing->closeButton; },
            [&] {
                // Waits for the roulette to stop and the popup to open, since what the popup shows
                // is read right below.
                if (!inTree() || tree()->animationPlaying().value() || !technologyPopup()->isActive().value())
                    return false;
                // Keeps the technology beyond the life of the popup, which this same step closes.
                researched = technologyPopup()->current().map([](const auto& shown) { return shown.technology; });
                return researched.isSome() && isActive(session(), researched.get().slot());
            }),
        scrollUntilInside(
            "the researched technology's floor in view",
            [&] { return inTree() ? nodeOf(tree()->backing->scrollRect) : nullptr; },
            [&] { return buttonOf(researched.get().slots.get().slot1); }),
        click(
            "the default technology of its floor", [&] { return buttonOf(researched.get().slots.get().slot1); },
            [&] { return inTree() && !technologyPopup()->isActive().value(); }),
        click(
            "its activation", [&] { return technologyPopup()->backing->activateButton; },
            [&] { return popupOn(researched.get().slots.get().slot1); }),
        click(
            "the researched technology", [&] { return buttonOf(researched.get().slot()); },
            [&] {
                // The default technology has to be active in the state first. Otherwise activating
                // the researched one again would prove nothing, as it was active from the research
                // on.
                return inTree() && !technologyPopup()->isActive().value() &&
                       isActive(session(), researched.get().slots.get().slot1);
            }),
        click(
            "its activation", [&] { return technologyPopup()->backing->activateButton; },
            [&] { return popupOn(researched.get().slot()); }),
        // Too little gold for the next character.
        click(
            "back to the customisation", [&] { return screens()->topBar->backButton; },
            [&] { return inTree() && isActive(session(), researched.get().slot()); }),
        click(
            "back to the main screen", [&] { return screens()->topBar->backButton; }, inCustomisation),
        click(
            "the character switch", [&] { return screens()->mainScreen->buttonSwitch; },
            [] { return showing(GameScreenType::Main); }),
        click(
            "the dear character's price", [&] { return cardOf(tooDear)->unlockButton; },
            [] { return showing(GameScreenType::CharacterSelection); }),
        click(
            "its unlock for gold", [&] { return screens()->unlockPopup()->buttonSoft; }, unlockPopupShows),
        click(
            "the not-enough popup closed", [&] { return screens()->messagePopup()->closeButton; },
            [&] {
                const auto popup = screens()->messagePopup();
                // Until the popup is up and the menu has settled the step just waits, so the texts
                // below are compared once, in their final form.
                if (!menuSettled() || !popup->node().activeInHierarchy()) return false;
                EXPECT_EQ(popup->messageText->text(), "Not enough gold");
                // The price must stand between two tags of the rich text. For a price of 300 the
                // text has to contain ">300<", which 1300 or 3000 would not match.
                EXPECT_THAT(popup->infoTextWithButton->text(),
                            ::testing::HasSubstr(format(">{0}<", tooDear->unlockCost.softCurrency)));
                EXPECT_FALSE(state()->upgradableState(tooDear->guid).unlocked);
                return true;
            }),
        // Everything sent, a new login reads it back.
        waitFor("the actions sent",
                [&] {
                    // An action being executed may no longer count as pending, so both are asked.
                    // A login started earlier could read the account before the last change had
                    // reached the server.
                    const auto& queue = session().actionQueue();
                    if (!showing(GameScreenType::CharacterSelection) || queue.pendingCount() > 0 ||
                        queue.executingAction())
                        return false;
                    // Started from within the condition, which returns true right after it and so
                    // ends the step: the login starts once.
                    startNewLogin();
                    return true;
                }),
        WindowStep{"the new login", [&] { return newLogin.get().isCompleted(); }, readBackChecks},
    });
    // The checks sit in the last step's action, so a run that ended before it would otherwise
    // leave them out without a word.
    EXPECT_TRUE(readBack) << "the new login was not read";
}

} // namespace
} // namespace flow::testing
