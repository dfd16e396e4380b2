/*
 * Keeps the mob views in step with the simulation's current frame and passes mob events on to
 * them. Each update first gives back the views of mobs that are gone, then moves the assassin
 * marker, and last borrows views for new mobs and refreshes the rest. The list `active_` ties a
 * mob's reference to its view and pool; the event handlers find their view there through `viewOf`,
 * and pass on to the collaborators what goes beyond that view.
 */
#include "game/match/mobs/mob_controller.h"

#include <cmath>

#include "game/components/projectiles/pooled_particles_controller.h"
#include "game/match/session/detrix_runner.h"
#include "game/sounds/sound_system.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/world_assets.h"
#include "sim/data/assets.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

using MobPool = SceneNodePool<Handle<components::Mob>>;

/// The engine's layer of the simulation's `FRONT`.
constexpr int frontLayer = 0;

// Given to `pools_` as the way to build the pool of one template. The lambda holds its own copy of
// the handle, since it is called after this function has returned.
SceneNodePoolPtr<Handle<components::Mob>> makePool(const Handle<components::Mob>& prototype) {
    return MobPool::a(MobPool::Init::noReparenting(
        format("Mob: {0}", prototype->name()), [prototype] { return instantiate(prototype); }, {}, {}, false));
}

} // namespace

MobController::MobController(PooledParticlesController& pooledParticles, const CharactersData& charactersData,
                             Collaborators collaborators, IDisposableTracker& tracker)
    : pooledParticles_(pooledParticles),
      charactersData_(charactersData),
      collaborators_(std::move(collaborators)),
      pools_(makePool) {
    // Moves the marker from the old target to the new one. `shownTarget_` holds a reference and
    // not a view, because the old target's view may be back in its pool by now; `viewOf` then
    // answers null and nothing is switched off.
    isBeingTargetedByLocalAssassinRx_.subscribe(tracker, [this](EntityRefMob current) {
        if (const auto previous = viewOf(shownTarget_)) previous->setAssassinBeingTargetedIndicator(false);
        if (const auto now = viewOf(current)) now->setAssassinBeingTargetedIndicator(true);
        shownTarget_ = current;
    });
}

MobController::~MobController() {
    pools_.dispose([](const Handle<components::Mob>& mob) {
        if (mob) destroy(&mob->node());
    });
}

Handle<components::Mob> MobController::viewOf(EntityRefMob mob) const {
    if (mob == EntityRefMob::None) return nullptr;
    for (const auto& [ref, entry] : active_)
        if (ref == mob) return entry.mob;
    return nullptr;
}

void MobController::update(const DetrixGame& game, EntityRefMob maybeLocalPlayerAssassinTarget) {
    if (const Frame* current = game.Frames().Current) updateMobs(*current, maybeLocalPlayerAssassinTarget);
}

void MobController::updateMobs(const Frame& current, EntityRefMob target) {
    toRemove_.clear();
    // Gone mobs are gathered first and erased in a second pass, since erasing from `active_`
    // inside this loop would invalidate its iterators. The release comes before the erase because
    // the entry holds the pool pointer.
    for (const auto& [ref, entry] : active_) {
        if (current.MobExists(ref)) continue;
        toRemove_.push_back(ref);
        if (entry.mob) entry.pool->release(entry.mob);
    }
    for (const auto& ref : toRemove_) std::erase_if(active_, [ref](const auto& entry) { return entry.first == ref; });

    // Has to follow the removal above, so that the subscriber cannot reach a view that has just
    // been released. A marker left on such a view is cleared by `init` when it is borrowed again.
    isBeingTargetedByLocalAssassinRx_.setValue(target);

    for (const auto& mob : current.GetAllMobs()) {
        const EntityRefMob ref = mob.entityRef();
        auto view = viewOf(ref);
        if (!view) {
            const auto asset = GetKestrumAsset(mob.data.asset());
            // A mob without a template gets no entry in `active_`, so it comes back to this check
            // at the next update.
            if (!asset || !asset->mobTemplate) {
                vrk::Log::d().error(format("Mob {0} has no view template.", ref.ToString()));
                continue;
            }
            auto& pool = poolFor(asset->mobTemplate.get());
            view = pool.borrow();
            // The entry keeps the pool's address for the later release, so the pool must stay in
            // place as long as the entry exists.
            active_.emplace_back(ref, PoolAndMob{&pool, view});
            view->init(current, mob, charactersData_);
            // `init` has already run `update` for this frame.
            continue;
        }
        view->update(current, mob, charactersData_);
    }
}

