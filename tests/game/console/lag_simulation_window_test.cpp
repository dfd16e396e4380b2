/*
 * Checks the lag simulation window and its keyboard shortcuts against a relay client's simulation
 * settings. Shortcuts are fed in as key events and need a debug build, while the window's buttons
 * are triggered directly. Both edit the settings of the current client, so a test has to call
 * setCurrent or use the relay helper first. The last test connects to a test relay and measures
 * that the configured delay really applies.
 */
#include "game/console/lag_simulation_window.h"

#include "game/console/dconsole_game.h"
#include "game/match/session/corvex_client.h"
#include "game/support/game_test.h"
#include "game/support/relay_room.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/input/input.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/lockstep/session/online/real_time.h"
#include "platform/relay/client/relay_client.h"

namespace game {
namespace {

using testing::HasSubstr;

class LagSimulationWindowTest : public GameTest {
protected:
    /// Ctrl+Alt and `key`, pressed for a frame.
    static void chord(KeyCode key) {
        // The modifiers go down before the key and come up after it, so both are held whenever the
        // key is. The second step lets the release register, so the same chord can be pressed
        // again.
        for (const auto held : {KeyCode::LeftControl, KeyCode::LeftAlt, key}) InputFeed::key(held, true);
        step();
        for (const auto held : {key, KeyCode::LeftAlt, KeyCode::LeftControl}) InputFeed::key(held, false);
        step();
    }
    static std::size_t windows() { return findObjectsOfType<LagSimulationWindow>().size(); }
    static std::vector<int> lags(const corvex::NetworkSimulation& simulation) {
        return {simulation.incomingLagMs, simulation.outgoingLagMs};
    }

