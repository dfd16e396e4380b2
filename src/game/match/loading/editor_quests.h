#pragma once

#include "progression/data/database/wrappers.h"
#include "records/quests/daily_quests.h"

namespace game {

struct EditorQuestParams {
    Handle<RangedWeaponDataAsset> weapon;
    QEL_RECORD(EditorQuestParams, weapon)
};

/// A daily quest to try in a local match.
struct EditorQuest {
    /// Gives null when the kind needs a weapon and there is none.
    using CreateEditorQuest =
        std::function<qel::replays::daily_quests::IConcreteDailyQuestType(const EditorQuestParams&)>;

    /// A name from `all`.
    std::string type;
    /// For the two kinds that are about a weapon.
    std::string weaponGuid;
    std::uint32_t needed = 0;
    QEL_RECORD(EditorQuest, type, weaponGuid, needed)

    /// Sorted by name.
    static const std::vector<std::pair<std::string, CreateEditorQuest>>& all();
    static const ISerializedRW<EditorQuest>& rw();

    /// The empty quest for an unknown type or weapon.
    qel::replays::daily_quests::DailyQuest toDailyQuest() const;
};

struct EditorQuests {
    EditorQuest easy, medium, hard;
    QEL_RECORD(EditorQuests, easy, medium, hard)

    static const ISerializedRW<EditorQuests>& rw();

    qel::replays::daily_quests::DailyQuests toDailyQuests() const {
        return {easy.toDailyQuest(), medium.toDailyQuest(), hard.toDailyQuest()};
    }
};

} // namespace game
