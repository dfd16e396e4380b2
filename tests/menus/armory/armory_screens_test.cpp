/*
 * Opens the weapon, character and customization screens over a real session and checks what they
 * show, what their clicks push and what state results. Pushed events land in the fixture's list
 * and are not carried out by anything here, so a test that needs their effect queues the session
 * actions itself. State edits go through the session, and the screens are expected to follow
 * without being rebuilt. The playground's price order and the rules for hidden skin parts are
 * checked directly through static functions, without opening a screen.
 */
#include "game/character/animations/game_config_init.h"
#include "menus/armory/armory_fixture.h"
#include "menus/armory/armory_screen.h"
#include "menus/armory/character_screens.h"
#include "menus/armory/playground_armory.h"
#include "online/session/session_action.h"

namespace menus::testing {
namespace {

// The names come in the order in which the tiles are found, so comparing the result checks the
// order of tiles as well as their presence.
std::vector<std::string> namesIn(const GridButtonsArmory& grid) {
    std::vector<std::string> names;
    for (const auto& tile : grid.node().getComponentsInChildren<ArmoryButton>(false)) {
        names.push_back(std::string(tile->weaponName->text()));
    }
    return names;
}

class ArmoryScreenTest : public ArmoryFixture {
protected:
    ArmoryScreenTest() {
        screen = open<ArmoryScreen>("templates/menus/armory/armory_screen");
        init = std::make_unique<ArmoryScreen::Init>(screen, tracker, events, session->gameConfig()->weapons, *session);
    }

