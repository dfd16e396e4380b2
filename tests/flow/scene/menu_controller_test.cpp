/*
 * Drives the menu of the main scene through simulated input, stepped frames and scene loads, and
 * checks which screen, popup or setting the player ends up with. A test logs in first, prepares
 * the state the menu reads at its start (nickname, sign-in data, pending action), and only then
 * loads the scene. Screen changes run over several frames, so checks on the active screen wait for
 * the transition to end. Settings, sign-in data and the pending action live in objects that
 * outlast a scene, which is why their order against the load matters and why some are put back
 * afterwards.
 */
#include "flow/scene/menu_controller.h"

#include <regex>

#include <gmock/gmock.h>

#include "flow/support/menu_flow.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "online/session/initializer.h"
#include "online/session/session_action.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/input/input.h"
#include "progression/data/names.h"
#include "progression/metagame/game_settings.h"

namespace flow {
namespace {

using testing::MenuFlowTest;

TEST(MenuControllerTest, VolumeInDecibels) {
    struct Case {
        float level, decibels;
    };
    // The expected values follow 20 * log10(level): 0.5 gives -6.0206 and 0.1 gives -20. The
    // formula has no finite result at 0 and none for negatives, and 0.0009 would give about -61,
    // so the -100 expected for all three pins a floor for tiny levels.
    for (const auto& [level, decibels] : {Case{0, -100}, Case{0.0009f, -100}, Case{-0.0005f, -100}, Case{1, 0},
                                          Case{0.5f, -6.0206f}, Case{0.1f, -20}}) {
        EXPECT_NEAR(volumeInDecibels(level), decibels, 1e-3) << level;
    }
}

/// The screen types of the controller's history, root first.
std::vector<GameScreenType> historyTypes(const MainEntryPoint::Init& controller) {
    std::vector<GameScreenType> types;
    // The history yields its newest screen first, so inserting each one at the front turns the
    // order round: Rewards, then Main, becomes Main, Rewards.
    for (const auto& screen : controller.sc->history().screens()) types.insert(types.begin(), screen->screenType());
    return types;
}

/// A popup that counts its closes.
struct CountedPopup final : IPopup {
    void close() override { ++closes; }
    int closes = 0;
};

class MenuControllerFlowTest : public MenuFlowTest {
protected:
    // The nickname has to be in the game state before the scene loads, since a player without one
    // is taken to the nickname screen instead of staying on the main one.
    MainEntryPoint::Init& loadWithNickname() {
        logInPastTheIntro()->editState(
            [](online::GameState& state) { state.user()->nickname = some(std::string("Tester")); });
        return loadMainScene();
    }
    // Press and release each get a frame of their own, so the menu sees the key go down, and a
    // later call counts as a new press.
    void pressEscape() {
        InputFeed::key(KeyCode::Escape, true);
        step(1);
        InputFeed::key(KeyCode::Escape, false);
        step(1);
    }
};

TEST_F(MenuControllerFlowTest, TheMusicAndSoundLevelsSetTheirOwnMixerParameters) {
    auto& settings = GameSettings::instance();
    // The settings are one shared instance, so the levels found here are kept and written back at
    // the end. The assertion on the mixer comes before the first change, so a return there leaves
    // nothing to restore.
    const float music = settings.musicLevel.value(), sounds = settings.soundLevel.value();
    (void)loadWithNickname();
    const SoundSettings& sound = component()->soundSettings;
    ASSERT_TRUE(sound.musicMixerGroup.get() && sound.musicMixerGroup->audioMixer.get());
    settings.musicLevel.setValue(0.5f);
    settings.soundLevel.setValue(0.1f);
    // A parameter the mixer doesn't know reads as 1, far outside the tolerance, so a wrong name
    // fails here too.
    EXPECT_NEAR(sound.musicMixerGroup->audioMixer->getFloat(sound.exposedMusicVolumeName).getOrElse(1), -6.0206f, 1e-3);
    for (const auto& group : {sound.soundsMixerGroup, sound.soundsMixerGroup2})
        EXPECT_NEAR(group->audioMixer->getFloat(sound.exposedSoundsVolumeName).getOrElse(1), -20, 1e-3);
    settings.musicLevel.setValue(music);
    settings.soundLevel.setValue(sounds);
}

TEST_F(MenuControllerFlowTest, EscapeClosesAnOpenPopupFirstAndDoesNothingWhileTheServerIsAwaited) {
    auto& controller = loadWithNickname();
    ASSERT_TRUE(controller.handleEventForced(toEvent(ScreenEvents::SimpleButton::Type::Settings)));
    // "No transition running" is also true before one has begun, so a few frames pass before the
    // wait for its end.
    step(3);
    stepUntil([] { return !transitionRunning(); });
    ASSERT_EQ(activeType(controller), GameScreenType::Settings);

    const auto popup = std::make_shared<CountedPopup>();
    controller.setActivePopup(popup);
    pressEscape();
    EXPECT_EQ(popup->closes, 1);
    // The popup's own close only counts, so it is the controller that must have cleared the active
    // popup.
    EXPECT_FALSE(controller.isPopupActive.value());
    EXPECT_EQ(activeType(controller), GameScreenType::Settings) << "the press went to the popup";

    // The wait is a counter, so each increase needs its decrease before Escape works again. The
    // last press, which does leave Settings, shows that the wait alone held back the one before.
    controller.waitingForServer.increase();
    pressEscape();
    EXPECT_EQ(activeType(controller), GameScreenType::Settings) << "ignored while the server is awaited";
    controller.waitingForServer.decrease();
    pressEscape();
    stepUntil([] { return !transitionRunning(); });
    EXPECT_EQ(activeType(controller), GameScreenType::Main);
}

TEST_F(MenuControllerFlowTest, TheNicknameScreenProposesTheStoresNameThenTheAccountsThenAStartingName) {
    auto& initializer = online::Initializer::instance();
    struct Case {
        Option<SteamInitializerData> steam;
        Option<GoogleInitializerData> google;
        std::string proposed;
    };
    const SteamInitializerData steam{SteamSignInTicket{}, "Steamer"};
    const GoogleInitializerData google{LoginRequest::GoogleIdToken{}, some(std::string("Googler"))};
    // With both accounts present the Steam name wins; the Google name is proposed only when Steam
    // has none.
    for (const auto& c : {Case{some(steam), some(google), "Steamer"}, Case{None, some(google), "Googler"}}) {
        initializer.maybeSteamData = c.steam;
        initializer.maybeGoogleData = c.google;
        (void)logInPastTheIntro();
        // The old scene's component may still be there for some frames after the load is
        // requested, so the wait compares against it and goes on until another one has started its
        // menu.
        const MainEntryPoint* before = component().get();
        SceneManager::loadScene(MainEntryPoint::SCENE_NAME.name);
        stepUntil([&] { return component().get() && component().get() != before && testing::menuStarted(); });
        auto& controller = *controllerOrNull();
        // Cleared before the assertions, so that a failing one can't leave the sign-in data behind
        // in the shared initializer. The starting names checked below also need both to be empty.
        initializer.maybeSteamData = None;
        initializer.maybeGoogleData = None;
        ASSERT_EQ(activeType(controller), GameScreenType::SetNickname) << c.proposed;
        const auto* screen =
            dynamic_cast<const SelectUsernameScreen::Init*>(controller.activeScreen().value().get().get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->backing->username->text(), c.proposed);
    }
    // Without either, one of the starting names and a number from 10 to 99.
    auto& controller = *controllerOrNull();
    const auto& names = controller.session->gameConfig()->startingPlayerNames->names;
    // The name is drawn at random, so many draws are checked. "Name42" splits into "Name" and
    // "42", while "Name07" or "Name123" doesn't match.
    for (int i = 0; i < 40; ++i) {
        const std::string proposed = controller.screens->createSelectUsernameScreen(None)->backing->username->text();
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(proposed, parts, std::regex("(\\D+)([1-9][0-9])"))) << proposed;
        EXPECT_THAT(names, ::testing::Contains(parts[1].str())) << proposed;
    }
    EXPECT_EQ(controller.screens->createSelectUsernameScreen(some(std::string("Given")))->backing->username->text(),
              "Given");
}

TEST_F(MenuControllerFlowTest, PendingRewardsPlayBeforeTheNormalStartAsksForANickname) {
    (void)logInPastTheIntro();
    // The slot is filled before the scene loads because the menu looks there as it starts. The
    // nickname is left unset, so both the rewards and the nickname screen are due.
    PendingActionSlot::maybePendingAction() =
        some<PendingActionPtr>(std::make_shared<PendingAction::TutorialMatchRewards>(Rewards{.softCurrency = 40}));
    auto& controller = loadMainScene();
    EXPECT_THAT(historyTypes(controller), ::testing::ElementsAre(GameScreenType::Main, GameScreenType::Rewards));
    stepUntil([&] { return activeType(controller) != GameScreenType::Rewards && !transitionRunning(); });
    // The match is exact: a rewards screen left in the history or a second nickname screen would
    // fail it.
    EXPECT_THAT(historyTypes(controller), ::testing::ElementsAre(GameScreenType::Main, GameScreenType::SetNickname))
        << "the nickname screen once, after the rewards";
}

TEST_F(MenuControllerFlowTest, ARestartAfterALongPauseInAMatchShowsItsPendingErrorOnce) {
    (void)loadWithNickname();
    MainEntryPoint::shouldStartNewSession() = true;
    MainEntryPoint::Init::restartGame(
        &global(),
        some<PendingActionPtr>(std::make_shared<PendingAction::FatalError>("Could not join or create a room")));
    // During the restart there may be no controller, or one without a screen yet, so each
    // condition guards the one after it.
    stepUntil([&] {
        const auto* controller = controllerOrNull();
        return controller && controller->started() && controller->activeScreen().value().isSome() &&
               activeType(*controller) == GameScreenType::Error;
    });
    EXPECT_FALSE(MainEntryPoint::shouldStartNewSession());
    EXPECT_NE(global().loggedIn(), nullptr);
    (void)takeErrors();
}

TEST_F(MenuControllerFlowTest, TheDiscordPopupShowsByItselfAtTheFirstStartAndIsNotedAsShown) {
    auto& controller = loadWithNickname();
    const auto active = controller.activePopup().value();
    ASSERT_TRUE(active.isSome());
    const auto* message = dynamic_cast<const menus::MessagePopup::Init*>(active.get().get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->backing->messageText->text(), controller.session->serverGameConfig().discordExclusiveMessage);
    EXPECT_TRUE(controller.joinDiscordDisplayed.value()) << "so that it does not come by itself again";
}

TEST_F(MenuControllerFlowTest, TheSelectedCharacterAndTheBackgroundFollowThePlayer) {
    auto& controller = loadWithNickname();
    const auto& session = controller.session;
    const auto& characters = session->gameConfig()->charactersData.characters;
    ASSERT_GE(characters.size(), 2u);
    const auto second = characters.at(1);
    // The unlock is queued before the selection, so the character already belongs to the player
    // when it is selected.
    session->queueAction(std::make_shared<const SessionAction::UnlockCharacter>(
        second, session->gameConfig()->weapons.startingWeapons.at(0)->guid));
    session->queueAction(std::make_shared<const SessionAction::SelectCharacter>(second->guid));
    ASSERT_TRUE(controller.selectedCharacter.value().isSome());
    EXPECT_EQ(controller.selectedCharacter.value().get().asset, second);

    // The main screen draws its own backdrop; the others lie over the menu's.
    const Handle<SceneNode> background = component()->background;
    ASSERT_TRUE(background.get());
    EXPECT_FALSE(background->activeSelf());
    ASSERT_TRUE(controller.handleEventForced(toEvent(ScreenEvents::SimpleButton::Type::Settings)));
    step(3);
    stepUntil([] { return !transitionRunning(); });
    EXPECT_TRUE(background->activeSelf());
    (void)takeErrors();
}

} // namespace
} // namespace flow
