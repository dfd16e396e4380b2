/*
 * Registers the popup, mode button and stage selector types with the engine and adds one preview
 * sample, for the game modes popup. The sample sets panels, tabs, toggles and mode buttons
 * directly on the component; no session or Init takes part, so it shows fixed values.
 */
#include "menus/modes/registration.h"

#include "menus/framework/menus_preview.h"
#include "menus/modes/game_modes_popup.h"
#include "menus/modes/stage_selector.h"
#include "platform/engine/content/registration.h"

namespace menus {
namespace {

/// The popup on its team modes ("", with every look of a mode card), or on "deathmatch", "campaign", "playground".
void gameModesSample(Handle<SceneNode> root, const std::string& variant, MenusPreview&) {
    const auto popup = root->getComponent<GameModesPopup>();
    popup->node().setActive(true);
    const bool team = variant.empty();
    const std::array<std::pair<Handle<SceneNode>, Handle<ScreenTab>>, 4> panels{
        {{popup->panelTeamModes, popup->tabTeamModes},
         {popup->panelDethmatch, popup->tabDeathmatch},
         {popup->panelCampaign, popup->tabCampaign},
         {popup->panelPlayground, popup->tabPlayground}}};
    // Same order as the panels above, since the loop pairs the two arrays by index. "campaign"
    // gives false, false, true, false; an unknown variant leaves all four off.
    const std::array<bool, 4> on{team, variant == "deathmatch", variant == "campaign", variant == "playground"};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        panels[i].first->setActive(on[i]);
        panels[i].second->setState(on[i]);
    }
    // As the popup does: with the campaign chosen there is no deathmatch tab.
    popup->tabDeathmatch->node().setActive(variant != "campaign");
    popup->rankedModeOptionsPanel->setActive(team);
    // Set without notifying, so that no toggle listener runs in the preview.
    popup->toggleRanked->toggle->setIsOnWithoutNotify(true);
    popup->toggleTraining->toggle->setIsOnWithoutNotify(false);
    const auto buttons = popup->buttons();
    buttons[0].first->setState(GameModeButton::State::Selected);
    buttons[1].first->setState(GameModeButton::State::Selected);
    buttons[2].first->setState(GameModeButton::State::NotSelected);
    buttons[3].first->setState(GameModeButton::State::Unlock);
    // Levels count from 0 here, so a target of 7 stands for the level that players see as 8.
    buttons[4].first->setProgress(Level{3}, Level{7});
    buttons[5].first->setProgress(Level{3}, Level{11});
}

} // namespace

void registerModeTypes() {
    kestrum::registerObjectTypes<GameModesPopup, GameModeButton, StageSelector>();
    MenusPreview::addSample("templates/menus/modes/game_modes_popup", gameModesSample);
}

} // namespace menus