    Handle<ArmoryScreen> screen;
    // Built over screen, so it is declared after it and destroyed before it. As a member of the
    // derived class it is also gone before the base destructor disposes the tracker and the
    // session.
    std::unique_ptr<ArmoryScreen::Init> init;
};

// A new account owns the pistol; the SMG waits for player level 1, shown counted from 1.
TEST_F(ArmoryScreenTest, SplitsTheStartingWeaponsByLockStateAndMovesATileWhenItUnlocks) {
    const auto& grids = *screen->startingWeapons;
    const std::string pistol = Resources::require<RangedWeaponDataAsset>("db/weapons/pistol")->displayName;
    const std::string smgName = Resources::require<RangedWeaponDataAsset>("db/weapons/smg")->displayName;
    EXPECT_EQ(namesIn(*grids.unlocked), (std::vector<std::string>{pistol}));
    ASSERT_EQ(namesIn(*grids.locked), (std::vector<std::string>{smgName}));
    const auto smg = grids.locked->node().getComponentsInChildren<ArmoryButton>(false).front();
    EXPECT_EQ(smg->requiredLevelText->text(), "Reach level 2");
    EXPECT_EQ(smg->lockedPrice->text(), "300");
    // The offer depends on the money here: it shows while the level text above still asks for
    // level 2.
    EXPECT_TRUE(smg->lockedUnlockActive->activeSelf()) << "500 covers 300";
    EXPECT_TRUE(grids.lockedHeader->activeSelf());

    // Past level 1 the SMG is merely locked; bought, it moves up.
    session->editState([](GameState& state) {
        const auto character = state.user()->characterGuid;
        state.updateUpgradableState(state.upgradableState(character).addXP({100000}));
    });
    // This is the handle taken before the edit, so the label must change on the existing tile and
    // not just on a newly built one.
    EXPECT_EQ(smg->requiredLevelText->text(), "");
    EXPECT_EQ(namesIn(*grids.locked), (std::vector<std::string>{smgName}));
    // The loop also unlocks the pistol, which is already owned. The list expected below still
    // holds it once, so a repeated unlock must not add a second tile.
    session->editState([](GameState& state) {
        for (const auto& weapon : GameConfigAsset::instance()->weapons.startingWeapons)
            state.unlockUpgradable(weapon->guid);
    });
    EXPECT_EQ(namesIn(*grids.unlocked), (std::vector<std::string>{pistol, smgName}));
    EXPECT_FALSE(grids.lockedHeader->activeSelf()) << "the last locked tile left";
    EXPECT_FALSE(grids.locked->node().activeSelf());
}

TEST_F(ArmoryScreenTest, ALockedClickMarksTheDotSeenAndReportsTheLockState) {
    const auto normal = screen->weapons->locked->node().getComponentsInChildren<ArmoryButton>(false);
    ASSERT_FALSE(normal.empty());
    EXPECT_FALSE(normal.front()->lockedUnlockActive->activeSelf()) << "a found weapon is never offered for money";
    click(Handle<SceneNode>(&normal.front()->node()));
    ASSERT_EQ(handled.size(), 1u);
    // The cast gives null for another kind of event, so the assertion below has to come before the
    // fields are read.
    const auto* clicked = dynamic_cast<const ScreenEvents::ArmoryItemClicked*>(handled.front().get());
    ASSERT_NE(clicked, nullptr);
    EXPECT_TRUE(clicked->lockedState.isLocked());
    EXPECT_TRUE(session->dotNotifications()
                    .getNotificationSeen(DotNotifications::shortId(clicked->weaponAsset->guid.guid()))
                    .value())
        << "the locked tile's dot counts as seen";
    EXPECT_TRUE(init->handleBack());
    EXPECT_EQ(handledTexts().back(), "ScreenEvent+SimpleButton");
}

// Each tutorial lays the one highlight on the first tile of its own grid: its click reports that tile's weapon with
// the grid's lock state, and passes the tutorial on.
TEST_F(ArmoryScreenTest, EachTutorialHighlightsTheFirstTileOfItsGridAndReportsThatWeapon) {
    using Research = ResearchTalentTutorial::State;
    using Buy = BuyStartingWeaponTutorial::State;
    // Each row holds the tutorial to start, the weapon expected on the first tile, whether that
    // weapon is locked, and the tutorial state expected after the click.
    const struct {
        UiTutorial tutorial;
        const char* weapon;
        bool locked;
        UiTutorial next;
    } cases[] = {
        {UiTutorial(ResearchTalentTutorial{Research::PickFirstStarterWeapon}), "db/weapons/pistol", false,
         UiTutorial(ResearchTalentTutorial{Research::Research})},
        {UiTutorial(BuyStartingWeaponTutorial{Buy::PickFirstLockedStarterWeapon}), "db/weapons/smg", true,
         UiTutorial(BuyStartingWeaponTutorial{Buy::BuyFirstLockedStarterWeapon})},
    };
    // One component serves both rows, so the second pass also checks that it moves from the
    // pistol's tile to the SMG's.
    const auto highlight = screen->pickWeaponTutorial;
    for (const auto& [tutorial, weapon, locked, next] : cases) {
        SCOPED_TRACE(weapon);
        session->activeUiTutorialOpt.setValue(some(tutorial));
        step();
        ASSERT_TRUE(highlight->node().activeSelf());
        // The highlight is attached as a child of the tile it marks, so its parent tells which
        // weapon it lies on.
        const auto tile = highlight->transform().parent()->node().getComponent<ArmoryButton>();
        ASSERT_TRUE(tile);
        const std::string name = Resources::require<RangedWeaponDataAsset>(weapon)->displayName;
        EXPECT_EQ(tile->weaponName->text(), name);

        // Without this the second pass would find two events and read the first pass's weapon at
        // the front.
        handled.clear();
        // The click goes to the highlight's own receiver and not to the tile, so the highlight has
        // to pass on the weapon beneath it.
        click(Handle<SceneNode>(&highlight->clickReceiver->node()));
        ASSERT_EQ(handled.size(), 1u);
        const auto* clicked = dynamic_cast<const ScreenEvents::ArmoryItemClicked*>(handled.front().get());
        ASSERT_NE(clicked, nullptr);
        EXPECT_EQ(clicked->weaponAsset->displayName, name);
        EXPECT_EQ(clicked->lockedState.isLocked(), locked);
        EXPECT_FALSE(highlight->node().activeSelf());
        EXPECT_EQ(session->activeUiTutorialOpt.value(), some(next));
    }
}

class CharacterSelectionTest : public ArmoryFixture {};

TEST_F(CharacterSelectionTest, ShowsEveryCharacterAndMarksOnlyTheUnlockedSelectedOne) {
    const auto screen = open<CharacterSelectionScreen>("templates/menus/armory/character_selection");
    const GameConfigAsset::Init config(session->gameConfig());
    // The selection is pinned to the first character, which is why the loop below expects the mark
    // at index 0 alone.
    RxRef<CharacterDataAsset::Init> selected{config.characters.front()};
    const CharacterSelectionScreen::Init init(screen, tracker, events, *session, config, selected);
    const auto cards = screen->buttonParent->node().getComponentsInChildren<CharacterSelectionButton>(false);
    // Cards and characters are paired by index from here on, so equal sizes keep
    // config.characters[i] in range.
    ASSERT_EQ(cards.size(), config.characters.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto& asset = config.characters[i].asset;
        const bool owned = session->gameState()->upgradableState(asset->guid).unlocked;
        EXPECT_EQ(cards[i]->characterName->text(), asset->displayName);
        EXPECT_EQ(cards[i]->panelLocked->activeSelf(), !owned) << asset->displayName;
        // Being selected is not enough: if the first character were still locked, no card would
        // carry the mark.
        EXPECT_EQ(cards[i]->selected->activeSelf(), owned && i == 0) << asset->displayName;
        EXPECT_TRUE(cards[i]->characterDisplay->currentChar().isSome());
    }
    // Finds the first character that is not unlocked. With only the first one owned the count
    // stops at 1. The bound is tested before the index is used, and if all were owned the
    // assertion after the loop stops the test.
    std::size_t locked = 0;
    while (locked < cards.size() &&
           session->gameState()->upgradableState(config.characters[locked].asset->guid).unlocked)
        ++locked;
    ASSERT_LT(locked, cards.size());
    // Two clicks on different nodes of one card; the events are separate objects, so they are
    // compared by content below.
    click(cards[locked]->unlockButton);
    click(Handle<SceneNode>(&cards[locked]->node()));
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_TRUE(screenEventsEqual(*handled[0], *handled[1])) << "the card and its unlock button push one event";
    EXPECT_TRUE(session->dotNotifications()
                    .getNotificationSeen(DotNotifications::shortId(config.characters[locked].asset->guid.guid()))
                    .value())
        << "the locked card's dot counts as seen";
    // The character with its animation configuration.
    const auto* clicked = dynamic_cast<const ScreenEvents::CharacterClicked*>(handled[0].get());
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->character.asset, config.characters[locked].asset);
    EXPECT_NE(clicked->character.animationCfg, nullptr);
    EXPECT_EQ(clicked->character.animationCfg, config.characters[locked].animationCfg);
}

class CustomizationTest : public ArmoryFixture {
protected:
    // Answers the configuration entry of the account's selected character. It is returned by value
    // because the configuration it is found in is local to this function. A guid that matches no
    // entry throws, so a test never goes on with a wrong character.
    CharacterDataAsset::Init character() const {
        const GameConfigAsset::Init config(session->gameConfig());
        for (const auto& c : config.characters)
            if (c.asset->guid == session->gameState()->user()->characterGuid) return c;
        throw std::runtime_error("no selected character");
    }
};

TEST_F(CustomizationTest, WearingAPartThatIsHiddenResetsTheHidingPart) {
    const auto c = character();
    const auto& config = *c.animationCfg;
    const SkinItem* pumpkin = nullptr;
    const SkinItem* hair = nullptr;
    // Picks the parts by their properties and not by name: a head that hides some other type, and
    // hair that is not the default. If several match, the last one visited wins. The pointers
    // refer into the configuration's map, which must stay unchanged while they are used.
    for (const auto& [guid, item] : config.byGuid) {
        if (item.type == SkinItemType::Head && !item.blacklistTypes.empty()) pumpkin = &item;
        if (item.type == SkinItemType::Hair && !item.isDefault) hair = &item;
    }
    ASSERT_TRUE(pumpkin && hair);
    // Both parts are recorded as worn although the head covers the hair, which is the conflict
    // that the functions below must resolve.
    const std::vector<SkinItem> worn{*pumpkin, *hair};
    EXPECT_TRUE(CharacterCustomizationScreen::Init::isSelected(*pumpkin, worn));
    EXPECT_FALSE(CharacterCustomizationScreen::Init::isSelected(*hair, worn)) << "hidden under the head";
    // Two entries come back: the hair that was picked, then the default head in place of the one
    // that hid it.
    const auto chosen = CharacterCustomizationScreen::Init::selection(*hair, worn, config);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].guid, hair->guid);
    EXPECT_EQ(chosen[1].guid, config.byType.find(SkinItemType::Head)->defaultItem.guid);
    const auto preview = CharacterCustomizationScreen::Init::previewParts(*hair, worn, config);
    EXPECT_EQ(std::ranges::count(preview, pumpkin->guid), 0) << "the hiding part is left out of the preview";
    EXPECT_EQ(CharacterCustomizationScreen::Init::groupTitle(SkinItemType::Backpack), "Backpack");
}

