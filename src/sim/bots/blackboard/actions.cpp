/*
 * Carries out the bot actions that need more than one line. The two update methods turn a plain
 * entity into a character, wrap it in a Blackboard where the action wants one, and pass control to
 * the updateWith of the concrete action. An entity that is not a character is logged and skipped,
 * so the tick goes on. Results travel between actions only as values under blackboard keys.
 */
#include "sim/bots/blackboard/actions.h"

#include "platform/lockstep/session/log.h"
#include "sim/state/entities/components.h"

namespace detrix {

void BlackboardAIAction::update(Frame& f, Entity& entity) const {
    if (Character* agent = entityCast<Character>(&entity)) return updateWith(entity.ref, Blackboard(f, *agent));
    gameLog().error(format("Can't find blackboard for {0} on {1}!", name, entity.ref));
}

void CharacterAIAction::update(Frame& f, Entity& entity) const {
    if (Character* character = entityCast<Character>(&entity)) return updateWith(f, *character);
    gameLog().error(format("{0} is not a character for {1}!", entity.ref, name));
}

void MoveAndFight::updateWith(Frame& f, Character& character) const {
    const Blackboard board(f, character);
    // An empty key and a key with no byte stored both count as None, so neither is reported.
    const BlackboardTargetType type =
        board.tryBlackboardTargetType(moveTargetType).getOrElse(BlackboardTargetType::None);
    switch (type) {
        case BlackboardTargetType::None: return;
        case BlackboardTargetType::Position:
            if (!board.tryVector2(moveTargetPosition))
                gameLog().error(
                    format("{0} wants to go to position, but it is not set in {1}", name, keyText(moveTargetPosition)));
            return;
        case BlackboardTargetType::Entity: {
            const Option<EntityRef> target = board.tryEntityRef(moveTargetEntity);
            if (!target)
                return gameLog().error(
                    format("{0} wants to go to entity ref, but it is not set in {1}", name, keyText(moveTargetEntity)));
            if (!f.EntityExists(target.get()))
                gameLog().error(format("{0} wants to go to {1}, but it can not be found.", name, target.get()));
            return;
        }
    }
    // Each case above returns, so only a stored byte outside the enum gets here, for example 3,
    // which the unchecked cast in tryByteEnum lets through.
    failUnknownValue("type", type);
}

void SetEntityRef::updateWith(EntityRef agent, const Blackboard& board) const {
    // With nothing stored under readFrom, writeTo keeps its old value and nothing is logged. The
    // error is for an empty writeTo alone.
    const Option<EntityRef> value = board.tryEntityRef(readFrom);
    if (value && !board.setEntityRefIfValidKey(writeTo, value.get()))
        gameLog().error(format("{0} can't copy from {1} to {2}", agent, keyText(readFrom), keyText(writeTo)));
}

void SetTargetType::updateWith(EntityRef, const Blackboard& board) const {
    // A missing ref and a stored EntityRef::None are treated alike here: both leave the target
    // type as it was.
    if (checkIfEntityRefIsNotNone && board.tryEntityRef(entityRefKey).getOrElse(EntityRef::None) == EntityRef::None)
        return;
    board.set(AIBlackboardValueKeys::byte_, targetTypeKey, static_cast<uint8_t>(type));
}

} // namespace detrix
