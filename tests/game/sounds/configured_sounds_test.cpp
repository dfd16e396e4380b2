/*
 * Checks that the game's configuration refers to a sound for each in-game effect and default
 * weapon event listed here, and for the headshot.
 */
#include "game/sounds/gameplay_sound.h"
#include "game/support/game_test.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/weapon_data_asset.h"

namespace game {
namespace {

TEST_F(DatabaseTest, WeaponEventsAndInGameEffectsHaveTheirSounds) {
    const auto& effects = GameConfigAsset::instance()->inGameEffects;
    for (const auto* sound :
         {&effects.soundTeleportFrom, &effects.soundTeleportTo, &effects.soundExtinguish, &effects.soundLaunchPad,
          &effects.soundGhostSoulParticleAppeared, &effects.soundGhostSoulParticleLanded,
          &effects.soundTeleportFromAssassin, &effects.soundTeleportToAssassin}) {
        // An expectation that fails does not end the test, so one run reports each sound that is
        // absent.
        EXPECT_TRUE(sound->get());
    }
    const WeaponSounds& defaults = GameConfigAsset::instance()->weapons.defaultSounds;
    for (const auto type : {WeaponEventType::Discarded, WeaponEventType::OutOfAmmo, WeaponEventType::PickedUp,
                            WeaponEventType::AmmoCollected}) {
        // The event's name is added to the message, since the line alone would not tell which turn
        // of the loop failed.
        EXPECT_TRUE(defaults.getSound(type).get()) << toText(type);
    }
    EXPECT_TRUE(defaults.headshot.get());
}

} // namespace
} // namespace game