// A skin part chosen on the screen is sent to the server and is worn after a new login.
TEST_F(CustomizationTest, ADefaultPartChosenOnTheScreenStaysAfterANewLogin) {
    const auto screen = open<CharacterCustomizationScreen>("templates/menus/armory/customization");
    const auto c = character();
    CharacterCustomizationScreen::Init init(screen, events, session, session->gameConfig(), c, true, false);
    const auto groups = screen->scrollRect->content->node().getComponentsInChildren<CustomizationScreenGroup>(false);
    ASSERT_EQ(groups.size(), 10u) << "the weapons and nine item types";
    EXPECT_EQ(groups[0]->label->text(), "Starting Weapon");
    // Group 0 holds the weapons, so the item types start at index 1, with the torso first.
    const auto torso = groups[1]->contents->node().getComponentsInChildren<CustomizationItemButton>(false);
    ASSERT_FALSE(torso.empty()) << "the default torso is always owned";
    click(Handle<SceneNode>(&torso.front()->node()));
    ASSERT_EQ(handled.size(), 1u);
    const auto* multi = dynamic_cast<const ScreenEvents::MultiScreenEvent*>(handled.front().get());
    ASSERT_NE(multi, nullptr);
    for (const auto& event : *multi->events) {
        // A cast to a reference throws when the type does not fit, so an event in the bundle that
        // is not a session action fails the test and is not skipped.
        const auto& action = dynamic_cast<const ScreenEvents::SessionActionScreenEvent&>(*event).sessionAction;
        session->queueAction(action);
    }
    const QGuid chosen = c.animationCfg->byType.find(SkinItemType::Torso)->defaultItem.guid;
    // Checked first in the running session, then in the state from a new login, which separates a
    // change that was merely local from one the server kept.
    EXPECT_TRUE(session->gameState()->getSkinParts(*c.asset)->active.contains(chosen));
    EXPECT_TRUE(stateAfterNewLogin()->getSkinParts(*c.asset)->active.contains(chosen));
}

TEST_F(ArmoryFixture, ThePlaygroundListsWeaponsByPriceWithTiesInConfiguredOrder) {
    const auto& weapons = session->gameConfig()->weapons;
    auto list = weapons.normalWeapons;
    // Starting weapons go in front of the normal ones, and this combined order is what decides
    // ties.
    list.insert(list.begin(), weapons.startingWeapons.begin(), weapons.startingWeapons.end());
    const auto sorted = PlaygroundArmoryScreen::Init::inPriceOrder(list);
    ASSERT_EQ(sorted.size(), list.size());
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const auto a = sorted[i - 1]->unlockCost.softCurrency, b = sorted[i]->unlockCost.softCurrency;
        ASSERT_LE(a, b);
        if (a == b) {
            // For prices 300, 0, 300 the result must be the 0, then the first 300, then the
            // second. The search finds the first match, so a weapon listed twice would give equal
            // positions and fail this strict comparison.
            EXPECT_LT(std::ranges::find(list, sorted[i - 1]), std::ranges::find(list, sorted[i]));
        }
    }
}

} // namespace
} // namespace menus::testing
