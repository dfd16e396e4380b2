#pragma once

#include <string>
#include <string_view>

#include "sim/state/events/event_types.h"
#include "sim/state/events/standard_quests.h"
#include "sim/values/game_mode.h"

namespace detrix {

/// A daily quest's kind as plain values, which the client reads from its quest records and the server from its own.
struct QuestKind {
    QuestCode code = QuestCode::KillEnemies;
    /// The mode of `PlayGameMode` and `WinGameMode`.
    TeamGameMode mode{};
    /// The guid of `PlayWithCharacter`'s character, or of `KillEnemiesWith`'s and `DealDamageWith`'s weapon.
    std::string asset;
};

/// One thing that a player did in a match that daily quests count.
struct QuestDeed {
    enum class Kind : std::uint8_t { Kill, Damage, TokensHeld, Standard };
    Kind kind = Kind::Kill;
    /// The kill's `EnemyKilledModifier`, the hit's `DamageType` or the standard quest's `StandardQuestType`.
    std::uint8_t detail = 0;
    /// 1 for a kill, a hit's damage, the tokens held or the standard quest's progress.
    float amount = 0;
    /// The killing weapon, or the one held for a hit.
    AssetRefRangedWeaponData weapon;

    static QuestDeed of(const EventEnemyKilled& event);
    static QuestDeed of(const EventEnemyDamaged& event);
    static QuestDeed of(const EventHarvestTokensHeld& event);
    static QuestDeed of(const EventStandardQuest& event);
};

/// How a match ended for a player, as its quests count it.
struct QuestMatchEnd {
    /// A draw is no win.
    bool won = false;
    GameMode mode = GameMode::Deathmatch;
    /// The guid of the character that the player ended with.
    std::string_view character;
};

/// The progress of a quest of `kind` that stood at `progress`, after `deed`: a kill or a hit that it asks for adds 1
/// or the damage (a hit counts for a weapon only when it is ranged), the tokens held raise it to the most held, and a
/// standard quest's progress adds to the quest of its own kind.
float progressAfter(const QuestKind& kind, float progress, const QuestDeed& deed);

/// The progress after the match's `end`: 1 more for a quest of winning (a game, or one of its mode) that was won, of
/// playing its mode, or of playing the character that the player ended with. Guids are compared by value.
float progressAtEnd(const QuestKind& kind, float progress, const QuestMatchEnd& end);

/// The whole number that a quest's progress reports: rounded, halves to even, within 0 and the signed 32-bit maximum.
std::uint32_t reportedProgress(float progress);

} // namespace detrix