    // Never asked to connect by these tests, so its status reads Disconnected, yet its simulation
    // settings can be edited.
    corvex::RelayClient client{{.nameServer = {"127.0.0.1", 1}}};
};

TEST_F(LagSimulationWindowTest, ADebugBuildsShortcutsWorkTheLagWindowAndTheStatistics) {
    // Set before Initialize, so the shortcuts see a debug build from the start.
    Application::flags().isDebugBuild = true;
    DConsoleGame::Initialize(tracker);
    CorvexClient::setCurrent(&client);
    const auto& simulation = client.networkSimulation();

    // Without the window the lag keys do nothing.
    for (const auto key : {KeyCode::Q, KeyCode::W, KeyCode::E}) chord(key);
    EXPECT_FALSE(simulation.enabled);
    // 100 ms each way is the starting value, which the later sums build on.
    EXPECT_THAT(lags(simulation), testing::ElementsAre(100, 100));

    chord(KeyCode::Alpha1);
    ASSERT_EQ(windows(), 1u);
    chord(KeyCode::Q);
    EXPECT_TRUE(simulation.enabled);
    chord(KeyCode::W);
    // W adds 50 ms to both directions at once: 100 becomes 150.
    EXPECT_THAT(lags(simulation), testing::ElementsAre(150, 150));
    // Four steps of 50 ms from 150 would reach -50, so the last one shows that the lag stops at 0.
    for (int press = 0; press < 4; ++press) chord(KeyCode::E);
    EXPECT_THAT(lags(simulation), testing::ElementsAre(0, 0));
    const auto window = findObjectOfType<LagSimulationWindow>();
    EXPECT_EQ(window->incomingLag->value->text(), "0 ms");
    EXPECT_TRUE(window->simulate->isOn());
    EXPECT_EQ(window->status->text(), "Relay: Disconnected, simulating");

    // A key without Ctrl and Alt is not a shortcut.
    InputFeed::key(KeyCode::Q, true);
    step();
    InputFeed::key(KeyCode::Q, false);
    // The simulation was on, so a plain Q taken for the shortcut would have switched it off.
    EXPECT_TRUE(simulation.enabled);

    chord(KeyCode::Alpha1);
    EXPECT_EQ(windows(), 0u);
    chord(KeyCode::W);
    // With the window closed, W is ignored again, or the lag would now be 50.
    EXPECT_THAT(lags(simulation), testing::ElementsAre(0, 0));

    chord(KeyCode::Alpha2);
    EXPECT_TRUE(DisplaySwitches::showDetrixStats().value());
    chord(KeyCode::Alpha2);
    EXPECT_FALSE(DisplaySwitches::showDetrixStats().value());
}

TEST_F(LagSimulationWindowTest, AReleaseBuildHasNoShortcuts) {
    Application::flags().isDebugBuild = false;
    DConsoleGame::Initialize(tracker);
    CorvexClient::setCurrent(&client);
    chord(KeyCode::Alpha1);
    chord(KeyCode::Alpha2);
    EXPECT_EQ(windows(), 0u);
    EXPECT_FALSE(DisplaySwitches::showDetrixStats().value());
}

TEST_F(LagSimulationWindowTest, TheWindowShowsAndEditsTheCurrentClientsSimulationWithinItsBounds) {
    const auto window = LagSimulationWindow::create();
    step();
    EXPECT_EQ(window->status->text(), "No relay client: nothing to simulate");
    EXPECT_EQ(window->outgoingLag->value->text(), "none");
    EXPECT_FALSE(window->outgoingLag->more->interactable());
    // Emitting the click bypasses the disabled state of the button, so the handler itself has to
    // cope with having no client.
    window->outgoingLag->more->onClick.emit();

    CorvexClient::setCurrent(&client);
    step();
    const auto& simulation = client.networkSimulation();
    // Still the starting value, so the click made without a client left no trace.
    EXPECT_EQ(simulation.outgoingLagMs, 100);
    EXPECT_EQ(window->status->text(), "Relay: Disconnected, not simulating");
    window->outgoingLag->more->onClick.emit();
    window->jitter->more->onClick.emit();
    window->loss->more->onClick.emit();
    window->loss->less->onClick.emit();
    // One step up and two down would fall below zero, so the second shows the lower bound of the
    // loss.
    window->loss->less->onClick.emit();
    window->simulate->setIsOn(true);
    step();
    EXPECT_EQ(simulation.outgoingLagMs, 150);
    // The buttons change one direction each, so the incoming lag stays at 100. The W shortcut
    // raises both.
    EXPECT_EQ(simulation.incomingLagMs, 100);
    EXPECT_EQ(simulation.jitterMs, 10);
    EXPECT_EQ(simulation.lossPercent, 0);
    EXPECT_TRUE(simulation.enabled);
    EXPECT_EQ(window->outgoingLag->value->text(), "150 ms");
    EXPECT_EQ(window->loss->value->text(), "0 %");
    EXPECT_EQ(&window->node().root().scene(), &SceneManager::persistentScene());
}

TEST_F(LagSimulationWindowTest, TheLagSetThroughTheWindowDelaysRelayTraffic) {
    Application::flags().isDebugBuild = true;
    DConsoleGame::Initialize(tracker);
    CurrentRelay current;
    corvex::RelayClient& relay = current.client;
    const auto runUntil = [&](const std::function<bool()>& done) { return current.serveUntil(done); };
    relay.connectToRegion(corvex::CloudRegionCode::eu, "1.0", "lagged");
    ASSERT_TRUE(runUntil([&] { return relay.isConnected(); }));
    // With room for one player the client is alone, and the events it times are its own.
    ASSERT_TRUE(relay.joinOrCreateRoom("lag", {.maxPlayers = 1}));
    ASSERT_TRUE(runUntil([&] { return relay.inRoom(); }));
    int arrived = 0;
    // Counts events with code 7, the one roundTrip sends, so other traffic in the room does not
    // end a measurement.
    relay.addEventHandler([&](std::uint8_t code, const Option<Bytes>&, std::int32_t) { arrived += code == 7; });
    // Sends an event to the client itself and waits for it to come back. The count is read before
    // sending, so an arrival cannot be missed, and the time is real time because the relay does
    // not run on the engine's clock.
    const auto roundTrip = [&] {
        const int before = arrived;
        const double sent = lockstep::realSeconds();
        relay.raiseEvent(7, None, true, corvex::SendOptions::toActors({relay.localPlayer().actor}));
        EXPECT_TRUE(runUntil([&] { return arrived > before; }));
        return lockstep::realSeconds() - sent;
    };

    chord(KeyCode::Alpha1);
    chord(KeyCode::Q);
    chord(KeyCode::W);
    ASSERT_TRUE(relay.networkSimulation().enabled);
    // 150 ms out and 150 ms back.
    EXPECT_GE(roundTrip(), 0.3);
    // Three steps of 50 ms bring 150 back to 0 before Q switches the simulation off.
    for (int press = 0; press < 3; ++press) chord(KeyCode::E);
    chord(KeyCode::Q);
    EXPECT_FALSE(relay.networkSimulation().enabled);
    EXPECT_GE(arrived, 1);
}

} // namespace
} // namespace game
