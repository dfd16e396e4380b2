/*
 * Answers the questions that steer a bot's state machine. For those built on BlackboardDecision,
 * decide casts the entity to a character, opens its board, runs decideWith and stores the answer.
 * Several searches also write what they found to the board, so that a later action or decision can
 * pick it up by key. They write on success only, and after a failed search the key still holds its
 * earlier value.
 */
#include "sim/bots/blackboard/decisions.h"

#include "platform/lockstep/session/log.h"
#include "sim/bots/utility_ai.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/entities/components.h"
#include "sim/systems/clock.h"

namespace detrix {
namespace {

// Two missing refs do not count as equal, since a must hold a value. Two stored refs that are both
// EntityRef::None do.
bool bothEqual(const Option<EntityRef>& a, const Option<EntityRef>& b) { return a && a == b; }

FP valueOf(CompareProperty::Property property, const HealthArgs& health) {
    using Property = CompareProperty::Property;
    switch (property) {
        case Property::Health: return health.currentHpAbsolute;
        case Property::HealthRelative: return health.currentHpPercentage;
        case Property::HealthRelativeWithOverhealth: return health.currentHpPercentageOverhealth;
        case Property::Armor: return health.currentArmorAbsolute;
        case Property::ArmorRelative: return health.currentArmorPercentage;
    }
    failUnknownValue("property", property);
}

} // namespace

bool BlackboardDecision::decide(Frame& f, Entity& entity) const {
    Character* agent = entityCast<Character>(&entity);
    if (!agent) {
        gameLog().error(
            format("{0} expected entity to have {1}, but it was {2}", name, "AIBlackboardComponent", entity.ref));
        // Nothing is stored on this path, as there is no board to store to.
        return false;
    }
    const Blackboard board(f, *agent);
    // Runs before the store below, so a decideWith that reads the storeResultIn key sees the
    // answer of an earlier run.
    const bool result = decideWith(f, *agent, board);
    board.setBoolIfValidKey(storeResultIn, result);
    return result;
}

// The relation is asked from the side of you. Any accepts whatever it is given, so callers that
// want to leave out the agent must do so themselves.
bool CharacterDecision::check(Relationship r, const Character& you, const Character& other) {
    switch (r) {
        case Relationship::Any: return true;
        case Relationship::Friendly: return you.isFriendWith(other);
        case Relationship::Hostile: return you.isEnemyWith(other);
    }
    failUnknownValue("r", r);
}

// With nth at 30 this holds on frames 0, 30, 60 and so on, for all bots on the same frame.
bool EveryNthFrame::decide(Frame& f, Entity&) const { return safeRemainder(f.NumberGame(), nth) == 0; }

bool GameModeIs::decide(Frame& f, Entity&) const { return f.serverGameData().gameMode() == gameMode; }

bool CompareEntityRefs::decideWith(Frame&, Character&, const Blackboard& board) const {
    return bothEqual(board.tryEntityRef(aKey), board.tryEntityRef(bKey));
}

bool ExtractAndCompareEntityRefs::decideWith(Frame& f, Character&, const Blackboard& board) const {
    const Option<EntityRef> ref = board.tryEntityRef(extractFromEntityRef);
    // A key with no ref is an ordinary no and is not logged, unlike a ref that leads to no
    // character.
    if (!ref) return false;

    Entity* entity = f.GetEntity(ref.get());
    if (Character* other = entityCast<Character>(entity))
        return bothEqual(Blackboard(f, *other).tryEntityRef(extractFromKey), board.tryEntityRef(agentKey));
    // The two texts tell a missing entity from one that is there but is no character. Both take
    // the same three arguments, so a change to one must keep their order.
    gameLog().error(format(entity ? "{0}({1}={2}) has no blackboard!" : "{0}({1}={2}) resolves to null entity!",
                           "extractFromEntityRef", keyText(extractFromEntityRef), ref.get()));
    return false;
}

bool IsEntityRefNone::decideWith(Frame&, Character&, const Blackboard& board) const {
    // True only for a stored EntityRef::None. A key that was never written, or an empty key, gives
    // false.
    return board.tryEntityRef(key).exists(EntityRef::None);
}

bool ItemExists::decideWith(Frame& f, Character& agent, const Blackboard& board) const {
    // For each kind of item, a bool on the board wins over the field. With no flags stored,
    // NeedsHP accepts any health pack, including those that heal over health, while NeedsOverHP
    // accepts only the latter. Items that are no ranged weapon, armor or health pack are refused.
    const auto isWanted = [&](const ItemTypeData& type) {
        if (assetCast<ItemTypeDataRangedWeapon>(&type)) return board.getBoolOrElse(considerWeaponKey, considerWeapon);
        if (assetCast<ItemTypeDataArmor>(&type)) return board.getBoolOrElse(considerArmorKey, considerArmor);
        const auto* pack = assetCast<ItemTypeDataHealth>(&type);
        return pack && (board.getBoolOrElse(considerHealthKey, considerHealth == HealthType::NeedsHP) ||
                        (pack->healsOverHealth &&
                         board.getBoolOrElse(considerHealthOverKey, considerHealth == HealthType::NeedsOverHP)));
    };

    Option<Closest<EntityRef>> best;
    for (const Item& item : f.GetAllItems())
        if (!item.type->ignoredByBots && isWanted(*item.type))
            Closest<>::update(best, item.entityRef(), agent.transform2D.position, item.transform2D.position);
    // A miss leaves the last target in place, so the answer has to be checked before the key is
    // trusted.
    if (best) board.set(AIBlackboardValueKeys::entityRef, targetEntityKey, best.get().a);
    return best.isSome();
}

bool FindClosestCharacter::decideWith(Frame& f, Character& agent, const Blackboard& board) const {
    Option<Closest<EntityRef>> best;
    for (const Character& other : f.GetAllCharacters()) {
        // The agent is told apart by address, so it cannot find itself even when the relationship
        // is Any.
        if (&other == &agent || (needsCanBeTargeted && !other.canBeTargeted()) || !check(relationship, agent, other))
            continue;
        Closest<>::update(best, other.entityRef(), agent.transform2D.position, other.transform2D.position);
    }
    if (best) board.setEntityRefIfValidKey(foundCharacterEntityKey, best.get().a);
    return best.isSome();
}

bool FindLeader::decideWith(Frame& f, Character& agent, const Blackboard& board) const {
    // Takes the first match in the frame's order, not the closest. A friend under AI control
    // passes only if its own board holds its own ref under the same leaderKey; a friend who is not
    // needs no entry.
    for (Character& other : f.GetAllCharacters()) {
        const EntityRef ref = other.entityRef();
        if (!agent.isFriendWith(other) ||
            (other.isAiControlled(f) && !Blackboard(f, other).tryEntityRef(leaderKey).exists(ref)))
            continue;
        board.setEntityRefIfValidKey(leaderKey, ref);
        return true;
    }
    return false;
}

bool HasWeapon::decideWith(Frame&, Character& agent, const Blackboard&) const {
    return agent.inventory.ranged.weapon->guid == weaponGuid;
}

bool IsCharacter::decideWith(Frame&, Character& agent, const Blackboard&) const {
    return agent.data->guid == characterGuid;
}

bool CompareProperty::decideWith(Frame& f, Character& agent, const Blackboard&) const {
    // Health figures are worked out afresh on each call with the agent's current techs, so an
    // upgrade shows at once.
    const FP actual = valueOf(property, HealthArgs::create(agent, agent.techs(f)));
    // The agent's figure stands on the left: Health with LT and a value of 50 passes at 49 and
    // fails at 50. EQ asks for exactly the same FP.
    switch (operator_) {
        case Operator::LT: return actual < value;
        case Operator::LTE: return actual <= value;
        case Operator::EQ: return actual == value;
        case Operator::GTE: return actual >= value;
        case Operator::GT: return actual > value;
    }
    failUnknownValue("operator", operator_);
}

} // namespace detrix
