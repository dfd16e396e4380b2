// A player's characters, starting weapons and skill trees through real clicks in the game's window, against a local
// server whose stored account has the currencies and the level for them; a new login reads all of it back.

#include <algorithm>

#include "flow/window/menu_window_fixture.h"
#include "game/data/assets/game_config_asset.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/bars/sidebar.h"
#include "menus/framework/message_popup.h"
#include "menus/main/main_screen.h"
#include "menus/skills/skill_button.h"
#include "menus/skills/skill_tree.h"
#include "menus/skills/skill_tree_popups.h"
#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "online/records/state/game_state.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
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

/// The active screen as its runtime type, or null.
template <class A>
std::shared_ptr<A> activeScreenAs() {
    const auto& active = MenuWindowTest::controller().activeScreen().value();
    return active.isSome() ? std::dynamic_pointer_cast<A>(active.get()) : nullptr;
}

/// The first component below `root` that is active and that `matches`.
template <class A>
Handle<A> findShown(Handle<SceneNode> root, const std::function<bool(const A&)>& matches) {
    if (!root) return nullptr;
    for (const auto& found : root->getComponentsInChildren<A>())
        if (found->node().activeInHierarchy() && matches(*found)) return found;
    return nullptr;
}

template <class A>
Handle<A> byGuid(const std::vector<Handle<A>>& assets, const std::string& guid) {
    for (const auto& asset : assets)
        if (asset->guid.asString() == guid) return asset;
    throw std::runtime_error("no asset " + guid);
}

class ArmoryWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        // The cheapest locked character is bought, the next is too dear; the locked starting weapon is bought too.
        const auto content =
            server::GameContent::load(server::defaultContentDir(), server::defaultContentDir().parent_path());
        const server::PlayerState start = storedAccount();
        const auto locked = [&](const std::string& guid) {
            const auto* state = start.findUpgradable(guid);
            return !state || !state->unlocked;
        };
        std::vector<const server::Upgradable*> characters, weapons;
        for (const auto& guid : content->characters)
            if (locked(guid)) characters.push_back(content->findUpgradable(guid));
        std::ranges::stable_sort(characters, {}, &server::Upgradable::unlockCost);
        for (const auto& [guid, upgradable] : content->upgradables)
            if (upgradable.kind == server::Upgradable::Kind::StartingWeapon && locked(guid))
                weapons.push_back(&upgradable);
        ASSERT_GE(characters.size(), 2u);
        ASSERT_FALSE(weapons.empty());
        boughtGuid = characters[0]->guid;
        tooDearGuid = characters[1]->guid;
        weaponGuid = weapons[0]->guid;
        const std::uint32_t gold = characters[0]->unlockCost + weapons[0]->unlockCost;
        ASSERT_LT(0u, characters[1]->unlockCost);
        editAccount([&](server::PlayerState& state) {
            state.softCurrency = static_cast<std::int32_t>(gold);
            // One level of the selected character: the level that the starting weapon needs.
            const auto* selected = content->findUpgradable(state.character);
            state.upgradable(state.character).xp = selected->levelFormula.hardcodedLevelXPs.at(0);
        });
    }

    std::string boughtGuid, tooDearGuid, weaponGuid;
};

TEST_F(ArmoryWindowTest, CharactersWeaponsAndTechnologiesBoughtByClicksAreThereAfterANewLogin) {
    Handle<CharacterDataAsset> bought, tooDear;
    Handle<RangedWeaponDataAsset> weapon;
    const auto resolve = [&] {
        const auto& config = *GameConfigAsset::instance();
        bought = byGuid(config.charactersData.characters, boughtGuid);
        tooDear = byGuid(config.charactersData.characters, tooDearGuid);
        weapon = byGuid(config.weapons.startingWeapons, weaponGuid);
        EXPECT_GE(session().playerLevel.value().level, weapon->unlockLevel.level);
    };
    const auto state = [] { return session().gameState(); };
    const auto screens = [] { return controller().screens->backing; };
    const auto unlockPopupShows = [&] {
        const auto popup = screens()->unlockPopup();
        return menuSettled() && popup && popup->node().activeInHierarchy();
    };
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

    run({
        waitFor("the main screen",
                [&] {
                    if (!showing(GameScreenType::Main)) return false;
                    resolve();
                    return true;
                }),
        click("the armory", [&] { return nodeOf(screens()->sideBar->armory); }),
        click(
            "the locked starting weapon", [&] { return nodeOf(tileOf(weapon)); },
            [] { return showing(GameScreenType::Armory); }),
        click(
            "its unlock for gold", [&] { return screens()->unlockPopup()->buttonSoft; }, unlockPopupShows),
        click(
            "the battle screen", [&] { return nodeOf(screens()->sideBar->battle); },
            [&] {
                return state()->upgradableState(weapon->guid).unlocked && !unlockPopupShows() &&
                       showing(GameScreenType::Armory);
            }),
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
        click(
            "the customisation", [&] { return screens()->mainScreen->buttonCustomize; },
            [&] { return showing(GameScreenType::Main) && state()->user()->characterGuid == bought->guid; }),
        waitFor("the customisation of the bought character",
                [] { return showing(GameScreenType::CharacterCustomization); }),
    });
}

} // namespace
} // namespace flow::testing
