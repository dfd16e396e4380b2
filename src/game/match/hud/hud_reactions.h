#pragma once

#include "core/collections/dictionary.h"
#include "game/components/items/item.h"
#include "game/match/hud/status_messages.h"
#include "reactive/log/loggers.h"
#include "sim/state/events/event_types.h"
#include "sim/values/game_mode.h"
#include "toolkit/nodes/scene_node_pool.h"

namespace detrix {
class DetrixGame;
}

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

/// How the HUD answers the simulation's events: team announcements and messages, the item views, and the weapons'
/// sounds. Gates, outposts, turrets, mobs, effects and the tutorial have views of their own, which hear their events.
class HudReactions {
public:
    /// `itemTemplate` is the one view of all ordinary items.
    HudReactions(TeamEventAssets assets, StatusMessagesController& messages, PlayerController& players,
                 Handle<ItemOnScene> itemTemplate, Handle<GameConfigAsset> config);
    HudReactions(const HudReactions&) = delete;

    /// `f` is the current frame of the game that raised it, `mode` its mode. Throws for an unknown type of event.
    void onTeamEvent(const EventTeamEvent& event, const Frame& f, GameMode mode);
    void onItemSpawned(const EventItemSpawned& event, const Frame& f);
    void onItemCollected(const EventItemCollected& event);
    void onWeaponEvent(const EventCharacterWeaponEvent& event);
    /// Moves every item view to its item, between the last two predicted frames of `game`.
    void updateItems(const DetrixGame& game) const;

    using ItemViews = std::vector<std::pair<EntityRef, Handle<components::Item>>>;
    /// The item views with their items' entities, in the order they came.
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
    SceneNodePoolPtr<Handle<ItemOnScene>> itemsPool_;
    ItemViews items_;
    ScopedLog log_;
};

} // namespace game
