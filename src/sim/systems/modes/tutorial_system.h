#pragma once

#include "sim/state/records/game_mode_state.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/modes/game_mode_system.h"

namespace detrix {

class SystemDependencies;

/// Leads the player through the map's steps, each from a start trigger to an end trigger, with a bot as the guide.
class GameModeTutorialSystem final : public GameModeSystem<TutorialSettings>,
                                     public ISignalOnTriggerStaticCharacter,
                                     public ISignalCommandArrived {
public:
    static constexpr int32_t startNextStepAtNotSet = neverFrame;

    explicit GameModeTutorialSystem(SystemDependencies& dependencies)
        : GameModeSystem(GameMode::Tutorial), dependencies_(dependencies) {}

    /// Where the guide is to go. It paces between the step's two points, and raises a hint whenever it reaches one.
    static FPVector2 botDecision(Frame& f, const Character& bot, const TutorialSettings& settings);
    /// The same answer, but the frame stays as it is and no hint is raised.
    static FPVector2 previewBotDecision(const Frame& f, const Character& bot, const TutorialSettings& settings,
                                        RNGSession& rng);

    void GameControllerInitialized(Frame& f) override;
    void OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) override;
    void CommandArrived(Frame& f, int32_t player, const Command& command) override;

private:
    void FirstOnEnableGameMode(Frame& f, const TutorialSettings& settings) override;
    void UpdateGameMode(Frame& f, const TutorialSettings& settings) override;
    bool checkIfMatchEnds(Frame& f) override;

    void startNextStep(Frame& f, const TutorialSettings& settings);
    void updateOutpost(Frame& f, const TutorialSettings& settings);
    /// Ends the current step, unless the character that asks for it lacks the step's weapon.
    void maybeProgressToNextStep(Frame& f, const TutorialSettings& settings, const Character* maybeCharacter);
    void activateEffects(Frame& f, const TutorialSettings& settings, int32_t first, int32_t end);

    SystemDependencies& dependencies_;
    RngCache rngCache_;
};

} // namespace detrix
