/*
 * Connects one match's simulation to the objects that show it, by two paths. Events raised by the
 * game arrive through the handlers that wireEvents registers, while the update methods are called
 * from outside with the frames to show. Both paths use the parts that the constructor makes, and
 * the stored mode decides which of the map's objects are touched. Handlers read the stored events_
 * when an event arrives, not when they are wired.
 */
#include "game/match/world/world_views.h"

#include "game/components/effects/scene_effects.h"
#include "game/match/loading/game_map_data.h"
#include "game/match/session/match_channel.h"
#include "game/match/world/team_components.h"
#include "reactive/log/log.h"
#include "sim/state/events/event_types.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/game_mode_system.h"

namespace game {

// entities_ reads areaEffect out of init.mobs here, before the body moves init.mobs into the mob
// controller; the reverse order would read a moved-from object.
WorldViews::WorldViews(Init init)
    : map_(init.map), mode_(init.mode), fireSound_(init.fireSound), entities_(init.mobs.areaEffect) {
    // pooledParticles, charactersData and tracker are dereferenced unchecked, so they must be set
    // although Init defaults them to null.
    mobs_ = std::make_unique<MobController>(*init.pooledParticles, *init.charactersData, std::move(init.mobs),
                                            *init.tracker);
    TeamComponents::initGameModeEvents(init.mode, init.playersInTeam);
    if (init.mode == GameMode::Conquest) {
        // A map without outposts is only logged: the loop below then adds nothing, and the later
        // updates have no outpost to visit.
        if (map_->cqKestrumData.outposts.empty())
            vrk::Log::d().error("You need to bake map and have conquest outposts setup for this gamemode to work!");
        // Keeps the order of the map's list, because updateModeObjects pairs outposts with the
        // simulation's states by index.
        for (const auto& outpost : map_->cqKestrumData.outposts)
            outposts_.push_back(std::make_unique<ConquestOutpost::Init>(outpost, init.spawnIndicator));
    }
    if (init.mode == GameMode::Tutorial && map_->tutorialKestrumData.maybeConquestOutpost)
        tutorialOutpost_ = std::make_unique<ConquestOutpost::Init>(map_->tutorialKestrumData.maybeConquestOutpost,
                                                                   init.spawnIndicator);
}

void WorldViews::initMap(const Frame& verifiedFrame) { entities_.initMap(verifiedFrame); }

void WorldViews::wireEvents(DetrixGame& game, Events events) {
    // Stored before any handler is registered, since the handlers reach it through this. handlers_
    // is only appended to, so a second call would leave the first set of handlers active beside
    // the new one.
    events_ = std::move(events);
    const IDeterministicGame* mine = &game;
    // Only this match's events reach its views; what one view throws does not stop the others.
    const auto on = [this, mine]<class Event>(std::function<void(const Event&, DetrixGame&)> handler) {
        handlers_.push_back(OnRaisedFromGame<Event>([mine, handler](const Event& event, IDeterministicGame& g) {
            // Compared before the conversion to DetrixGame below, so that conversion is only made
            // for this match's own game.
            if (&g != mine) return;
            try {
                handler(event, IDeterministicGameExts::dtx(g));
            } catch (...) {
                vrk::Log::d().error(std::current_exception());
            }
        }));
    };
    on.operator()<EventDestroyBakedEntity>([this](const auto& e, DetrixGame&) { onDestroyBakedEntity(e); });
    on.operator()<EventDestroyAnchorableBody>([this](const auto& e, DetrixGame&) { onDestroyAnchorableBody(e); });
    // The local team is asked for at each event, as it can change during the match; without a
    // callback it counts as none.
    on.operator()<EventTeamEvent>(
        [this](const auto& e, DetrixGame&) { onTeamEvent(e, events_.localTeam ? events_.localTeam() : None); });
    on.operator()<EventGainedConquestScore>([this](const auto& e, DetrixGame&) { onGainedConquestScore(e); });
    on.operator()<EventMobDied>([this](const auto& e, DetrixGame& g) { mobs_->onMobDied(e, g); });
    on.operator()<EventMobEffect>([this](const auto& e, DetrixGame& g) { mobs_->onMobEffect(e, g); });
    on.operator()<EventMobDamaged>([this](const auto& e, DetrixGame& g) { mobs_->onMobDamaged(e, g); });
    on.operator()<EventWeaponShot>([this](const auto& e, DetrixGame&) { onWeaponShot(e.shooter); });
    on.operator()<EventReloadWeapon>([this](const auto& e, DetrixGame&) { onWeaponReload(e.shooter); });
    // The last step of a tutorial has no end of its own, so its words would stay over the victory screen.
    on.operator()<EventMatchEnded>([](const auto&, DetrixGame&) { TutorialControl::hideEveryDialog(); });
    // The step handlers below dereference localInput unchecked, so none of them is registered
    // without one. The match-end handler above does not need it and is wired in either case.
    if (!events_.localInput) return;
    // Called once per event, so each event goes to the controls enabled at that moment, not to
    // those present at wiring.
    const auto controls = [] { return TutorialControl::instances().snapshot(); };
    // At info, a few lines a tutorial: what a player's walk through it waits on.
    const auto tell = [](std::string_view text, std::int32_t step) { vrk::Log::d().info(format(text, step)); };
    on.operator()<EventTutorialStepStarted>([this, controls, tell](const auto& e, DetrixGame& g) {
        tell("Tutorial step started: {0}", e.currentStepIndex);
        // The flag is false for a step's start and true for its end. This comes before the
        // controls, so it has already happened if one of them throws.
        MatchChannel::tutorialStep(e.currentStepIndex, false);
        for (const auto& c : controls())
            c->onTutorialStepStarted(e, *events_.localInput, g, events_.isReplay, events_.highlight);
    });
    on.operator()<EventTutorialStepEnded>([this, controls, tell](const auto& e, DetrixGame&) {
        tell("Tutorial step ended: {0}", e.currentStepIndex);
        MatchChannel::tutorialStep(e.currentStepIndex, true);
        for (const auto& c : controls())
            c->onTutorialStepEnded(e, *events_.localInput, events_.onAnalyticsStep, events_.isReplay,
                                   events_.highlight);
    });
    on.operator()<EventTutorialPlayerArrivedAtStepStartTrigger>([this, controls, tell](const auto& e, DetrixGame&) {
        tell("Tutorial player arrived at start trigger: {0}", e.stepIndex);
        for (const auto& c : controls())
            c->onTutorialPlayerArrivedAtStepStartTrigger(e, *events_.localInput, events_.onAnalyticsStep,
                                                         events_.isReplay, events_.highlight);
    });
    on.operator()<EventTutorialHint>([controls](const auto& e, DetrixGame&) {
        for (const auto& c : controls()) c->onTutorialHint(e);
    });
}

void WorldViews::updateStatics(const Frame& current) const {
    StaticColliderEffects::updateAll(current);
    StaticTrigger::updateAll(current);
}

// Without a local character nothing here runs, the fire sounds included.
void WorldViews::updateHarvestFiresAndTurrets(const Frame& current, const Character* localCharacter) {
    if (!localCharacter) return;
    if (mode_ == GameMode::Harvest && localCharacter->team.isSome()) {
        const auto* settings = FrameExts::isHarvest(current);
        if (map_->harvestKestrumData && settings) {
            const auto& harvest = current.Global().gameModeState.harvest();
            const auto& spawn = settings->spawnPosition;
            // Worked out again from the frame number and spawnAt on each call, so nothing about
            // the spawn is remembered between calls here.
            map_->harvestKestrumData->setInPreSpawn(
                map_->harvestKestrumData->isPreSpawn(current.NumberGame(), harvest.spawnAt),
                {spawn.x.asFloat(), spawn.y.asFloat()});
        }
    }
    // Outside the harvest block, so it runs in every mode.
    FireSounds::update(fireSound_);
    components::Turret::updateAll(current, *localCharacter);
}

void WorldViews::updateModeObjects(const DetrixGame& game, Option<Team> localTeam) {
    const Frame* current = game.Frames().Current;
    if (!current) return;
    // Nobody has a team in a tutorial, where the outpost counts the player as team A and the guides as team B.
    if (tutorialOutpost_)
        tutorialOutpost_->update(current->Global().gameModeState.tutorial().maybeConquestOutpostState,
                                 localTeam.getOrElse(Team::A));
    // All that follows is shown relative to the local team, so without one these objects are left
    // as they were last updated.
    if (localTeam.isNone()) return;
    const Team team = localTeam.get();
    if (mode_ == GameMode::Payload && map_->payloadKestrumData.payload) {
        const auto& payload = map_->payloadKestrumData.payload;
        // The owner comes from the current frame but the rest of the payload from the verified
        // one. While there is no verified frame, only the owner is updated.
        payload->updateOwningTeam(GameModeSystemBase::payloadOwningTeam(*current), team);
        if (const Frame* verified = game.Frames().Verified) payload->update(*verified);
    }
    if (mode_ == GameMode::CaptureTheFlag) {
        const auto& gates = map_->ctfKestrumData;
        if (const auto* settings = FrameExts::isCaptureTheFlag(*current); settings && gates.teamA && gates.teamB) {
            const auto state = GameModeCTFSystem::ctfState(*current, *settings);
            // Each gate gets its own flag's state and whether it belongs to the local team: for a
            // player of team B, gate A gets false with flagA and gate B gets true with flagB.
            gates.teamA->update(team == Team::A, state.flagA);
            gates.teamB->update(team == Team::B, state.flagB);
        }
    }
    if (mode_ == GameMode::Conquest) {
        const auto& states = current->Global().gameModeState.conquest().outpostsStates;
        // Stops at the shorter of the two lists: with three outposts and two states, indices 0 and
        // 1 are updated and the third outpost is left alone.
        for (std::size_t i = 0; i < outposts_.size() && i < static_cast<std::size_t>(states.size()); ++i)
            outposts_[i]->update(states[i], team);
    }
}

void WorldViews::updateTeamComponents(Option<Team> shownTeam) const {
    // When no team is shown, the one set earlier stays in place, and the update event below still
    // fires.
    if (shownTeam.isSome()) TeamComponents::setYourTeam(shownTeam.get());
    TeamComponents::invokeOnUpdate(mode_);
}

void WorldViews::onTeamEvent(const EventTeamEvent& event, Option<Team> localTeam) const {
    if (event.type != TeamEventType::TeamScored) return;
    if (mode_ == GameMode::CaptureTheFlag) {
        if (const auto gate = map_->ctfKestrumData.of(event.team))
            gate->scored(localTeam.isSome() && localTeam.get() == event.team);
    } else if (mode_ == GameMode::BombingRun) {
        // The scoring team is turned into its opponent: a score by team A plays at team B's gate.
        // A map that lacks the gate plays nothing.
        if (const auto gate = map_->brKestrumData.of(TeamExts::enemyTeam(event.team))) gate->scored();
    }
}

void WorldViews::onGainedConquestScore(const EventGainedConquestScore& event) const {
    // The event is not matched to one outpost: all of them get the points. outposts_ is filled
    // only in conquest and tutorialOutpost_ only in a tutorial, so at most one of these two lines
    // has an effect.
    for (const auto& outpost : outposts_) outpost->gainedScore(event.points, true);
    if (tutorialOutpost_) tutorialOutpost_->gainedScore(event.points, false);
}

// The type is tested before data is read, because it tells which reference data holds. A
// character's shot is accepted without any action here, and any other type is logged as an error.
void WorldViews::onWeaponShot(const ShooterRef& shooter) const {
    if (shooter.type == ShooterRefType::Mob)
        mobs_->shot(shooter.data.get<EntityRefMob>());
    else if (shooter.type == ShooterRefType::Turret)
        components::Turret::onShot(shooter.data.get<EntityRefTurret>());
    else if (shooter.type != ShooterRefType::Character)
        vrk::Log::d().error(format("Unknown shooter type: {0}", static_cast<std::int32_t>(shooter.type)));
}

void WorldViews::onWeaponReload(const ShooterRef& shooter) const {
    // Reloads of other shooters are dropped without a log line.
    if (shooter.type == ShooterRefType::Turret) components::Turret::onReload(shooter.data.get<EntityRefTurret>());
}

} // namespace game
