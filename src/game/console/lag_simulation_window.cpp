/*
 * Lets a developer read and change the relay client's network simulation while the game runs. The
 * start method wires the controls to writes into the client's settings, and refresh copies the
 * settings back into the controls in every frame, so the window holds no settings itself. Both
 * directions ask simulation for the current client each time, which lets the client come, go or be
 * replaced while the window is open.
 */
#include "game/console/lag_simulation_window.h"

#include <algorithm>

#include "game/match/session/corvex_client.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "platform/relay/client/relay_client.h"

namespace game {
namespace {

/// Lets a row's buttons change one setting by its step, kept between `low` and `high`.
void bind(LagSettingRow& row, int corvex::NetworkSimulation::*setting, int low, int high) {
    // The step is copied when the row is bound, while the client is looked up at each press. With
    // a step of 50, lowering a value of 30 gives -20, which the clamp turns into 0.
    const auto change = [setting, low, high, step = row.step](int sign) {
        if (auto* simulation = LagSimulationWindow::simulation()) {
            auto& value = simulation->*setting;
            value = std::clamp(value + sign * step, low, high);
        }
    };
    row.less->onClick.add([change] { change(-1); });
    row.more->onClick.add([change] { change(1); });
}

void show(LagSettingRow& row, const corvex::NetworkSimulation* simulation, int corvex::NetworkSimulation::*setting) {
    row.value->setText(simulation ? format("{0}{1}", simulation->*setting, row.unit) : "none");
    row.less->setInteractable(simulation != nullptr);
    row.more->setInteractable(simulation != nullptr);
}

} // namespace

Handle<LagSimulationWindow> LagSimulationWindow::create() {
    const auto window = instantiate(Resources::require<LagSimulationWindow>(TEMPLATE_PATH));
    dontDestroyOnLoad(window->node());
    window->node().setActive(true);
    return window;
}

corvex::NetworkSimulation* LagSimulationWindow::simulation() {
    auto* client = CorvexClient::current();
    return client ? &client->networkSimulation() : nullptr;
}

void LagSimulationWindow::changeLag(corvex::NetworkSimulation& simulation, int deltaMs) {
    // Each lag is held at 0 on its own, so lowering can change the gap between them: 30 and 80
    // lowered by 50 become 0 and 30, and raising them by 50 again gives 50 and 80.
    simulation.incomingLagMs = std::max(simulation.incomingLagMs + deltaMs, 0);
    simulation.outgoingLagMs = std::max(simulation.outgoingLagMs + deltaMs, 0);
}

std::string LagSimulationWindow::statusOf() {
    auto* client = CorvexClient::current();
    if (!client) return "No relay client: nothing to simulate";
    return format("Relay: {0}, {1}", client->state(),
                  client->networkSimulation().enabled ? "simulating" : "not simulating");
}

void LagSimulationWindow::start() {
    using Settings = corvex::NetworkSimulation;
    bind(*incomingLag, &Settings::incomingLagMs, 0, 10'000);
    bind(*outgoingLag, &Settings::outgoingLagMs, 0, 10'000);
    bind(*jitter, &Settings::jitterMs, 0, 10'000);
    bind(*loss, &Settings::lossPercent, 0, 100);
    simulate->onValueChanged.add([](bool on) {
        if (auto* settings = simulation()) settings->enabled = on;
    });
    refresh();
}

void LagSimulationWindow::refresh() {
    using Settings = corvex::NetworkSimulation;
    const auto* settings = simulation();
    status->setText(statusOf());
    // Without the silent setter, showing a change made elsewhere would call the listener from
    // start and write the setting again.
    simulate->setIsOnWithoutNotify(settings && settings->enabled);
    simulate->setInteractable(settings != nullptr);
    show(*incomingLag, settings, &Settings::incomingLagMs);
    show(*outgoingLag, settings, &Settings::outgoingLagMs);
    show(*jitter, settings, &Settings::jitterMs);
    show(*loss, settings, &Settings::lossPercent);
}

} // namespace game
