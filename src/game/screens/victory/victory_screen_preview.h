#pragma once

#include "game/screens/victory/victory_screen.h"

namespace game {

/// Opens a victory screen with sample players, for looking at its layout without playing a match.
class VictoryScreenPreview final : public SceneComponent {
public:
    Handle<VictoryScreen> screen;
    bool hasTeams = true;
    MatchFinished::WinStatus result = MatchFinished::WinStatus::Won;
    std::int32_t teamAScore = 42, teamBScore = 17;
    /// Players on each side; without teams, all.
    std::int32_t players = 4;
    QEL_FIELDS(screen, hasTeams, result, teamAScore, teamBScore, players)

    const VictoryScreen::Init* init() const { return init_.get(); }

protected:
    void start() override;

private:
    std::unique_ptr<VictoryScreen::Init> init_;
    DisposableTracker tracker_;
};

} // namespace game
