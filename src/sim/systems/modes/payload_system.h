#pragma once

#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// The team with more characters near the cart drives it along its track, and scores when it reaches that team's end.
class GameModePayloadSystem final : public GameModeSystem<PayloadSettings> {
public:
    static constexpr FP MIDDLE = 0.5_fp;

    GameModePayloadSystem() : GameModeSystem(GameMode::Payload) {}

    /// A fraction of 1 is the first node, team A's goal; 0 is the last. Throws without nodes.
    static FPVector2 calculatePayloadPosition(FP fraction, const std::vector<FPVector2>& nodes, FP totalLength);

private:
    void FirstOnEnableGameMode(Frame& f, const PayloadSettings& settings) override;
    void UpdateGameMode(Frame& f, const PayloadSettings& settings) override;

    void managePayload(Frame& f, const PayloadSettings& settings);
    void push(Frame& f, const PayloadSettings& settings);
    void rewardPresence(Frame& f, Team team) const;

    /// Good only within `push`.
    TeamsNearby nearCart_;
};

} // namespace detrix
