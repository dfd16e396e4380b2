/*
 * Declares the yes-or-no questions of a bot's state machine as data assets. Those derived straight
 * from HFSMDecision ignore the entity and look at the frame or its random numbers alone. The rest
 * go through BlackboardDecision, which supplies the character and its board and can keep the
 * answer under a key. Settings are fixed fields, and what changes during a match is read from the
 * frame or the board.
 */
#pragma once

#include "platform/lockstep/assets/asset_object.h"
#include "sim/bots/blackboard/blackboard.h"
#include "sim/values/game_mode.h"

namespace detrix {

/// A yes-or-no question that a bot's state machine asks. Texts in the fields below are blackboard keys.
struct HFSMDecision : AssetObject {
    virtual bool decide(Frame& f, Entity& entity) const = 0;
};

struct BlackboardDecision : HFSMDecision {
    // An empty key means the answer is returned but not stored.
    std::string storeResultIn;

    // Final, so that no decision can skip the character check or the storing; concrete ones
    // override decideWith.
    bool decide(Frame& f, Entity& entity) const final;

    QEL_FIELDS(storeResultIn)

private:
    /// Only characters have blackboards.
    virtual bool decideWith(Frame& f, Character& agent, const Blackboard& board) const = 0;
};

// Adds no fields of its own, which is why the decisions below name BlackboardDecision as the base
// in their field lists.
struct CharacterDecision : BlackboardDecision {
    enum class Relationship : uint8_t { Any, Friendly, Hostile };
    QEL_NESTED_ENUM_NAMES(Relationship, Any, Friendly, Hostile)

    static bool check(Relationship r, const Character& you, const Character& other);
};

enum class LineOfSightMode : uint8_t { Ignore, CheckBodies, CheckBodiesAndCharacters };
QEL_ENUM_NAMES(LineOfSightMode, Ignore, CheckBodies, CheckBodiesAndCharacters)

struct ChanceFP final : HFSMDecision {
    FP chance;

    // The draw comes from the frame's RNG, so the outcome belongs to the simulation and not to the
    // machine it runs on.
    bool decide(Frame& f, Entity&) const override { return chance >= f.RNG().next(); }

    QEL_FIELDS(chance)
};

struct ChanceInt final : HFSMDecision {
    /// Against a draw from 0 to 100, so even 0 sometimes passes.
    uint8_t chance = 0;

    // There are 101 possible draws: a chance of 50 passes on 0 to 50, which is 51 of them, and 100
    // always passes.
    bool decide(Frame& f, Entity&) const override { return chance >= f.RNG().next(0, 101); }

    QEL_FIELDS(chance)
};

struct EveryNthFrame final : HFSMDecision {
    int32_t nth = 0;

    bool decide(Frame& f, Entity&) const override;

    QEL_FIELDS(nth)
};

struct GameModeIs final : HFSMDecision {
    GameMode gameMode{};

    bool decide(Frame& f, Entity&) const override;

    QEL_FIELDS(gameMode)
};

struct CompareEntityRefs final : BlackboardDecision {
    std::string aKey, bKey;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, aKey, bKey)
};

/// Compares a value on another entity's blackboard with one on the agent's.
struct ExtractAndCompareEntityRefs final : BlackboardDecision {
    // The first key is on the agent's board and names the other entity; the second is then read on
    // that entity's board and the third on the agent's. A bot can ask this way whether its leader
    // has the same target as itself.
    std::string extractFromEntityRef, extractFromKey, agentKey;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, extractFromEntityRef, extractFromKey, agentKey)
};

struct IsEntityRefNone final : BlackboardDecision {
    std::string key;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, key)
};

/// Stores the closest wanted item. A flag on the blackboard holds over the field beside its key.
struct ItemExists final : BlackboardDecision {
    enum class HealthType : uint8_t { Ignore, NeedsHP, NeedsOverHP };
    QEL_NESTED_ENUM_NAMES(HealthType, Ignore, NeedsHP, NeedsOverHP)

    std::string targetEntityKey, considerWeaponKey;
    // Used when considerWeaponKey is empty or has no bool stored; considerArmor works the same way
    // with its own key.
    bool considerWeapon = false;
    std::string considerHealthKey, considerHealthOverKey;
    // Gives the fallback for two keys at once: NeedsHP for considerHealthKey and NeedsOverHP for
    // considerHealthOverKey. As a flag replaces only its own half, NeedsHP with a stored false
    // under considerHealthKey refuses all health packs unless the other flag is true.
    HealthType considerHealth{};
    std::string considerArmorKey;
    bool considerArmor = false;
    /// These two have no effect.
    bool limitMaxMapDistance = false;
    FP mapMaxDistance;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, targetEntityKey, considerWeaponKey, considerWeapon, considerHealthKey,
                       considerHealthOverKey, considerHealth, considerArmorKey, considerArmor, limitMaxMapDistance,
                       mapMaxDistance)
};

/// Always false.
struct RaycastToEntity final : BlackboardDecision {
    std::string entityToRaycastTo;
    LineOfSightMode lineOfSightMode{};

    // The false still goes through decide, so it is written under storeResultIn and replaces an
    // older answer there.
    bool decideWith(Frame&, Character&, const Blackboard&) const override { return false; }

    QEL_DERIVED_FIELDS(BlackboardDecision, entityToRaycastTo, lineOfSightMode)
};

struct FindClosestCharacter final : CharacterDecision {
    std::string foundCharacterEntityKey;
    // When set, characters whose canBeTargeted is false are passed over, so a farther one can be
    // chosen.
    bool needsCanBeTargeted = false;
    Relationship relationship{};
    /// Has no effect.
    LineOfSightMode needsToHaveLineOfSight{};

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, foundCharacterEntityKey, needsCanBeTargeted, relationship,
                       needsToHaveLineOfSight)
};

/// The first friend that is a person, or a bot that names itself as the leader.
struct FindLeader final : CharacterDecision {
    // Used for three things: read on the boards of friendly bots, compared there with their own
    // ref, and written on the agent's board. Bots of one team must therefore share the same key.
    std::string leaderKey;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, leaderKey)
};

struct HasStartingWeapon final : CharacterDecision {
    // Depends on the agent's present weapon state and takes no settings, so it has no field list
    // beyond the inherited one.
    bool decideWith(Frame& f, Character& agent, const Blackboard&) const override { return agent.hasDefaultWeapon(f); }
};

struct HasWeapon final : CharacterDecision {
    // The guid of a weapon asset, not a blackboard key. It is compared with the ranged weapon in
    // the inventory.
    std::string weaponGuid;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, weaponGuid)
};

struct IsCharacter final : CharacterDecision {
    // Also a guid and not a key, compared with that of the agent's character data.
    std::string characterGuid;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, characterGuid)
};

struct CompareProperty final : CharacterDecision {
    enum class Property : uint8_t { Health, HealthRelative, HealthRelativeWithOverhealth, Armor, ArmorRelative };
    QEL_NESTED_ENUM_NAMES(Property, Health, HealthRelative, HealthRelativeWithOverhealth, Armor, ArmorRelative)
    enum class Operator : uint8_t { LT, LTE, EQ, GTE, GT };
    QEL_NESTED_ENUM_NAMES(Operator, LT, LTE, EQ, GTE, GT)

    Property property{};
    // The underscore is needed because operator is a keyword.
    Operator operator_{};
    FP value;

    bool decideWith(Frame& f, Character& agent, const Blackboard& board) const override;

    QEL_DERIVED_FIELDS(BlackboardDecision, property, operator_, value)
};

} // namespace detrix
