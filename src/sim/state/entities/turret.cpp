/*
 * Works out which data drives a turret, which body carries it and whose side it is on. A static
 * turret finds its data in the map by index, a dynamic one through the game body of the body that
 * carries it. `findParent` builds on `data` and adds the body, and `getParent` does the same for a
 * mutable frame after removing a turret that has lost its body.
 */
#include "sim/state/entities/turret.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"

namespace detrix {

void TurretState::addStep(FP deltaTime, const TurretData& data) {
    const FP step = data.kestrum.angleSpeed * deltaTime;
    angle += increasingAngle ? step : -step;

    const FP from = data.kestrum.angleRange.from, to = data.kestrum.angleRange.to;
    if (angle >= from && angle <= to) return;
    // With a range of 0 to 90, an angle of 88 and a step of 5 give 93, which becomes 90 and
    // reverses the sweep. Landing exactly on 90 reverses it one step later.
    angle = FPMath::clamp(angle, from, to);
    increasingAngle = !increasingAngle;
}

std::string TurretIndex::ToString() const { return format("TurretIndex({0})", index); }

Option<TurretTypeDynamicData> Turret::typeDynamicData() const {
    switch (type) {
        case TurretType::Static: return None;
        case TurretType::Dynamic: return some(typeData.dynamicData());
    }
    failUnknownValue("type", type);
}

bool Turret::expectDynamic() const {
    if (type == TurretType::Dynamic) return true;
    gameLog().error(type == TurretType::Static ? format("Getting dynamic turret parent on static turret {0}!", ref)
                                               : format("Unknown type: {0}", type));
    return false;
}

const TurretData* Turret::data(const Frame& f) const {
    if (!typeDynamicData()) return &IListExts::at(f.mapExtras().turrets, typeData.staticData());
    const AnchorableBody* body = anchorableBodyOut(f);
    const GameBodyReference* gameBody = body ? body->gameBodyOut() : nullptr;
    // Null if the body is gone, belongs to the map or is made from a game body without a turret.
    return gameBody && gameBody->maybeTurret ? &gameBody->maybeTurret.get() : nullptr;
}

Option<TurretParent<const AnchorableBody>> Turret::findParent(const Frame& f) const {
    using Parent = TurretParent<const AnchorableBody>;
    const TurretData* ownData = data(f);
    if (!ownData) return None;
    if (type == TurretType::Dynamic) return some(Parent{anchorableBodyOut(f), ownData});
    // A static turret without a body still has a parent, with a null `body`, so callers must check
    // that pointer separately.
    if (!ownData->maybeAnchorableBodyIndex) return some(Parent{nullptr, ownData});
    const AnchorableBody* body = FrameExts::getAnchorableBody(f, ownData->maybeAnchorableBodyIndex.get(), true);
    // A turret whose data names a body is without a parent when that body is not found.
    return body ? some(Parent{body, ownData}) : None;
}

Option<TurretParent<AnchorableBody>> Turret::getParent(Frame& f) {
    // The turret may be destroyed by this call, so callers must not assume that it is still live
    // afterwards.
    if (typeDynamicData() && !anchorableBodyOut(f)) f.DestroyTurret(this);
    return findParent(f).map([](TurretParent<const AnchorableBody> parent) {
        // The cast gives back only the write access that the caller already has through the
        // non-const frame.
        return TurretParent<AnchorableBody>{const_cast<AnchorableBody*>(parent.body), parent.data};
    });
}

int32_t Turret::calculateMaxHP(const Frame& f, int32_t maxHP) const {
    const Character* owner = ownerCharacterOut(f);
    // A multiplier of 1.25 on 101 gives 126.25, rounded to 126.
    return owner ? FPMath::roundToInt(owner->techs(f).turretMaxHealthMultiplier * maxHP) : maxHP;
}

NullableTeam Turret::team(const Frame& f, const TurretData& ownData) const {
    if (!typeDynamicData()) return ownData.kestrum.team;
    const Character* owner = ownerCharacterOut(f);
    return owner ? owner->team : NullableTeam();
}

bool Turret::isEnemyWith(const Frame& f, const TurretData& ownData, const Character& character) const {
    const Character* owner = ownerCharacterOut(f);
    // The owner's own rule comes first; the turret's team decides only when there is no owner.
    return owner ? owner->isEnemyWith(character) : TeamExts::isEnemyWith(character.team, team(f, ownData));
}

bool Turret::isEnemyWith(const Frame& f, const TurretData& ownData, const Turret& other) const {
    if (other.ref == ref) return false;
    const Character* otherOwner = other.ownerCharacterOut(f);
    return !otherOwner || isEnemyWith(f, ownData, *otherOwner);
}

} // namespace detrix
