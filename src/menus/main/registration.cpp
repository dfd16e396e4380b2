#include "menus/main/registration.h"

#include "game/data/assets/game_config_asset.h"
#include "menus/framework/menus_preview.h"
#include "menus/main/main_screen.h"
#include "platform/engine/content/registration.h"

namespace menus {
namespace {

/// The screen as the player sees it alone ("", "campaign", "matchmaking") or in a party of four ("party").
void mainScreenSample(Handle<SceneNode> root, const std::string& variant, MenusPreview&) {
    const auto screen = root->getComponent<MainScreen>();
    const auto& characters = GameConfigAsset::instance()->charactersData.characters;
    const auto& weapons = GameConfigAsset::instance()->weapons.allWeapons();
    const auto data = [&](std::size_t i, Option<PartySlot::PartyData> party) {
        return some(PartySlot::Data{Level{static_cast<std::uint32_t>(4 + 3 * i)},
                                    characters[i % characters.size()],
                                    weapons.empty() ? nullptr : weapons[i % weapons.size()],
                                    {},
                                    UserId(),
                                    party});
    };
    const bool party = variant == "party";
    const auto member = [&](std::string name, bool leader, PartyLobbyState state) {
        return party ? some(PartySlot::PartyData{std::move(name), leader, false, state}) : None;
    };
    screen->mainCharacter->show(data(0, member("Wanderer", false, PartyLobbyState::NotReady)), true);
    screen->characterOnLeft->show(party ? data(1, member("<b>Brightspark</b>", true, PartyLobbyState::Ready)) : None,
                                  false);
    screen->characterOnRight->show(party ? data(2, member("Quillfeather", false, PartyLobbyState::Ready)) : None, true);
    screen->characterOnFarRight->show(party ? data(3, member("Tin", false, PartyLobbyState::NotReady)) : None, false);
    screen->setCampaignOn(variant == "campaign");
    screen->mainCharacterLevel->setProgress("LVL 5", 0.6f);
    screen->buttonPlay->setActive(!party && variant != "matchmaking");
    screen->buttonReady->setActive(party);
    screen->buttonLeaveParty->setActive(party);
    screen->buttonReplays->setActive(!party);
    screen->buttonCancelMatchmaking->setActive(variant == "matchmaking");
    screen->buttonGameModes->setActive(variant != "matchmaking");
    screen->matchmakingStateDisplay->node().setActive(variant == "matchmaking");
    screen->gameModesButtonText->setText(format(screen->gameModesTextPattern, variant == "campaign" ? "" : "2/3"));
    screen->gameModeCategoryText->setText(party ? "Deathmatch" : "Ranked");
    screen->stageSelector->text->setText(format(screen->stageSelector->template_, 3, 12));
    screen->buttonSwitchNotification->setState(RedDotNotification::State::Hidden);
    screen->buttonCustomizeNotification->setState(true);
    screen->buttonUpgrades->find("RedDot")->getComponent<RedDotNotification>()->setState(false);
    screen->canUnlockGameMode->setState(!party);
}

} // namespace

void registerMainTypes() {
    kestrum::registerObjectTypes<MainScreen, PartySlot>();
    MenusPreview::addSample("templates/menus/main/main_screen", mainScreenSample);
}

} // namespace menus
