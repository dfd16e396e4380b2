/*
 * Runs the bots once per tick and writes their inputs. Each driven character gets its bot data,
 * then moves, strikes, shoots and uses abilities, in an order that matters because later steps
 * read the movement. The same path serves a preview between steps, which takes its own state and
 * random numbers so that the frame is left alone. What all bots share lies in one cache, which is
 * emptied when the map or its data may have changed.
 */
#include "sim/bots/bot_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/bots/bot_combat.h"
#include "sim/bots/bot_movement.h"
#include "sim/data/match/runtime_config.h"
#include "sim/data/match/runtime_player.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_context.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/clock.h"
#include "sim/systems/modes/tutorial_system.h"

namespace detrix {
namespace {

// A character without a team is treated as one of team A wherever bot data or switches go by side.
Team teamOrA(const Character& character) { return character.team.getOrElse(Team::A); }

const DeveloperSwitches& switches(const Frame& f) { return f.runtimeConfig().Switches; }

bool isDriven(const Frame& f, const Character& character) {
    return character.isAiControlled(f) || switches(f).botsDriveEveryCharacter();
}

Option<FPVector2> forcedTarget(const Frame& f) {
    // A node set in the editor goes before the developer switch.
    const EditorTestingArgs* args = f.maybeEditorTestingArgs();
    if (!args || !args->targetNodeOverride) return switches(f).ForcedTarget;
    return some(f.mapExtras().waypoints.node(args->targetNodeOverride.get()).position(f));
}

const BotData& botDataOf(const Frame& f, int32_t difficulty, Team team, BotSystemCache& cache) {
    const void* database = assetLookup::installed();
    // The map and the asset database are part of the key, since data found under one must not be
    // handed out under another.
    const MapExtraData* extras = &f.mapExtras();
    for (const BotSystemCache::KnownBotData& known : cache.botDatas)
        if (known.difficulty == difficulty && known.team == team && known.extras == extras &&
            known.database == database)
            return *known.data;
    // Entries of another map or database go before the new one is added: their pointers may no
    // longer be good, and the list would grow with each change.
    std::erase_if(cache.botDatas, [&](const BotSystemCache::KnownBotData& known) {
        return known.extras != extras || known.database != database;
    });
    const BotData& data = f.getBotData(difficulty, team);
    cache.botDatas.push_back({database, extras, difficulty, team, &data});
    return data;
}

/// None while the bot is to keep following its path.
Option<TacticalDecision> replan(const BotTick& bot) {
    // A bot without a node, as after a reset, decides at once instead of waiting for its turn.
    if (bot.state.currentWaypointIdx != WAYPOINT_NONE && !isTurnOf(bot.f, bot.you, bot.cfg.tactical.makeDecisionEvery))
        return None;
    const MoveToOption& teamB = switches(bot.f).TeamBMoveTo;
    const bool overridden = teamOrA(bot.you) == Team::B && teamB;
    const MoveToOption& weights = overridden ? teamB : bot.cfg.tactical.maybeMoveTo;
    // Without weights the fixed rules of the mode decide; with them, the scores of the utility AI.
    if (!weights) return some(makeTacticalDecision(bot));
    return some(TacticalDecision{calculate(weights.get(), bot.f, bot.you, BotSystem::editor__utilityAIDebug)});
}

void countFacing(const BotTick& bot) {
    const MovementType movement = bot.input.movementType();
    // Compares the chosen movement with where the character faces now. Standing still does not end
    // the count.
    const bool keepsFacing = movement == MovementType::Still ||
                             movement == (bot.you.isFacingRight ? MovementType::Right : MovementType::Left);
    bot.state.framesFacingThisDirection = keepsFacing ? bot.state.framesFacingThisDirection + 1 : 0;
}

} // namespace

void BotSystem::createConnections(const Frame& f) {
    connections_ = ActiveConnections(static_cast<size_t>(f.mapExtras().waypoints.totalConnections));
    // Runs on enabling and after a snapshot is loaded, when what the caches hold may belong to
    // another state of the match.
    cache_.waypointIndex.askAgain();
    cache_.botDatas.clear();
}

void BotSystem::GameUpdate(Frame& f) {
    if (f.NumberGame() == 0 || FrameExts::matchEnded(f)) return;
    // Must come before the bots, whose path searches read the connections.
    connections_.update(f, cache_.waypointIndex);
    runAllBots(f);
}

void BotSystem::runAllBots(Frame& f) {
    // The payload has moved since the last tick; the first bot to ask works it out for the rest.
    cache_.payloadHasValue = false;
    for (Character& character : f.GetAllCharacters()) {
        if (!isDriven(f, character)) {
            // Cleared on every tick that someone else steers, so a bot that takes over starts
            // without an old path.
            resetBotState(character.botState);
            continue;
        }
        try {
            runBot(f, botDataForCharacter(f, character, cache_).configuration, character, f.input(character),
                   forcedTarget(f), cache_, connections_, false, character.botState);
        } catch (const std::exception& failure) {
            // One failing bot must not stop the others. With its path forgotten, it decides afresh
            // on the next tick.
            gameLog().error(failure.what());
            resetBotState(character.botState);
        }
    }
}

void BotSystem::runBot(Frame& f, const BotStuff& cfg, Character& character, Input& input, Option<FPVector2> forceTarget,
                       BotSystemCache& cache, const ActiveConnections& connections, bool onlyMovement,
                       BotState& botState) {
    // Nothing carries over from the last tick: a button that is to stay down must be written
    // again.
    input = {};
    if (onlyMovement) {
        // A preview does not go through `runAllBots`, so it has to drop the old payload position
        // itself.
        cache.payloadHasValue = false;
        cache.waypointIndex.askAgain();
    }
    // A preview draws from the cache's generator. Drawing from the character's or the frame's
    // would move them on and change what the match does next.
    const BotTick bot{f,
                      character,
                      cfg,
                      input,
                      botState,
                      onlyMovement ? cache.rng : character.rng(),
                      onlyMovement ? cache.rng : f.RNG(),
                      cache,
                      connections};

    const TutorialSettings* tutorial = FrameExts::isTutorial(f);
    // A target forced from outside goes before the tutorial's own.
    if (tutorial && !forceTarget) {
        forceTarget = some(onlyMovement ? GameModeTutorialSystem::previewBotDecision(f, character, *tutorial, cache.rng)
                                        : GameModeTutorialSystem::botDecision(f, character, *tutorial));
    }
    // A forced target is applied every tick and skips the planning; movement ignores the repeats.
    runBotMovement(bot, forceTarget ? some(TacticalDecision{forceTarget.get()}) : replan(bot));

    if (tutorial) {
        input.aim = Input::defaultAim;
    } else {
        if (!onlyMovement) runBotMeleeAttacks(bot);
        if (!input.pickUpWeapon.isDown()) runBotShooting(bot);
    }
    if (onlyMovement) return;
    runBotAbilities(bot);
    // Stands after the movement, which it reads, and is skipped by a preview.
    countFacing(bot);
}

const BotData& BotSystem::botDataForCharacter(const Frame& f, const Character& character, BotSystemCache& cache) {
    const Team team = teamOrA(character);
    if (character.isBot()) {
        const EditorTestingArgs* args = f.maybeEditorTestingArgs();
        // An override belongs to a side, so it replaces the data of all its bots whatever their
        // difficulty.
        const BotData* forced = !args ? nullptr : team == Team::B ? args->maybeTeamBOverride : args->maybeTeamAOverride;
        return forced ? *forced : botDataOf(f, f.serverGameData().botDifficulty(character.type.id), team, cache);
    }
    const RuntimePlayer* player = character.getPlayerData(f);
    // A player whose user is not known to the server data falls through to the default bot.
    if (const ServerPlayerData* user = player ? f.serverGameData().tryUser(player->userId) : nullptr)
        return botDataOf(f, user->botDifficulty, team, cache);
    return *f.gameConfig().defaultBotData->default_();
}

void BotSystem::resetBotState(BotState& state) {
    // So far off that the first step counts as movement and starts the stuck clock, and that the
    // first real target differs from it and gets its node looked up.
    constexpr FPVector2 nowhere{FP::usableMin, FP::usableMin};
    state.mustJumpUntil = state.noMovementUntil = 0;
    state.startedJump = false;
    state.currentWaypointIdx = state.nextTargetWaypointIdx = state.finalTargetWaypointIdx = WAYPOINT_NONE;
    state.recordedPosition = nowhere;
    state.movementTarget = nowhere;
    state.positionRecordedAt = state.nextFrameUseAbility = state.nextFrameCheckMelee = 0;
}

} // namespace detrix
