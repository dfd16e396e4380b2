#pragma once

#include "sim/bots/utility_ai.h"
#include "sim/state/signals/signals.h"
#include "sim/systems/game_system_base.h"

namespace detrix {

/// Writes the input of every bot, and of every player who is not connected.
class BotSystem final : public GameSystemBase, public ISignalOnCharacterCreated {
public:
    /// For developers, and for the whole process: what the utility weights score, as text. It changes nothing.
    static inline UtilityAIDebug editor__utilityAIDebug;

    void FirstOnEnable(Frame& f) override { createConnections(f); }
    void SnapshotLoaded(Frame& f) override { createConnections(f); }
    void GameUpdate(Frame& f) override;
    void OnCharacterCreated(Frame&, Character& character) override { resetBotState(character.botState); }

    /// One tick of one bot. With `onlyMovement` it neither strikes nor uses abilities, and leaves the frame as it is,
    /// so it may run between steps; `input` and `botState` must then be the caller's own.
    static void runBot(Frame& f, const BotStuff& cfg, Character& character, Input& input, Option<FPVector2> forceTarget,
                       BotSystemCache& cache, const ActiveConnections& connections, bool onlyMovement,
                       BotState& botState);
    /// Looks up each difficulty and side once in `cache`.
    static const BotData& botDataForCharacter(const Frame& f, const Character& character, BotSystemCache& cache);
    /// Forgets the path and the timers, but not the aim.
    static void resetBotState(BotState& state);

    const ActiveConnections& connections() const { return connections_; }

private:
    void createConnections(const Frame& f);
    void runAllBots(Frame& f);

    ActiveConnections connections_;
    BotSystemCache cache_;
};

} // namespace detrix
