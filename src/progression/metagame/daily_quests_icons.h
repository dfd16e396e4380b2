/*
 * Holds the sprites used for daily quests and offers find to pick one for a given quest.
 */
#pragma once

#include "core/fields/fields.h"
#include "platform/engine/scene/handle.h"
#include "progression/data/view_fwd.h"

namespace qel::replays::daily_quests {
// A declaration is enough here, since find takes the quest by reference.
struct DailyQuest;
}

namespace game {

struct DailyQuestsIcons {
    Handle<Sprite> collect, dealDamage, deliver, effectFreeze, effectShock, effectFire, kill, score, win;
    QEL_FIELDS(collect, dealDamage, deliver, effectFreeze, effectShock, effectFire, kill, score, win)

    Handle<Sprite> find(const qel::replays::daily_quests::DailyQuest& quest) const;
};

} // namespace game
