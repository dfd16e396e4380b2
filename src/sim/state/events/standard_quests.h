#pragma once

#include "sim/state/events/event_enums.h"

namespace detrix {

enum class DamageType : uint8_t;

/// The standard quest of a bare code of the server's quest table (0 kills enemies); none for the codes of the
/// quests that the simulation does not tell, and for those that take a parameter.
Option<StandardQuestType> standardQuestOfCode(std::uint64_t code);

/// The quest that killing such a victim serves besides killing enemies.
Option<StandardQuestType> specialQuest(EnemyKilledModifier victim);

/// The quest that a hit of this type serves besides dealing damage.
Option<StandardQuestType> specialQuest(DamageType type);

} // namespace detrix
