// What a player does on these screens, as the menu would carry it out, against the local server and a new login.
#include "game/character/animations/game_config_init.h"
#include "menus/armory/armory_fixture.h"
#include "menus/armory/character_screens.h"
#include "online/progress/not_enough_resources.h"
#include "online/session/session_action.h"

namespace menus::testing {
namespace {

// Keeps a character selection screen open over the session while a test plays the menu's part.
// Clicks merely record events; the helpers below queue the matching actions, and the cards then
// follow the session's state. The selected character is derived from that state, so queuing a
// selection is enough to move the mark.
class ProgressTest : public ArmoryFixture {
protected:
    ProgressTest() : config(session->gameConfig()) {
        // Turns each state into the configuration entry of its selected character. A guid without
        // an entry falls back to the first character, so the screen has a value to show in every
        // case.
        selected = session->gameStateRx().map([this](const std::shared_ptr<GameState>& state) {
            for (const auto& c : config.characters)
                if (c.asset->guid == state->user()->characterGuid) return c;
            return config.characters.front();
        });
        screen = open<CharacterSelectionScreen>("templates/menus/armory/character_selection");
        init = std::make_unique<CharacterSelectionScreen::Init>(screen, tracker, events, *session, config, selected);
    }

    // Cards carry no asset to search by here, so the card is found through the character's index
    // in the configuration. This relies on the screen laying out its cards in that order. A
    // missing card or character throws.
    Handle<CharacterSelectionButton> cardOf(const std::string& path) const {
        const auto asset = Resources::require<CharacterDataAsset>(path);
        const auto cards = screen->buttonParent->node().getComponentsInChildren<CharacterSelectionButton>(false);
        for (std::size_t i = 0; i < config.characters.size(); ++i)
            if (config.characters[i].asset == asset) return cards.at(i);
        throw std::runtime_error("no card");
    }
    CharacterDataAsset::Init initOf(const std::string& path) const {
        const auto asset = Resources::require<CharacterDataAsset>(path);
        for (const auto& c : config.characters)
            if (c.asset == asset) return c;
        throw std::runtime_error("no character");
    }
    /// What the menu does with a locked character's price: the check, then the unlock with a starting weapon.
    bool buy(Handle<CharacterDataAsset> character) {
        // The price is wrapped as a shop offer because the resource check takes a general unlock
        // cost.
        const IUnlockCostBase cost{IUnlockCostShopOffer{character->unlockCost}};
        // The check answers what is lacking, so a result means the price cannot be paid, and
        // nothing is queued.
        if (NotEnoughResources::check(*session->gameState(), cost)) return false;
        session->queueAction(std::make_shared<SessionAction::UnlockCharacter>(
            character, session->gameConfig()->weapons.startingWeapons.front()->guid));
        return true;
    }
    // Unpacks bundles to any depth and queues their session actions in order. Events of other
    // kinds are passed over, so a caller that depends on an action has to check its effect.
    void queueAll(const ScreenEventPtr& event) {
        if (const auto* multi = dynamic_cast<const ScreenEvents::MultiScreenEvent*>(event.get())) {
            for (const auto& each : *multi->events) queueAll(each);
        } else if (const auto* action = dynamic_cast<const ScreenEvents::SessionActionScreenEvent*>(event.get())) {
            session->queueAction(action->sessionAction);
        }
    }

