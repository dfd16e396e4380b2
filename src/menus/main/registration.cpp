/*
 * Registers the main screen's types and fills its preview scenes with made-up data. A variant
 * string picks the look: mainScreenSample sets the screen itself and ends with sampleChats for the
 * chat panel, while homeSample runs mainScreenSample first and then fills the two bars. A variant
 * that a function does not test for simply gets its default look. Objects that must outlast the
 * sample call are stored in the preview's keep list.
 */
#include "menus/main/registration.h"

#include "menus/bars/sidebar.h"
#include "menus/bars/top_bar.h"
#include "menus/framework/menus_preview.h"
#include "menus/main/main_screen.h"
#include "menus/quests/preview_sample.h"
#include "platform/engine/content/registration.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

/// Fills the chat panel as a feed would: the global chat ("chat") or the party chat ("party"), or the party's settings
/// ("teamUp").
void sampleChats(MainScreen& screen, const std::string& variant, MenusPreview& preview) {
    // A screen without a chat panel is left as it is, so the sample also works on such a scene.
    if (!screen.chatPanel.get()) return;
    const bool party = variant == "party";
    const auto panel = std::make_shared<ChatPanel::Init>(
        screen.chatPanel, preview.tracker, RxVal<bool>::constant(party), RxVal<bool>::constant(variant == "campaign"),
        RxVal<bool>::constant(false), RxVal<bool>::constant(false), RxVal<bool>::constant(false),
        RxVal<bool>::constant(party));
    // The shared pointer is local, so without this the panel's Init would be destroyed when the
    // function returns. The chat below is kept for the same reason.
    preview.keep.push_back(panel);
    if (variant == "teamUp") panel->setActiveTab(ChatPanel::Init::Tab::PartySettings);
    // Only "chat" and "party" get messages. "teamUp" stops here with its settings tab open, and
    // the other variants stop with the tab the panel starts on.
    if (variant != "chat" && !party) return;
    if (party) panel->setActiveTab(ChatPanel::Init::Tab::PartyChat);
    // The same messages go to either feed, and the variant decides which one: "party" fills the
    // party chat, "chat" the global one.
    const auto chat = std::make_shared<Chat::Init>(party ? screen.chatPanel->partyChat : screen.chatPanel->globalChat);
    chat->addChatMessage("Borealis", "anyone up for payload?", false, true);
    // One message is much longer than the others, so the preview also shows how a long line is
    // laid out.
    chat->addChatMessage("Quillfeather", "sure, give me a minute to finish this one and I will join you", false, true);
    chat->addChatMessage("", "<b>Party joined</b>", true, true);
    chat->addChatMessage("Tin", "gg everyone", false, true);
    // Called once after the last message, so the layout takes in all four.
    chat->updateLayouts();
    preview.keep.push_back(chat);
}

