/*
 * Checks the pickup lights of item spawners and the visible and audible reactions of ranged
 * weapons. The spawner test steps a bot match once to get a real frame, then writes spawner state
 * into that frame by hand and lets the static update carry it to the particles. The weapon tests
 * drive a weapon directly, without a match, and read back node activity or playing audio sources.
 */
#include "game/components/items/item_spawner.h"
#include "game/components/items/weapon_item.h"
#include "game/sounds/sound_system.h"
#include "game/support/game_test.h"
#include "platform/engine/audio/audio_source.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "sim/data/assets/debugging_settings.h"
#include "sim/headless/bot_match.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

class ItemsTest : public DatabaseTest {};

TEST_F(ItemsTest, ASpawnerLightsForItsItemAndDimsAWeaponThatNobodyIsTaking) {
    const auto pairs = playablePairs(KestrumDB::content());
    BotMatch match(KestrumDB::content(), BotMatchSettings{pairs.front().first, pairs.front().second, 1});
    match.step();
    // The match hands out its current frame as const. The cast lets the test set the spawner state
    // itself, and the match is not stepped again, so the simulation cannot overwrite it.
    auto& f = const_cast<Frame&>(*match.game().Frames().Current);
    const auto spawner = spawn(
                             "{ItemSpawner: {bakedInstanceId: 2, activeParticles: Active, dimParticles: Dim}, "
                             "children: {Active: {}, Dim: {}}}")
                             ->getComponent<components::ItemSpawner>();
    EXPECT_FALSE(spawner->activeParticles->activeSelf());
    EXPECT_FALSE(spawner->dimParticles->activeSelf());
    EXPECT_TRUE(components::ItemSpawner::active().contains(spawner));

    // Index 2 is the spawner's bakedInstanceId, which is how the component finds its state in the
    // frame.
    auto& state = f.Global().itemSpawnerState[2];
    struct Case {
        std::int32_t items;
        bool weapon;
        std::int32_t taking;
        bool active, dim;
    };
    // A weapon is lit only while the index passed as taking equals its spawner's id: 2 lights it,
    // -1 and 5 leave it dim. Other items are lit whenever present, and with no items both
    // particles stay off, even with taking at 2.
    for (const auto& [items, weapon, taking, active, dim] :
         {Case{0, true, -1, false, false}, Case{1, false, -1, true, false}, Case{1, true, -1, false, true},
          Case{1, true, 2, true, false}, Case{1, true, 5, false, true}, Case{0, false, 2, false, false}}) {
        state.activeItems = items;
        state.isWeapon = weapon;
        components::ItemSpawner::updateAll(f, taking);
        EXPECT_EQ(spawner->activeParticles->activeSelf(), active) << items << weapon << taking;
        EXPECT_EQ(spawner->dimParticles->activeSelf(), dim) << items << weapon << taking;
    }
    // Deactivating the node must take the spawner out of the static active set, which updateAll
    // relies on.
    spawner->node().setActive(false);
    EXPECT_FALSE(components::ItemSpawner::active().contains(spawner));
}

TEST_F(ItemsTest, AWeaponShowsItsUsageObjectsUntilTheLastUseHasAged) {
    const auto weapon =
        spawn(
            "{RangedWeaponItem: {renderer: Sprite, activatedOnUsage: [{activeFor: 500ms, activate: [Flash]}]}, "
            "children: {Sprite: {SpriteRenderer: {}}, Flash: {}}}")
            ->getComponent<RangedWeaponItem>();
    const auto flash = weapon->activatedOnUsage.at(0).activate.at(0);
    step();
    EXPECT_FALSE(flash->activeSelf());
    weapon->used(0);
    EXPECT_TRUE(flash->activeSelf());
    // 24 steps of 1/60 s are 0.4 s, so the second use comes before the first 500 ms run out. After
    // 24 more, the first use is 0.8 s old but the second only 0.4 s, so the flash stays on.
    // Another 8 make 0.53 s and it goes off.
    step(24);
    weapon->used(0);
    step(24);
    EXPECT_TRUE(flash->activeSelf());
    step(8);
    EXPECT_FALSE(flash->activeSelf());
    EXPECT_THROW(weapon->playWarmUpEffects(static_cast<RangedWeaponItem::WarmUpEffectsAction>(9)),
                 ArgumentOutOfRangeException);
}

// Each action of a ranged weapon makes its own sound.
TEST_F(ItemsTest, EachActionOfARangedWeaponMakesItsOwnSound) {
    SoundSystem::create(RxVal<>::a(some(Viewport{ViewportDeployment{}})), {});
    const auto weapon = instantiate(
        KestrumDB::findByPath("db/weapons/rocket_launcher").as<RangedWeaponDataAsset>()->weaponTemplate.get());
    using Action = RangedWeaponItem::WeaponAction;
    for (const auto& [action, sound] : {std::pair{Action::Shoot, weapon->soundShoot},
                                        {Action::Reload, weapon->soundReload},
                                        {Action::EmptyClip, weapon->soundEmptyClip}}) {
        SCOPED_TRACE(toText(action));
        const auto& clips = sound.as<GameplaySoundSimple>()->clips;
        // Counts the playing sources whose clip belongs to this action, so a sound of another
        // action cannot pass for it.
        const auto heard = [&] {
            const auto sources = findObjectsOfType<AudioSource>();
            return std::count_if(sources.begin(), sources.end(), [&](const auto& source) {
                return source->isPlaying() && std::ranges::find(clips, source->clip) != clips.end();
            });
        };
        // Sounds of earlier rounds may still be playing, so the check is for one more than before,
        // not for exactly one.
        const auto before = heard();
        weapon->action(action, 0);
        EXPECT_EQ(heard(), before + 1);
    }
}

} // namespace
} // namespace game