MobPool& MobController::poolFor(Handle<components::Mob> prototype) { return pools_.get(prototype); }

void MobController::onMobEffect(const EventMobEffect& event, const DetrixGame&) {
    if (const auto view = viewOf(event.mob)) view->effect(event, charactersData_);
}

void MobController::onMobDamaged(const EventMobDamaged& event, const DetrixGame&) {
    if (const auto view = viewOf(event.mob)) view->damaged(event, charactersData_);
    // The view has reacted by now; souls and numbers both need to know the attacker.
    if (!collaborators_.findAttacker) return;
    const auto attacker = collaborators_.findAttacker(event.maybeKiller);
    // Damage from mobs, turrets and the map shows no number.
    if (!attacker || !attacker.get().character) return;
    const Character& character = *attacker.get().character;
    const Vector2 at{event.position.x.asFloat(), event.position.y.asFloat()};
    if (event.soulsAbsorption && collaborators_.playSoulParticles) {
        if (const auto ghost = GetKestrumAsset(character.data->ability)) {
            if (const auto* asset = dynamic_cast<const CharacterAbilityGhostAsset*>(ghost.operator->())) {
                // Rounded up, so a small hit still yields a particle: 0.25 per point with 10
                // damage is 2.5, which gives 3.
                const auto count =
                    static_cast<std::int32_t>(std::ceil(asset->particlesCountForHP * event.damage.asFloat()));
                // The reference, never the character: it is a copy that changes with the frame.
                const EntityRefCharacter killer = event.maybeKiller;
                // May be called long after this handler has returned, so it captures by value and
                // looks everything up again. A missing runner, session, frame or character ends
                // the flight, as does the killer's death.
                const auto stop = [killer]() {
                    const auto runner = DetrixRunner::Default();
                    if (!runner || !runner->hasSession()) return true;
                    const Frame* f = runner->Game().Frames().Current;
                    const Character* c = f ? f->GetCharacter(killer) : nullptr;
                    return !c || !c->isAlive();
                };
                collaborators_.playSoulParticles(*asset, {at.x, at.y, 0}, attacker.get().view, count, stop);
            }
        }
    }
    if (collaborators_.spawnDamageNumber)
        collaborators_.spawnDamageNumber(event.damage.asInt(), at, IndicatorType::HealthLost, event.maybeKiller,
                                         event.mob);
}

// Needs the view to be in `active_` still: once `updateMobs` has released it, this returns early
// and even the area effect is left out.
void MobController::onMobDied(const EventMobDied& event, const DetrixGame&) {
    const auto view = viewOf(event.mob);
    if (!view) return;
    const Vector3 at = view->transform().position();
    if (view->deathParticles)
        pooledParticles_.spawnParticles(view->deathParticles, at, Quaternion::identity, 1, frontLayer);
    if (view->death) SoundSystem::instance().play(view->death, at.xy());
    // Both options are checked here because `unsafeGet` is called on them below. The effect is
    // placed by the event's position, while the particles and sound above use the view's.
    if (event.mobData && event.mobData->aoeOnDeath.isSome() && event.aoeRadius.isSome() && collaborators_.areaEffect)
        collaborators_.areaEffect(event.mobData->aoeOnDeath.unsafeGet(),
                                  {event.position.x.asFloat(), event.position.y.asFloat()}, frontLayer,
                                  event.aoeRadius.unsafeGet());
}

void MobController::shot(EntityRefMob mob) const {
    if (const auto view = viewOf(mob)) view->shot();
}

} // namespace game
