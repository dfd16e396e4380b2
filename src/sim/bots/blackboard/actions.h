/*
 * Declares the actions a bot's state can run, as data assets with a stateless update.
 * BlackboardAIAction and CharacterAIAction do the cast from entity to character once, in a final
 * update, and leave concrete actions an updateWith to fill in. Since update is const, whatever an
 * action has to remember goes to the blackboard or the frame.
 */
#pragma once

#include "platform/lockstep/assets/asset_object.h"
#include "sim/bots/blackboard/blackboard.h"

namespace detrix {

/// What a bot's state machine does in a state. Texts in the fields below are blackboard keys.
struct AIAction : AssetObject {
    virtual void update(Frame& f, Entity& entity) const = 0;
};

struct BlackboardAIAction : AIAction {
    void update(Frame& f, Entity& entity) const final;

private:
    // Gets no frame, so an action of this kind works on the agent's board alone; one that must
    // look up other entities derives from CharacterAIAction.
    virtual void updateWith(EntityRef agent, const Blackboard& board) const = 0;
};

struct CharacterAIAction : AIAction {
    void update(Frame& f, Entity& entity) const final;

private:
    virtual void updateWith(Frame& f, Character& character) const = 0;
};

struct IdleAction final : AIAction {
    void update(Frame&, Entity&) const override {}
};

/// Reports a move target that cannot be used. The moving itself is left to `BotSystem`.
struct MoveAndFight final : CharacterAIAction {
    std::string moveTargetType, moveTargetEntity, moveTargetPosition;

    void updateWith(Frame& f, Character& character) const override;

    QEL_FIELDS(moveTargetType, moveTargetEntity, moveTargetPosition)
};

struct SetEntityRef final : BlackboardAIAction {
    std::string readFrom, writeTo;

    void updateWith(EntityRef agent, const Blackboard& board) const override;

    QEL_FIELDS(readFrom, writeTo)
};

// Stores EntityRef::None as a value and does not remove the entry. A later tryEntityRef therefore
// finds a ref, and IsEntityRefNone answers true.
struct SetEntityRefToNone final : BlackboardAIAction {
    std::string key;

    void updateWith(EntityRef, const Blackboard& board) const override {
        board.setEntityRefIfValidKey(key, EntityRef::None);
    }

    QEL_FIELDS(key)
};

// A bot whose leader key holds its own ref is what FindLeader accepts as a leader, and this action
// can write such a ref.
struct SetEntityRefToSelf final : BlackboardAIAction {
    std::string key;

    void updateWith(EntityRef agent, const Blackboard& board) const override {
        board.setEntityRefIfValidKey(key, agent);
    }

    QEL_FIELDS(key)
};

struct SetTargetType final : BlackboardAIAction {
    std::string targetTypeKey;
    BlackboardTargetType type{};
    // While this is false, entityRefKey is not read and the type is written regardless.
    bool checkIfEntityRefIsNotNone = false;
    std::string entityRefKey;

    void updateWith(EntityRef, const Blackboard& board) const override;

    QEL_FIELDS(targetTypeKey, type, checkIfEntityRefIsNotNone, entityRefKey)
};

} // namespace detrix
