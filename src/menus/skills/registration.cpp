/*
 * Registers the component types of the skill tree and the unlock popup with the engine's content
 * system, then adds the samples that show them in the menus preview.
 */
#include "menus/skills/registration.h"

#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerSkillTypes() {
    kestrum::registerObjectTypes<game::TechnologyIcon, SkillButton, SkillTreeArrow, SkillTreeLevelRequirement,
                                 SkillTreeTutorial, SkillTreePopup, SkillTreeUnlockRandomPopup, SkillTree,
                                 SkillTreeScreen, UnlockPopup>();
    addSkillSamples();
}

} // namespace menus
