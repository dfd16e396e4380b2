#pragma once

#include "game/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"

namespace corvex {
struct NetworkSimulation;
}

namespace game {

/// One setting of the lag window: its value, and the buttons that lower and raise it by `step`.
class LagSettingRow final : public SceneComponent {
public:
    Handle<Text> value;
    Handle<Button> less, more;
    int step = 50;
    /// After the number, such as " ms".
    std::string unit;
    QEL_FIELDS(required(value), required(less), required(more), step, unit)
};

/// A window over the network simulation of the current relay client: whether it is on, the lag each way and the
/// jitter in milliseconds, and the share of unreliable messages lost. It shows the settings as they are in every
/// frame, so that a change made elsewhere shows too. Without a relay client it says so and changes nothing.
class LagSimulationWindow final : public SceneComponent {
public:
    static constexpr std::string_view TEMPLATE_PATH = "templates/console/lag_simulation_window";
    /// The lag that a press of a lag button or shortcut adds or takes away.
    static constexpr int LAG_STEP_MS = 50;

    Handle<Text> status;
    Handle<Toggle> simulate;
    Handle<LagSettingRow> incomingLag, outgoingLag, jitter, loss;
    QEL_FIELDS(required(status), required(simulate), required(incomingLag), required(outgoingLag), required(jitter),
               required(loss))

    /// A new window on its own node, which outlives scenes.
    static Handle<LagSimulationWindow> create();

    /// The settings of the current relay client; null without one.
    static corvex::NetworkSimulation* simulation();
    /// Raises both lags by `deltaMs`, or lowers them; neither goes below 0.
    static void changeLag(corvex::NetworkSimulation& simulation, int deltaMs);
    /// "Relay: {state}", and whether it simulates; or that there is no relay client.
    static std::string statusOf();

    /// Shows the settings as they are now.
    void refresh();

private:
    void start() override;
    void update() override { refresh(); }
};

} // namespace game
