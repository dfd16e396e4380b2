/*
 * Moves a cart along a line of nodes by one number in the frame's state, the travelled fraction,
 * from which its position is worked out anew. Each update may change the phase, from Finished
 * through Spawning to Normal, and pushes the cart in Normal. A push counts the characters nearby,
 * rewards them, adjusts the speed and then changes the fraction; at 0 team B scores, and at 1 team
 * A.
 */
#include "sim/systems/modes/payload_system.h"

#include "sim/state/events/events.h"
#include "sim/state/frame_exts.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/values/fp_exts.h"

namespace detrix {
namespace {

PayloadState& stateOf(Frame& f) { return f.Global().gameModeState.payload(); }

/// Puts the cart where the state says, and gives the distance that it has moved.
FP updatePosition(Frame& f, const PayloadSettings& settings) {
    AnchorableBody& cart = settings.anchorableBody(f);
    const FPVector2 position = GameModePayloadSystem::calculatePayloadPosition(stateOf(f).payloadTraveledPercentage,
                                                                               settings.nodes, settings.totalLength);
    // Taken before the position is overwritten. The velocity is the one that covers this move in
    // one step: 0.05 units at a rate of 60 gives 3 units a second.
    const FPVector2 moved = position - cart.transform2D.position;
    cart.dynamicBody.velocity = moved * f.SimulationRate();
    cart.transform2D.position = position;
    return moved.magnitude();
}

void returnToMiddle(Frame& f, const PayloadSettings& settings) {
    PayloadState& state = stateOf(f);
    state.payloadTraveledPercentage = GameModePayloadSystem::MIDDLE;
    state.payloadSpeed = 0;
    updatePosition(f, settings);
    // So that views do not slide it across the map.
    ++settings.anchorableBody(f).incarnationNumber.number;
    state.type = PayloadStateType::Spawning;
}

void finish(Frame& f, const PayloadSettings& settings, Team winner) {
    FrameExts::increaseTeamScore(f, winner, 1);
    for (const Character& character : f.GetAllCharacters()) {
        if (character.team == winner) character.stats(f).score += f.gameConfig().payload.points.teamPayloadDelivery;
    }
    PayloadState& state = stateOf(f);
    state.payloadFinishTime = f.NumberGame() + settings.payloadFinishTime;
    // Counted from the end of the finish phase, not from now: a goal at frame 1000 with settings
    // of 300 and 180 returns the cart at 1300 and puts it in play at 1480.
    state.payloadSpawnTime = state.payloadFinishTime + settings.payloadSpawnTime;
    state.teamACount = 0;
    state.teamBCount = 0;
    state.type = PayloadStateType::Finished;
    f.Events().TeamEvent(TeamEventType::TeamScored, winner, {});
}

void accelerate(Frame& f) {
    const GameConfig::Payload& config = f.gameConfig().payload;
    PayloadState& state = stateOf(f);
    const FP wanted =
        GameModeSystemBase::calculatePayloadSpeed(state.teamACount, state.teamBCount, config.pointDetection);
    // A larger majority changes the speed faster. With a base limit of 1 and 0.5 per player, 3
    // against 1 allows a change of 2 a second, and equal teams still 1.
    const int32_t majority = std::abs(state.teamACount - state.teamBCount);
    const FP limit = config.payloadSpeedMoveTowardsBaseLimit + config.payloadSpeedMoveTowardsPerPlayerLimit * majority;
    state.payloadSpeed = FPExts::moveTowards(state.payloadSpeed, wanted, limit * f.DeltaTime());
}

} // namespace

FPVector2 GameModePayloadSystem::calculatePayloadPosition(FP fraction, const std::vector<FPVector2>& nodes,
                                                          FP totalLength) {
    // The way to go from the first node. For nodes (0,0), (10,0), (10,10), a length of 20 and a
    // fraction of 0.25 it is 15: the first segment covers 10, so the result lies 5 into the
    // second, at (10,5).
    const FP wanted = (1 - fraction) * totalLength;
    FP covered;
    for (size_t index = 1; index < nodes.size(); ++index) {
        const FPVector2 segment = nodes[index] - nodes[index - 1];
        const FP length = segment.magnitude();
        // For fractions up to 1, wanted is not below covered here, so a segment of length 0 fails
        // the test and is never divided by.
        if (wanted < covered + length) return nodes[index - 1] + segment * (wanted - covered) / length;
        covered += length;
    }
    return IListExts::at(nodes, std::ssize(nodes) - 1);
}

void GameModePayloadSystem::FirstOnEnableGameMode(Frame& f, const PayloadSettings& settings) {
    PayloadState& state = stateOf(f);
    state.payloadTraveledPercentage = MIDDLE;
    state.payloadSpawnTime = f.NumberGame() + settings.payloadSpawnTime;
    state.type = PayloadStateType::Spawning;
}

void GameModePayloadSystem::UpdateGameMode(Frame& f, const PayloadSettings& settings) {
    simpleUpdate(f, settings.playerRespawnTime);
    managePayload(f, settings);
}

void GameModePayloadSystem::managePayload(Frame& f, const PayloadSettings& settings) {
    PayloadState& state = stateOf(f);
    // Cleared in every phase, so that the counts are zero unless push fills them again.
    state.teamACount = 0;
    state.teamBCount = 0;
    if (state.type == PayloadStateType::Finished && f.NumberGame() >= state.payloadFinishTime) {
        returnToMiddle(f, settings);
    }
    // Comes after the return to the middle, which sets Spawning, so a spawn time already reached
    // puts the cart in play in the same step.
    if (state.type == PayloadStateType::Spawning && f.NumberGame() >= state.payloadSpawnTime) {
        state.type = PayloadStateType::Normal;
    }
    const bool isInPlay = state.type == PayloadStateType::Normal;
    settings.anchorableBody(f).dynamicBody.enabled = isInPlay;
    if (isInPlay) push(f, settings);
}

void GameModePayloadSystem::push(Frame& f, const PayloadSettings& settings) {
    PayloadState& state = stateOf(f);
    calculateTeamCounts(f, settings.anchorableBody(f).transform2D.position,
                        f.gameConfig().payload.pointDetection.detectionRadius, nearCart_);
    state.teamACount = static_cast<uint8_t>(nearCart_.count(Team::A));
    state.teamBCount = static_cast<uint8_t>(nearCart_.count(Team::B));
    rewardPresence(f, Team::A);
    rewardPresence(f, Team::B);

    accelerate(f);
    const FP progress = state.payloadSpeed * f.DeltaTime() / settings.totalLength;
    state.payloadTraveledPercentage += progress;
    if (state.payloadTraveledPercentage <= 0) return finish(f, settings, Team::B);
    if (state.payloadTraveledPercentage >= 1) return finish(f, settings, Team::A);

    const FP distance = updatePosition(f, settings);
    if (progress == 0) return;
    // The direction of motion decides, not the majority: the speed changes gradually, so the cart
    // can still roll towards team A's goal while more of team B stand near it, and team A then
    // gets the credit.
    for (const Character* pusher : nearCart_.of(progress > 0 ? Team::A : Team::B)) {
        f.checkStandardQuest(*pusher, StandardQuestType::MovePayload, distance);
    }
}

void GameModePayloadSystem::rewardPresence(Frame& f, Team team) const {
    const GameConfig::Payload::Points& points = f.gameConfig().payload.points;
    const Option<Team> owner = payloadOwningTeam(f);
    GameConfig::PointsFor perSecond = points.perSecondNearPayloadNoAdvantage;
    if (owner) {
        perSecond =
            owner.get() == team ? points.perSecondNearPayloadYourAdvantage : points.perSecondNearPayloadEnemyAdvantage;
    }
    for (const Character* character : nearCart_.of(team)) (perSecond * f.DeltaTime()).apply(*character, f);
}

} // namespace detrix
