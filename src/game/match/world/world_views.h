#pragma once

#include <memory>

#include "game/match/mobs/mob_controller.h"
#include "game/match/world/baked_entities.h"
#include "game/match/world/map_world.h"
#include "game/match/world/tutorial.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/records/shooter_ref.h"

namespace game {

class GameMapData;

/// The map's world as one match's view shows it: its bodies and platforms, mobs, turrets, triggers and colliders, and
/// the objects of its mode. The game controller builds it with the match's view and calls it in its own order.
class WorldViews {
public:
    struct Init {
        Handle<GameMapData> map;
        /// The server's mode and team size.
        GameMode mode{};
        PlayersInTeam playersInTeam{};
        PooledParticlesController* pooledParticles = nullptr;
        const MobController::CharactersData* charactersData = nullptr;
        MobController::Collaborators mobs;
        /// The floating numbers of conquest's outposts.
        ConquestOutpost::Init::SpawnIndicator spawnIndicator;
        /// Kept going at each burning fire; may be null.
        Handle<GameplaySoundContinuous> fireSound;
        IDisposableTracker* tracker = nullptr;
    };

    /// What the handlers of `wireEvents` need of the match.
    struct Events {
        /// The local character's team; none while it has none.
        std::function<Option<Team>()> localTeam;
        /// For the tutorial's events; they are ignored without it.
        ILocalInput* localInput = nullptr;
        bool isReplay = false;
        HighlightUIElements highlight;
        OnAnalyticsStep onAnalyticsStep;
    };

    /// Fires the mode events' `init` and makes one runtime part per outpost of a conquest or tutorial match.
    explicit WorldViews(Init init);
    WorldViews(const WorldViews&) = delete;

    /// Hears the events of `game` that these views show, until they go: destroyed bodies, team scores, conquest
    /// points, mobs, the shots and reloads of mobs and turrets, the tutorial's steps and hints, and the match's end,
    /// which closes the tutorial's dialog. A handler that throws is logged and the others still run.
    void wireEvents(DetrixGame& game, Events events);

    /// On the first view update whose verified frame has started the pre-game.
    void initMap(const Frame& verifiedFrame);
    /// The bodies and platforms.
    void updateEntities(const DetrixGame& game) { entities_.updateAll(game); }
    void updateMobs(const DetrixGame& game, EntityRefMob assassinTarget) { mobs_->update(game, assassinTarget); }
    /// The static colliders, then the static triggers.
    void updateStatics(const Frame& current) const;
    /// The harvest spawn and the fire sounds, then the turrets; `localCharacter` is null while there is none.
    void updateHarvestFiresAndTurrets(const Frame& current, const Character* localCharacter);
    /// The payload, the capture-the-flag gates and the outposts, for the local character's team; the tutorial's
    /// outpost also without one, for the player's side.
    void updateModeObjects(const DetrixGame& game, Option<Team> localTeam);
    /// What the player controller does: the team sprites and events for the shown character's team, then the mode
    /// events' `onUpdate`.
    void updateTeamComponents(Option<Team> shownTeam) const;

    void onDestroyBakedEntity(const EventDestroyBakedEntity& event) { entities_.onDestroyBakedEntity(event); }
    void onDestroyAnchorableBody(const EventDestroyAnchorableBody& event) { entities_.onDestroyAnchorableBody(event); }
    /// A score in capture the flag restarts the scoring team's gate; one in bombing run plays at the other gate.
    void onTeamEvent(const EventTeamEvent& event, Option<Team> localTeam) const;
    void onGainedConquestScore(const EventGainedConquestScore& event) const;
    /// Shots and reloads of mobs and turrets.
    void onWeaponShot(const ShooterRef& shooter) const;
    void onWeaponReload(const ShooterRef& shooter) const;

    MobController& mobs() { return *mobs_; }
    BakedDetrixEntityController& entities() { return entities_; }
    const std::vector<std::unique_ptr<ConquestOutpost::Init>>& outposts() const { return outposts_; }
    const std::unique_ptr<ConquestOutpost::Init>& tutorialOutpost() const { return tutorialOutpost_; }

private:
    Handle<GameMapData> map_;
    GameMode mode_;
    Handle<GameplaySoundContinuous> fireSound_;
    BakedDetrixEntityController entities_;
    std::unique_ptr<MobController> mobs_;
    std::vector<std::unique_ptr<ConquestOutpost::Init>> outposts_;
    std::unique_ptr<ConquestOutpost::Init> tutorialOutpost_;
    Events events_;
    /// Last, so that they go first.
    std::vector<EventHandler> handlers_;
};

} // namespace game