    // Declared first because the mapping and the screen's init both read it; members are destroyed
    // in reverse order, so it also outlives them.
    GameConfigAsset::Init config;
    RxVal<CharacterDataAsset::Init> selected;
    Handle<CharacterSelectionScreen> screen;
    std::unique_ptr<CharacterSelectionScreen::Init> init;
};

TEST_F(ProgressTest, ACharacterBoughtSelectedArmedAndDressedStaysSoAfterANewLogin) {
    const auto pip = initOf("db/characters/pip");
    const auto card = cardOf("db/characters/pip");
    ASSERT_TRUE(card->panelLocked->activeSelf());
    EXPECT_EQ(card->priceSoft->text(), format("{0}", pip.asset->unlockCost.softCurrency));

    // Clicking the locked card just reports the wish to buy. The purchase itself is made by the
    // next step, which stands in for the menu.
    click(Handle<SceneNode>(&card->node()));
    ASSERT_EQ(handled.size(), 1u);
    ASSERT_TRUE(buy(pip.asset)) << "a new account's 500 pay for Pip";
    EXPECT_TRUE(card->panelUnlocked->activeSelf());
    // Buying unlocks the character without selecting it; the mark appears once the selection
    // action is queued.
    EXPECT_FALSE(card->selected->activeSelf());
    click(Handle<SceneNode>(&card->node()));
    session->queueAction(std::make_shared<SessionAction::SelectCharacter>(pip.asset->guid));
    EXPECT_TRUE(card->selected->activeSelf());

    const auto customization = open<CharacterCustomizationScreen>("templates/menus/armory/customization");
    CharacterCustomizationScreen::Init dressing(customization, events, session, session->gameConfig(), pip, false,
                                                false);
    const auto groups =
        customization->scrollRect->content->node().getComponentsInChildren<CustomizationScreenGroup>(false);
    // Group 0 holds the starting weapons and group 4, used below, the feet. A missing group makes
    // at() throw.
    const auto weapons = groups.at(0)->contents->node().getComponentsInChildren<CustomizationItemButton>(false);
    ASSERT_FALSE(weapons.empty());
    // Drops the two card clicks, so that the count of 2 below covers just the weapon and the feet.
    handled.clear();
    click(Handle<SceneNode>(&weapons.front()->node()));
    const auto feet = groups.at(4)->contents->node().getComponentsInChildren<CustomizationItemButton>(false);
    ASSERT_FALSE(feet.empty());
    click(Handle<SceneNode>(&feet.front()->node()));
    ASSERT_EQ(handled.size(), 2u);
    for (const auto& event : handled) queueAll(event);

    const auto kept = stateAfterNewLogin();
    EXPECT_TRUE(kept->upgradableState(pip.asset->guid).unlocked);
    EXPECT_EQ(kept->user()->characterGuid, pip.asset->guid);
    const auto weapon = kept->getStartingWeapon(pip.asset->guid);
    ASSERT_TRUE(weapon.isRight());
    EXPECT_EQ(weapon.unsafeGetRight(), session->gameConfig()->weapons.startingWeapons.front());
    const QGuid defaultFeet = pip.animationCfg->byType.find(SkinItemType::Feet)->defaultItem.guid;
    EXPECT_TRUE(kept->getSkinParts(*pip.asset)->active.contains(defaultFeet));
    // The purchase was paid on both sides: the balance after a new login must equal the one the
    // running session shows.
    EXPECT_EQ(kept->user()->softCurrency, session->softCurrency());
}

TEST_F(ProgressTest, ACharacterThatCostsMoreThanTheBalanceStaysLocked) {
    const auto floe = initOf("db/characters/floe");
    const IUnlockCostBase cost{IUnlockCostShopOffer{floe.asset->unlockCost}};
    const auto lacking = NotEnoughResources::check(*session->gameState(), cost);
    ASSERT_TRUE(lacking.isSome());
    EXPECT_EQ(lacking.get().kind, NotEnoughResources::Kind::SoftCurrency);
    // The whole price is reported and not the difference: with 500 in hand and a price of 800 it
    // would be 800, not 300.
    EXPECT_EQ(lacking.get().needed, floe.asset->unlockCost.softCurrency) << "the full price";
    click(Handle<SceneNode>(&cardOf("db/characters/floe")->node()));
    // The refusal comes before any action is queued, so both the card and the state from a new
    // login must stay locked.
    EXPECT_FALSE(buy(floe.asset));
    EXPECT_TRUE(cardOf("db/characters/floe")->panelLocked->activeSelf());
    EXPECT_FALSE(stateAfterNewLogin()->upgradableState(floe.asset->guid).unlocked);
}

} // namespace
} // namespace menus::testing