/// The screen as the player sees it alone ("", "campaign", "matchmaking", "missions" with the daily quests open,
/// "chat" with the global chat's feed, "teamUp" with the party's settings) or in a party of four ("party").
void mainScreenSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    const auto screen = root->getComponent<MainScreen>();
    // The samples use the real characters and weapons of the game config, so the preview changes
    // when those lists do.
    const auto& characters = GameConfigAsset::instance()->charactersData.characters;
    const auto weapons = GameConfigAsset::instance()->weapons.allWeapons();
    // Makes the panel data for place i. Levels rise by three, so places 0 to 3 show levels 4, 7,
    // 10 and 13. The modulo lets a short list repeat: with three characters, place 3 shows the
    // first again. The character list must hold at least one entry, while an empty weapon list
    // gives a null weapon.
    const auto data = [&](std::size_t i, Option<CharacterPanel::PartyData> party) {
        return some(CharacterPanel::Data{Level{static_cast<std::uint32_t>(4 + 3 * i)},
                                         characters[i % characters.size()],
                                         {},
                                         weapons.empty() ? nullptr : weapons[i % weapons.size()],
                                         UserId(),
                                         party});
    };
    const bool party = variant == "party";
    // Outside the "party" variant this returns None whatever the arguments, so the main character
    // appears without party data.
    const auto member = [&](std::string name, bool leader, PartyLobbyState state) {
        return party ? some(CharacterPanel::PartyData{std::move(name), leader, false, state})
                     : Option<CharacterPanel::PartyData>(None);
    };
    // The booleans are the same as those bindParty passes for these four places. The sample's
    // leader stands on the left, and the three lobby states in use are spread over the members.
    screen->mainCharacter->set(data(0, member("Wanderer", false, PartyLobbyState::NotReady)), true);
    screen->characterOnLeft->set(party ? data(1, member("Brightspark", true, PartyLobbyState::Ready)) : None, false);
    screen->characterOnRight->set(party ? data(2, member("Quillfeather", false, PartyLobbyState::Ready)) : None, true);
    screen->characterOnFarRight->set(party ? data(3, member("Tin", false, PartyLobbyState::InGame)) : None, false);
    screen->setCampaignOn(variant == "campaign");
    screen->mainCharacterLevel->setXPAndLevel(XpAndLevel{XP{60}, XP{100}, Level{4}});
    // The buttons follow the variant: a party swaps Play and Replays for Ready and Leave, and
    // matchmaking swaps Play and the game modes for Cancel and the state display.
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

    game::KestrumDB::Init();
    const auto now = UnixTime::now();
    // The second argument is 3 * 3600 + 754 = 11554, which as seconds is 3 h 12 min 34 s, in line
    // with the "3h 12m" that homeSample gives the shop timer.
    const RxRef<std::shared_ptr<GameState>> quests{DailyQuestsSamples::state(now, 3 * 3600 + 754)};
    const DailyQuestsSession session{quests, RxVal<std::uint32_t>::constant(150),
                                     RxVal<Option<ClaimDailyMissionTutorial>>::constant(None),
                                     RxVal<bool>::constant(false), RxRef<Option<UiTutorial>>(None)};
    screen->missionsBar->init(preview.tracker, quests, preview.events, session, RxRef<UnixTime>(now),
                              GameConfigAsset::instance()->dailyQuestsIcons, RxVal<bool>::constant(false));
    // Comes after init, so the bar already has its quests when it is opened.
    if (variant == "missions") screen->missionsBar->setEditorState(MissionsBar::ExtendStates::FullyExtended);
    sampleChats(*screen, variant, preview);
}

/// The main screen with the bars over it.
void homeSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    // The screen comes first and gets the variant unchanged. "refused" matches none of its tests,
    // so the screen then looks as it does for a player alone.
    mainScreenSample(root->find("Screen"), variant, preview);
    const auto bar = root->find("SideBar")->getComponent<Sidebar>();
    // Only the battle tab is active, as the main screen is the one underneath.
    for (const auto& tab : bar->allTabs()) tab->setActive(tab == bar->battle);
    bar->spinsCountText->setText("2");
    bar->barChests->setFill(0.4f);
    bar->shopTimer->setText("3h 12m");
    bar->buttonChestsNotification->setState(true);
    bar->buttonArmoryNotification->setState(false);
    bar->buttonSocialNotification->setState(variant == "party");
    bar->shopNotification->setState(false);
    const auto top = root->find("TopBar")->getComponent<TopBar>();
    top->nicknameText->setText("Wanderer");
    top->discriminatorText->setText("#4821");
    top->levelText->setText("LVL 12");
    top->softText->setText("12840");
    top->hardText->setText("315");
    top->researchTokensText->setText("42");
    top->skinTokensText->setText("7");
    top->doublersNumber->setText("3");
    top->backButton->setActive(false);
    top->menuButtonNotificationDot->setState(true);
    top->menu->node().setActive(false);
    // A press held back by the highlights, answered by their hints: the play button's and the side bar's two.
    if (variant == "refused") {
        const auto screen = root->find("Screen")->getComponent<MainScreen>();
        for (const auto& highlight :
             {screen->playButtonTutorial, bar->goToArmoryTutorial, bar->goToWheelOfFortuneTutorial}) {
            // The highlight's node is activated before its hint is asked for, so that the hint
            // appears on a visible node.
            highlight->node().setActive(true);
            highlight->showRefusedHint();
        }
    }
}

} // namespace

// Both samples are registered under a template path. The home template must contain nodes named
// "Screen", "SideBar" and "TopBar", because homeSample finds them by name.
void registerMainTypes() {
    kestrum::registerObjectTypes<MainScreen>();
    MenusPreview::addSample("templates/menus/main/main_screen", mainScreenSample);
    MenusPreview::addSample("templates/menus/main/home_preview", homeSample);
}

} // namespace menus
