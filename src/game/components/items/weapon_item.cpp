/*
 * Plays the looks and sounds of a held weapon when its owner shoots, reloads, warms up or hits. A
 * ranged shot goes through used, which restarts the particles and records the time; update then
 * compares that time with the clock to switch the usage nodes on and off.
 */
#include "game/components/items/weapon_item.h"

#include "game/match/controller/game_controller.h"
#include "game/sounds/sound_system.h"
#include "platform/engine/loop/time.h"
#include "sim/data/assets.h"
#include "toolkit/nodes/node_exts.h"

namespace game {

void WeaponItem::used(float rotation) {
    if (onWeaponUsed) {
        // Particles turn with their node already; only one that does not aim needs to be told.
        const auto axis = onWeaponUsed->transform().transformVector(Vector3::right);
        // An axis without a vertical part is taken as a node that does not aim, with a small
        // tolerance for rounding. Setting 0 otherwise keeps the rotation from being applied twice.
        onWeaponUsed->startRotation = std::abs(axis.y) < 1e-4f ? -rotation : 0;
        if (GameController::Init::runProjectilesController()) onWeaponUsed->restart();
    }
    lastUsed_ = Time::time();
    // Shows the usage nodes within this call instead of at the next update.
    update();
}

void WeaponItem::update() {
    for (const auto& entry : activatedOnUsage) {
        // Each use restarts the window: with 200 ms, a use at 3.0 s lasts until 3.2 s, and another
        // at 3.1 s extends it to 3.3 s.
        SceneNodeExts::SetActive(entry.activate, Time::time() < lastUsed_ + entry.activeFor.seconds());
    }
}

void RangedWeaponItem::action(WeaponAction action, float rotation) {
    const auto& sounds = SoundSystem::instance();
    switch (action) {
        case WeaponAction::Shoot: used(rotation); return sounds.play(soundShoot, transform());
        case WeaponAction::Reload: return sounds.play(soundReload, transform());
        case WeaponAction::EmptyClip: return sounds.play(soundEmptyClip, transform());
    }
    failUnknownValue("action", action);
}

void RangedWeaponItem::playWarmUpEffects(WarmUpEffectsAction state) const {
    const auto position = transform().position().xy();
    switch (state) {
        case WarmUpEffectsAction::Started: return warmUpStarted.play(0, position);
        case WarmUpEffectsAction::Finished: return warmUpFinished.play(0, position);
        case WarmUpEffectsAction::Canceled: return warmUpCanceled.play(0, position);
    }
    failUnknownValue("state", state);
}

void RangedWeaponItem::playHoldingSound() const { SoundSystem::instance().play(soundHolding, transform()); }

void MeleeWeaponItem::onAttackHit(const BodyMaterialTypeData* material) const {
    const auto match =
        std::find_if(bodyMaterialHitSounds.begin(), bodyMaterialHitSounds.end(),
                     [&](const HitSound& hit) { return material && hit.material.instance() == material; });
    SoundSystem::instance().play(match != bodyMaterialHitSounds.end() ? match->sound : soundAttackHitDefault,
                                 transform().position().xy());
}

} // namespace game
