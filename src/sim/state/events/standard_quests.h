#pragma once

#include "sim/state/events/event_enums.h"

namespace detrix {

enum class DamageType : uint8_t;

/// The kinds of daily quests by the codes of the server's quest table, which the quests' records carry: a bare code,
/// or a code with its parameter for those that take one.
enum class QuestCode : std::uint8_t {
    KillEnemies = 0,
    GainScore = 1,
    DealDamage = 2,
    PlayGameMode = 3,
    PlayWithCharacter = 4,
    CollectArmor = 5,
    WinGame = 6,
    KillEnemiesWith = 7,
    FreezeEnemies = 8,
    StunEnemies = 9,
    SetEnemiesOnFire = 10,
    DealDamageWith = 11,
    PunchEnemy = 12,
    WinGameMode = 13,
    DeliverBombs = 14,
    DeliverFlags = 15,
    HoldHarvestTokens = 16,
    MovePayload = 17,
    DealDamageWithBMan = 18,
    DealDamageWithTurret = 19,
    ReturnFlags = 20,
    KillBombHolder = 21,
    KillFlagHolder = 22,
    KillRingHolder = 23,
    KillEnemyNearPayload = 24,
    DealDamageWithMelee = 25,
};

/// The kind of a number of the quest table; none for a number that names none.
Option<QuestCode> questCodeOf(std::uint64_t number);

/// Whether a quest of `code` takes a parameter: a team mode's name (`PlayGameMode`, `WinGameMode`) or an asset's guid
/// (`PlayWithCharacter`, `KillEnemiesWith`, `DealDamageWith`).
bool takesParameter(QuestCode code);

/// The standard quest of a bare code; none for the codes of the quests that the simulation does not tell
/// (`GainScore`, `WinGame`), and for those that take a parameter.
Option<StandardQuestType> standardQuestOf(QuestCode code);

/// The code of a standard quest.
QuestCode codeOf(StandardQuestType type);

/// The quest that killing such a victim serves besides killing enemies.
Option<StandardQuestType> specialQuest(EnemyKilledModifier victim);

/// The quest that a hit of this type serves besides dealing damage.
Option<StandardQuestType> specialQuest(DamageType type);

} // namespace detrix
