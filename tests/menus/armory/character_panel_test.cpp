/*
 * Builds one character panel in a small scene and checks which nodes it switches on for an empty
 * slot, for a character outside a party and for party members in different lobby states. Data
 * reaches the panel either through a direct set or through the reactive value given to init.
 * Clicks on the zone push events that the test records. No session is needed, since the shown data
 * is put together from the game configuration.
 */
#include "menus/armory/character_panel.h"

#include "game/support/game_test.h"
#include "menus/framework/screen_events.h"
#include "menus/registration.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "progression/data/assets/game_config_asset.h"
#include "toolkit/components/pointer_forwarders.h"

namespace menus::testing {
namespace {

/// A panel whose state arrays each switch one marker node on, so that the applied array shows.
class CharacterPanelTest : public game::DatabaseTest {
protected:
    // The component types are registered before the scene text that names them is spawned. Party,
    // Crown and YouLead start active, so seeing one off shows that the panel switched it off. The
    // four lobby state nodes start inactive, so seeing one on shows that its array was applied.
    CharacterPanelTest() {
        registerMenuTypes();
        const auto root = spawn(R"(
Canvas:
children:
  Panel:
    size: [300, 400]
    CharacterPanel:
      _characterDisplay: Stage
      _levelIndicators: [Level]
      _addButton: Add
      _clickZone: Zone
      _onCharacter: [[Stage, true]]
      _inParty: [[Party, true]]
      _onNotReady: [[NotReady, true]]
      _onReady: [[Ready, true]]
      _onInGame: [[InGame, true]]
      _onOffline: [[Offline, true]]
      _onMaster: [[Crown, true]]
      _youAreLeader: [[YouLead, true]]
    children:
      Stage: {EmbeddedRenderers: {}, CharacterDisplay: {characterParent: Stage/Feet, characterScale: 80, pivotAtFeet: true}, children: {Feet: {}}}
      Level: {extends: templates/menus/armory/level_progress}
      Add: {HitArea: {}, UIClickForwarder: {}}
      Zone: {HitArea: {}, UIClickForwarder: {}}
      Party: {}
      NotReady: {active: false}
      Ready: {active: false}
      InGame: {active: false}
      Offline: {active: false}
      Crown: {}
      YouLead: {}
)");
        panel = root->find("Panel")->getComponent<CharacterPanel>();
    }

    // None for the party stands for the own panel outside a party. The user id 7, 9 is fixed so
    // that a click's event can be matched to it.
    CharacterPanel::Data data(Option<CharacterPanel::PartyData> party) const {
        const auto& config = *GameConfigAsset::instance();
        return {Level(4),
                config.charactersData.characters.front(),
                {},
                config.weapons.startingWeapons.front(),
                UserId{QGuid(7, 9)},
                std::move(party)};
    }
    // Reads the node's own switch, whatever its parents' state. The name must exist under the
    // panel, because the result is dereferenced unchecked.
    bool on(const char* name) const { return panel->node().find(name)->activeSelf(); }

    Handle<CharacterPanel> panel;
    std::vector<ScreenEventPtr> pushed;
    EventStream events{.push =
                           [this](const ScreenEventPtr& e) {
                               pushed.push_back(e);
                               return true;
                           },
                       .forcePush = [this](const ScreenEventPtr& e) { pushed.push_back(e); },
                       .blockEvents = AtLeastOne()};
};

TEST_F(CharacterPanelTest, AnEmptySlotOffersTheAddButtonAndIgnoresClicks) {
    // Starts empty and must outlive the panel's use of it, as the test changes it later to feed
    // the panel.
    RxRef<Option<CharacterPanel::Data>> shown{None};
    panel->init(tracker, events, shown, false);
    EXPECT_TRUE(on("Add"));
    EXPECT_FALSE(on("Stage"));
    EXPECT_FALSE(on("YouLead")) << "the local player's leadership never shows";
    PointerEventData click;
    panel->clickZone->getComponent<UIClickForwarder>()->handlePointerClick(click);
    EXPECT_TRUE(pushed.empty());
    // Calls set directly, since the reactive value is still None and only the second argument
    // differs.
    panel->set(None, true);
    EXPECT_FALSE(on("Add")) << "hidden when asked";

    // Changing the value, with no call to set, shows that init keeps the panel following it. The
    // same click that was ignored above now pushes an event.
    shown.setValue(some(data(None)));
    panel->clickZone->getComponent<UIClickForwarder>()->handlePointerClick(click);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(screenEventText(*pushed[0]), screenEventText(ScreenEvents::PartyMemberClick(UserId{QGuid(7, 9)})));
}

TEST_F(CharacterPanelTest, TheLobbyStateChoosesTheTintAndTheStates) {
    panel->set(some(data(None)), false);
    // Levels are stored from 0 and shown from 1, so Level(4) reads as 5.
    EXPECT_EQ(panel->levelIndicators[0]->text().text(), "LVL 5");
    EXPECT_TRUE(on("NotReady")) << "the own panel outside a party";
    EXPECT_FALSE(on("Party"));
    ASSERT_TRUE(panel->characterDisplay->currentChar().isSome());
    const auto& skeleton = panel->characterDisplay->currentChar().get().view->animation->skeleton();
    EXPECT_EQ(skeleton.color, panel->inLobbyColor);

    panel->set(some(data(some(CharacterPanel::PartyData{"Mate", true, true, PartyLobbyState::InGame}))), false);
    EXPECT_TRUE(on("InGame"));
    EXPECT_TRUE(on("Party"));
    EXPECT_TRUE(on("Crown")) << "the member leads";
    // The skeleton is looked up again and not read through the earlier reference, so the check
    // holds even if set replaced the displayed character.
    EXPECT_EQ(panel->characterDisplay->currentChar().get().view->animation->skeleton().color, panel->notInLobbyColor);
    EXPECT_EQ(panel->levelIndicators[0]->bar().text().text(), "Mate");
    // A member in the lobby is drawn as the own panel is.
    panel->set(some(data(some(CharacterPanel::PartyData{"Mate", false, true, PartyLobbyState::Ready}))), false);
    EXPECT_TRUE(on("Ready"));
    EXPECT_EQ(panel->characterDisplay->currentChar().get().view->animation->skeleton().color, panel->inLobbyColor);
}

} // namespace
} // namespace menus::testing
