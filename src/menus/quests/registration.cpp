/*
 * Hands five quest component types to the engine's registration, then adds the missions bar's
 * sample to the menus preview.
 */
#include "menus/quests/registration.h"

#include "menus/quests/daily_quests.h"
#include "menus/quests/preview_sample.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerQuestTypes() {
    kestrum::registerObjectTypes<MissionIconWithBar, DailyQuestItem, DailyQuestsStep, DailyQuestsPanel, MissionsBar>();
    DailyQuestsSamples::addPreviewSample();
}

} // namespace menus
