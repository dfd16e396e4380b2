#pragma once

#include "core/collections/dictionary.h"
#include "game/components/items/item.h"
#include "game/match/hud/status_messages.h"
#include "reactive/log/loggers.h"
#include "sim/state/events/event_types.h"
#include "sim/values/game_mode.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace game {

class GameConfigAsset;
class GameplaySound;
class PlayerController;

/// An announcement in three voices: for the local player, for its team and for the enemy's.
struct TeamSound {
    enum class SoundType { You, YourTeam, EnemyTeam };

    Handle<GameplaySound> you, yourTeam, enemyTeam;
    QEL_FIELDS(you, yourTeam, enemyTeam)

    /// The local player's line falls back on the team's.
    void play(SoundType type) const;
};

/// The sounds and pictures of the team events, set on the game controller.
struct TeamEventAssets {
    TeamSound soundFlagTaken, soundFlagReturned, soundBallPickedUp, soundScoredPayload, soundScoredCaptureTheFlag,
        soundScoredBombingRun;
    Handle<GameplaySound> waveStarted;
    Handle<Sprite> yourFlag, enemyFlag, bomb, payload;
    QEL_FIELDS(soundFlagTaken, soundFlagReturned, soundBallPickedUp, soundScoredPayload, soundScoredCaptureTheFlag,
               soundScoredBombingRun, waveStarted, yourFlag, enemyFlag, bomb, payload)
};

/// How the HUD answers the simulation's events: team announcements and messages, item views, shots, reloads and
/// weapon sounds, the conquest score. What other views own (effects, turrets, mobs, gates, outposts, the tutorial)
/// is reached through `Hooks`; a hook left empty does nothing.
class HudReactions {
public:
    struct Hooks {
        std::function<void(Vector2 from, Vector2 to, bool isAssassin)> itemTeleported;
        std::function<void(Vector2 position)> launchPadUsed, fireExtinguished;
        std::function<void(EntityRefTurret turret)> turretReloaded, turretShot;
        std::function<void(EntityRefMob mob)> mobShot;
        /// The gate of `gateTeam`; in Capture the Flag with whether your team scored.
        std::function<void(Team gateTeam, bool yourTeamScored)> ctfGateScored;
        std::function<void(Team gateTeam)> bombingRunGateScored;
        /// The outposts: each gets the points; returns nothing.
        std::function<void(std::int32_t points)> conquestGainedScore;
        std::function<void(const EventTutorialStepStarted&)> tutorialStepStarted;
        std::function<void(const EventTutorialStepEnded&)> tutorialStepEnded;
        std::function<void(const EventTutorialPlayerArrivedAtStepStartTrigger&)> tutorialArrivedAtStart;
        std::function<void(const EventTutorialHint&)> tutorialHint;
    };

    /// `itemTemplate` is the one view of all ordinary items.
    HudReactions(TeamEventAssets assets, StatusMessagesController& messages, PlayerController& players,
                 Handle<ItemOnScene> itemTemplate, Handle<GameConfigAsset> config, Hooks hooks);
    HudReactions(const HudReactions&) = delete;

    /// `f` is the current frame of the game that raised it, `mode` its mode.
    void onTeamEvent(const EventTeamEvent& event, const Frame& f, GameMode mode);
    void onCharacterDeath(const EventCharacterDeath& event);
    void onItemSpawned(const EventItemSpawned& event, const Frame& f);
    void onItemCollected(const EventItemCollected& event);
    void onItemTeleported(const EventItemTeleported& event);
    void onLaunchPadUsed(const EventLaunchPadUsed& event);
    void onFireParticleExtinguished(const EventFireParticleExtinguished& event);
    /// Throws for an unknown kind of shooter.
    void onReloadWeapon(const EventReloadWeapon& event);
    /// Logs an unknown kind of shooter.
    void onWeaponShot(const EventWeaponShot& event);
    void onWeaponEvent(const EventCharacterWeaponEvent& event);
    void onTutorialStepStarted(const EventTutorialStepStarted& event);
    void onTutorialStepEnded(const EventTutorialStepEnded& event);
    void onTutorialPlayerArrivedAtStepStartTrigger(const EventTutorialPlayerArrivedAtStepStartTrigger& event);
    void onTutorialHint(const EventTutorialHint& event);
    void onGainedConquestScore(const EventGainedConquestScore& event);

    using ItemViews = std::vector<std::pair<EntityRef, Handle<components::Item>>>;
    /// The item views with their items' entities, in the order they came; the view update moves them.
    const ItemViews& items() const { return items_; }

    /// The status message's text for a flag return, or none when the local player returned it.
    static Option<std::string> flagReturnedText(bool yours, bool mine);
    static std::string scoredText(bool yours, bool mine);

private:
    ItemViews::iterator findItem(EntityRef item);
    TeamSound::SoundType soundTypeOf(const EventTeamEvent& event, const Frame& f, bool mine, bool& yours,
                                     Handle<Sprite>& icon) const;

    TeamEventAssets assets_;
    StatusMessagesController* messages_;
    PlayerController* players_;
    Handle<ItemOnScene> itemTemplate_;
    Handle<GameConfigAsset> config_;
    Hooks hooks_;
    SceneNodePoolPtr<Handle<ItemOnScene>> itemsPool_;
    ItemViews items_;
    ScopedLog log_;
};

} // namespace game
