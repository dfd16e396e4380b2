/*
 * Resolves what a bot heads for or shoots at into positions, bodies and references in the current
 * frame. Remembered targets store entity references and look them up again at each use, because
 * the entity may have gone since. `valueOut` turns a remembered attack target into a `BotTarget`,
 * which holds raw pointers and so must not be kept for a later tick.
 */
#include "sim/state/records/bot_state.h"

#include "sim/state/fields/field_hash.h"
#include "sim/state/frame_exts.h"

namespace detrix {

BotMovementTarget::BotMovementTarget(const Either<EntityRef, FPVector2>& target)
    : BotMovementTarget(target.isLeft() ? BotMovementTarget(target.unsafeGetLeft())
                                        : BotMovementTarget(target.unsafeGetRight())) {}

FPVector2 BotMovementTarget::position(const Frame& f) const {
    if (!isEntity) return union_.get<FPVector2>();
    const Transform2D* transform = FrameExts::getTransform2D(f, union_.get<EntityRef>());
    // The caller cannot tell a missing entity from one that stands at the origin.
    return transform ? transform->position : FPVector2::zero;
}

// A position never equals an entity, even one that stands at that very spot.
bool BotMovementTarget::operator==(const BotMovementTarget& other) const {
    if (isEntity != other.isEntity) return false;
    if (isEntity) return union_.get<EntityRef>() == other.union_.get<EntityRef>();
    return union_.get<FPVector2>() == other.union_.get<FPVector2>();
}

BotTarget::BotTarget(const Character& character) : team(character.team), maybeCharacter(&character) {}

// Only a character can refuse; a turret's body is accepted without a further test.
bool BotTarget::canBeTargeted() const { return !maybeCharacter || maybeCharacter->canBeTargeted(); }

FPVector2 BotTarget::position() const {
    return maybeCharacter ? maybeCharacter->transform2D.position : turretBody().transform2D.position;
}

EntityRef BotTarget::entityRef() const { return maybeCharacter ? maybeCharacter->ref : turretBody().ref; }

// `position` and `entityRef` come here for whatever is not a character, so a default-made target
// throws instead of dereferencing null.
const AnchorableBody& BotTarget::turretBody() const {
    if (!maybeTurretBody) fail<NullReferenceException>("The bot's target is empty.");
    return *maybeTurretBody;
}

BotAttackTarget::BotAttackTarget(const Character& character)
    : type(BotAttackTargetType::Character), union_(character.entityRef()) {}

BotAttackTarget::BotAttackTarget(const Turret& turret)
    : type(BotAttackTargetType::Turret), union_(turret.entityRef()) {}

Option<BotTarget> BotAttackTarget::valueOut(const Frame& f) const {
    switch (type) {
        case BotAttackTargetType::None: return None;
        case BotAttackTargetType::Character: {
            const Character* character = f.GetCharacter(union_.get<EntityRefCharacter>());
            return character ? some(BotTarget(*character)) : None;
        }
        case BotAttackTargetType::Turret: {
            const Turret* turret = f.GetTurret(union_.get<EntityRefTurret>());
            // Each lookup runs only if the one before it succeeded, so the single test of `data`
            // below covers the turret, its body and its data.
            const AnchorableBody* body = turret ? turret->anchorableBodyOut(f) : nullptr;
            const TurretData* data = body ? turret->data(f) : nullptr;
            return data ? some(BotTarget(*body, turret->team(f, *data))) : None;
        }
    }
    failUnknownValue("type", type);
}

int32_t EntityOnConnection::GetHashCode() const {
    // Puts the index in both halves of the word: 3 gives 3 + 196608 = 196611. The cast keeps the
    // sign bits of a negative index out of the upper half.
    const int32_t connectionHash = static_cast<uint16_t>(connectionIdx) | connectionIdx << 16;
    return (199 * 31 + detrix::GetHashCode(character)) * 31 + connectionHash;
}

} // namespace detrix
