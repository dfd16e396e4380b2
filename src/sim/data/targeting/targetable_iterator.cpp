/*
 * Walks the entity slots as a small state machine and answers questions about whatever it finds.
 * `stage_` and `nextSlot_` keep the place between calls of `Next`, and `nextLive` alone moves
 * them.
 */
#include "sim/data/targeting/targetable_iterator.h"

#include "sim/state/frame.h"

namespace detrix {

const Transform2D& Targetable::transform2D() const {
    if (character) return character->transform2D;
    // A turret has no `mob`, so it takes the transform of its carrying body.
    return mob ? mob->transform2D : ab->transform2D;
}

bool Targetable::canBeTargeted() const {
    if (character) return character->canBeTargeted();
    // The type is compared because a turret has `ab` set too, and its body's invulnerability does
    // not count here.
    return type != Type::AnchorableBody || !ab->health.invulnerable;
}

EntityRef Targetable::entityRef() const { return turret ? turret->ref : bodyEntityRef(); }

EntityRef Targetable::bodyEntityRef() const {
    if (character) return character->ref;
    return mob ? mob->ref : ab->ref;
}

bool Targetable::isEnemyWith(const Character& other) const {
    if (character) return character->isEnemyWith(other);
    // Mobs and bodies are enemies of every character.
    return !turret || turret->isEnemyWith(*f, *turretData, other);
}

/// The next live entity while the walk is at `type`; when there is none, the walk moves on to the next type.
template <class Slots>
auto* TargetableIterator::nextLive(Targetable::Type type, bool wanted, const Slots& slots) {
    decltype(&slots[0]) none = nullptr;
    if (stage_ != type) return none;
    while (wanted && nextSlot_ < slots.size()) {
        // The slot is counted before the return, so the next call begins behind this entity.
        if (const auto& entity = slots[nextSlot_++]; entity.isLive()) return &entity;
    }
    // Past `AnchorableBody` the stage matches no type, so every later call finds nothing.
    stage_ = static_cast<Targetable::Type>(static_cast<int>(type) + 1);
    nextSlot_ = 0;
    return none;
}

// The types must be asked in the order of the enum. Asked before turrets, mobs would be passed
// over while `stage_` is still at `Turret`, and the walk would end without them.
bool TargetableIterator::Next() {
    using Type = Targetable::Type;
    const EntitySlots& entities = f_.Entities();
    const auto found = [this](Targetable target) {
        current_ = target;
        current_.f = &f_;
        current_.type = stage_;
        return true;
    };

    if (const auto* character = nextLive(Type::Character, kinds_.characters, entities.characters))
        return found({.character = character});
    // Loops because a turret without data or body is dropped and the next one is tried.
    while (const auto* turret = nextLive(Type::Turret, kinds_.turrets, entities.turrets)) {
        const TurretData* data = turret->data(f_);
        const AnchorableBody* body = turret->anchorableBodyOut(f_);
        if (data && body) return found({.turret = turret, .turretData = data, .ab = body});
    }
    if (const auto* mob = nextLive(Type::Mob, kinds_.mobs, entities.mobs)) return found({.mob = mob});
    const auto* body = nextLive(Type::AnchorableBody, kinds_.anchorableBodies, entities.anchorableBodies);
    return body && found({.ab = body});
}

} // namespace detrix
