#pragma once

#include "sim/state/records/game_mode_state.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

/// Teams capture outposts by standing in them, and score at intervals for those they own.
class GameModeConquestSystem final : public GameModeSystem<ConquestSettings>,
                                     public ISignalStartOfFrame,
                                     public ISignalOnTriggerStaticCharacter {
public:
    GameModeConquestSystem() : GameModeSystem(GameMode::Conquest) {}

    static void reset(Frame& f, const ConquestSettings& settings);
    /// Uses up the counts of this step, and gives the team that has just captured the outpost.
    static Option<Team> updateOutpostState(const Frame& f, ConquestOutpostState& outpost);
    /// For one step; positive toward team B's end.
    static FP calculateProgressChange(int32_t teamACount, int32_t teamBCount, const GameConfig::Conquest& config);
    /// Lets the progress of an abandoned outpost drift back.
    static void maybeReduceProgress(const Frame& f, ConquestOutpostState& outpost);
    static void maybeGivePoints(Frame& f, int32_t ownedByTeamA, int32_t ownedByTeamB, int32_t outpostCount);

    void StartOfFrame(Frame& f) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;

private:
    void FirstOnEnableGameMode(Frame& f, const ConquestSettings& settings) override;
    void UpdateGameMode(Frame& f, const ConquestSettings& settings) override;
    void rewardCapture(Frame& f, Team team, int32_t outpostIndex) const;

    /// By outpost, the character slots that touch it in this step.
    FixedArray<BitSet8, 5> charactersNearOutposts_;
};

} // namespace detrix
