#pragma once

namespace menus {

/// The skill tree's components, the unlock popup and their preview samples.
void registerSkillTypes();
/// The menus preview's samples of the skill tree screen.
void addSkillSamples();

} // namespace menus
