/*
 * Checks that game settings and local-session choices survive as stored preferences, and that
 * quests typed in the editor turn into daily quests. The storage tests write through one side,
 * GameSettings or LocalSessionTesting, and read through the other, the raw keys of
 * PrefValStorage::player(), so key names and encodings are pinned along with the values. The
 * inspector test does the same through the editor properties, whose switches store or clear an
 * optional choice. The quest test needs the game config, since a weapon is looked up by its guid.
 */
#include "game/match/loading/local_session_testing.h"
#include "game/support/game_test.h"
#include "platform/engine/system/application.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/game_settings.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace game {
namespace {

using namespace qel::replays::daily_quests;

TEST_F(GameTest, SettingsAreReadBackAndSixtyFramesFollowThePlatform) {
    Application::flags().platform = RuntimePlatform::LinuxPlayer;
    EXPECT_TRUE(GameSettings::instance()._60fps.value());
    GameSettings::instance().vibrateOnMovementStart.setValue(false);

    // The key does not match the field: vibrateOnMovementStart is kept under "vibrateOnTurn", and
    // renaming the key would lose what players have stored. The fallback given here is true, so
    // false can only come from storage.
    EXPECT_FALSE(PrefValStorage::player().boolean("GameSettings:vibrateOnTurn", true).value());
    // A second GameSettings, built after the change, has to see it too, which shows that the value
    // lives in storage and not in the shared instance.
    EXPECT_FALSE(GameSettings().vibrateOnMovementStart.value());
}

TEST_F(GameTest, LocalSessionChoicesAreStored) {
    const auto store = PrefValStorage::player();
    // A stored mode is read by its low 8 bits.
    store.opt("GameMapData:gameMode", None, SerializedRW::integer()).setValue(some(0x100 + 6));
    // 0x100 + 6 is 262; its low 8 bits are 6, which is Harvest.
    EXPECT_EQ(LocalSessionTesting::gameModeInLocalMode().value(), some(GameMode::Harvest));
    // Nothing has been stored for the players or the character yet, so these are the defaults.
    EXPECT_EQ(LocalSessionTesting::playersInLocalMode().value(), 1);
    EXPECT_TRUE(LocalSessionTesting::character().value().isNone());

    // The last quest is left wholly blank, as a row just added would be, and must come back from
    // storage as it is.
    const EditorQuests quests{{"WinGame", "", 1}, {"KillEnemiesWith", "x", 2}, {}};
    LocalSessionTesting::editorQuests().setValue(some(quests));
    // Writing the mode replaces the 262 stored above with a plain 6, as the raw read below
    // expects.
    LocalSessionTesting::gameModeInLocalMode().setValue(some(GameMode::Harvest));
    // A link to no character is still a choice: it is stored as an empty string and reads back as
    // some(link), not as None.
    LocalSessionTesting::character().setValue(some(CharacterDataLink()));

    EXPECT_EQ(store.opt("GameMapData:editorQuests", None, EditorQuests::rw()).value(), some(quests));
    EXPECT_EQ(store.opt("GameMapData:gameMode", None, SerializedRW::integer()).value(), some(6));
    EXPECT_EQ(LocalSessionTesting::character().value(), some(CharacterDataLink()));

    // Each value set here differs from the fallback used to read it back, 4 against 1 and true
    // against false, so a write that went to another key would be noticed.
    LocalSessionTesting::playersInLocalMode().setValue(4);
    LocalSessionTesting::sameCharacterForBots().setValue(true);
    // A weapon link is stored as its bare guid string.
    LocalSessionTesting::startingWeapon().setValue(some(RangedWeaponDataLink("w")));
    EXPECT_EQ(store.integer("GameMapData:editorLocalSessionPlayers", 1).value(), 4);
    EXPECT_TRUE(store.boolean("GameMapData:sameCharacterForBots", false).value());
    EXPECT_EQ(store.opt("GameMapData:startingWeapon", None, SerializedRW::str()).value(), some(std::string("w")));
    EXPECT_EQ(store.opt("GameMapData:character", None, SerializedRW::str()).value(), some(std::string()));
}

TEST_F(GameTest, TheInspectorPropertiesEditTheStoredChoices) {
    const LocalSessionTesting testing;
    const auto store = PrefValStorage::player();
    // With no mode stored the property falls back to Deathmatch, while the switch beside it tells
    // that none was chosen.
    EXPECT_EQ(testing._gameModeEditor(), GameMode::Deathmatch);
    EXPECT_FALSE(testing._useSpecifiedGameModeEditor());
    EXPECT_FALSE(testing._sameCharacterForBotsEditor());

    testing.setGameModeEditor(GameMode::Harvest);
    // Turning the switch on leaves Deathmatch even though Harvest was chosen just before, so a
    // mode has to be picked after the switch is on.
    testing.setUseSpecifiedGameModeEditor(true);
    EXPECT_EQ(testing._gameModeEditor(), GameMode::Deathmatch);
    // Turning a switch off clears the stored value to None; the property then shows its fallback
    // again.
    testing.setUseSpecifiedGameModeEditor(false);
    EXPECT_EQ(LocalSessionTesting::gameModeInLocalMode().value(), None);
    EXPECT_EQ(testing._gameModeEditor(), GameMode::Deathmatch);

    // Turning this switch on stores an empty link, which keeps the switch on while no character is
    // picked yet.
    testing.setUseCharacterEditor(true);
    EXPECT_EQ(store.opt("GameMapData:character", None, SerializedRW::str()).value(), some(std::string()));
    EXPECT_EQ(testing._characterEditor().guid, "");
    testing.setUseCharacterEditor(false);
    EXPECT_EQ(LocalSessionTesting::character().value(), None);
    // Storing a weapon is enough to make its switch read true; the switch has no setting of its
    // own.
    testing.setStartingWeaponEditor(RangedWeaponDataLink("w"));
    EXPECT_TRUE(testing._useStartingWeaponEditor());
    testing.setUseStartingWeaponEditor(false);
    EXPECT_EQ(LocalSessionTesting::startingWeapon().value(), None);
}

TEST_F(DatabaseTest, ATestQuestOfAnUnknownTypeOrWeaponIsEmpty) {
    const auto weapon = GameConfigAsset::instance()->tutorial.startingWeapon->guid;
    // The three rows become the easy, medium and hard quests in that order. The second names no
    // known weapon and the third differs from "WinGame" in case alone, and both give the empty
    // quest instead of an error.
    const auto quests = EditorQuests{
        {"KillEnemiesWith", weapon.asString(), 4},
        {"DealDamageWith", "none", 4},
        {"wingame", "", 4}}.toDailyQuests();

    EXPECT_EQ(std::get<ConcreteDailyQuestType::KillEnemiesWith>(*quests.easy.type).weaponId, weapon);
    EXPECT_EQ(quests.easy.needed, 4u);
    EXPECT_EQ(quests.medium, DailyQuest::empty());
    EXPECT_EQ(quests.hard, DailyQuest::empty());

    // A plain kind, fresh: counted from 0.
    const DailyQuest won = EditorQuest{"WinGame", "", 3}.toDailyQuest();
    // Progress is some(0), a quest begun with nothing counted, which differs from having no
    // progress.
    EXPECT_EQ(won.progress, some(QuestProgress{0}));
    EXPECT_EQ(won.needed, 3u);
    ASSERT_TRUE(won.type);
    const auto& plain = std::get<ConcreteDailyQuestType::WithoutParams>(*won.type).type;
    // The kind is held as one of two sides, so the side is asserted before it is taken out
    // unchecked.
    ASSERT_TRUE(plain.isRight());
    EXPECT_EQ(plain.unsafeGetRight(), KestrumStandardQuestType::WinGame);

    std::vector<std::string> names;
    for (const auto& entry : EditorQuest::all()) names.push_back(entry.first);
    // ElementsAre compares the order too, so a new quest type belongs at its alphabetical place in
    // this list.
    EXPECT_THAT(names, testing::ElementsAre("CollectArmor", "DealDamage", "DealDamageWith", "DealDamageWithBMan",
                                            "DealDamageWithMelee", "DealDamageWithTurret", "DeliverBombs",
                                            "DeliverFlags", "FreezeEnemies", "GainScore", "HoldHarvestTokens",
                                            "KillBombHolder", "KillEnemies", "KillEnemiesWith", "KillEnemyNearPayload",
                                            "KillFlagHolder", "KillRingHolder", "MovePayload", "PunchEnemy",
                                            "ReturnFlags", "SetEnemiesOnFire", "StunEnemies", "WinGame"));
}

} // namespace
} // namespace game
