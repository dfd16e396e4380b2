/*
 * Keeps the views of a match's characters in step with the simulation. Spawn and destroy events
 * give players their views or take them away; `update` refreshes those views from the current
 * frame, then recalculates the viewport and moves camera, vision and crosshair after it. The other
 * event handlers find the player behind a character reference and pass the event to its view and,
 * where the screen is concerned, to the HUD. The viewport is the shared state that ties these
 * together: it decides which crosshair exists and whether a hit or death concerns the person
 * watching.
 */
#include "game/match/player/player_controller.h"

#include "game/binding/conversions.h"
#include "game/character/animations/character_animations_binding.h"
#include "game/input/local_input.h"
#include "game/match/camera/crosshair.h"
#include "game/match/camera/vision_system.h"
#include "game/match/session/corvex_client.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "game/sounds/sound_system.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/text/text.h"
#include "platform/relay/client/relay_client.h"
#include "progression/data/assets/ability_assets.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/world_assets.h"
#include "progression/data/database/kestrum_db.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/abilities/character_ability_system.h"
#include "sim/systems/detrix_game.h"

namespace game {
namespace {

ILog& log() { return vrk::Log::d(); }

/// Calls `onChange` with the previous value, none at first, and the current one, at once and at every change.
template <class A, class F>
void withPrevious(const RxVal<A>& value, IDisposableTracker& tracker, F onChange) {
    // The shared pointer gives every copy of the callback the same previous value. That value is
    // replaced only after `onChange` returns, so the callback can still undo what it did for the
    // old one.
    auto previous = std::make_shared<Option<A>>();
    value.subscribe(tracker, [previous, onChange](const A& current) mutable {
        onChange(*previous, current);
        *previous = some(current);
    });
}

/// Stretches a line that runs along its y axis from `start` to `end`.
void stretchAlongY(Vector2 start, Vector2 end, Transform& line) {
    // The line is taken to point along +y when unrotated, hence the 90 degrees: a delta of (0, 2)
    // has an angle of 90 and gives no rotation, a delta of (3, 0) gives -90. The length goes
    // straight into the y scale, which fits a line one unit long at scale 1. Depth and the other
    // two scales are kept.
    const Vector2 delta = end - start;
    line.setPosition({start, line.position().z});
    line.setEulerAngles({0, 0, std::atan2(delta.y, delta.x) * math::rad2Deg - 90});
    const Vector3 scale = line.localScale();
    line.setLocalScale({scale.x, delta.magnitude(), scale.z});
}

} // namespace

/// What one view update gathers.
struct PlayerController::Scratch {
    const Frame* f = nullptr;
    // The character whose point of view the update takes: the local player's own, or else the one
    // being spectated. While it is null no view is updated.
    const Character* you = nullptr;
    LocalPlayerState localPlayerData;
    // Set by `updateEntity` only when the local player's own character is in the frame. Input and
    // the visibility of the crosshair depend on it, so neither works for a spectated character.
    const Character* maybeLocalCharacter = nullptr;
};

PlayerController::PlayerController(const DetrixGame& game, LocalPlayerData& localPlayer,
                                   RxRef<Option<Viewport>> viewport, VisionParameters visionParameters,
                                   Dependencies dependencies)
    : game_(&game),
      localPlayer_(localPlayer),
      viewport_(std::move(viewport)),
      visionParameters_(visionParameters),
      shared_(dependencies) {
    // The crosshair values built next are derived from the viewport, so it is calculated first.
    viewport_.setValue(calculateVision(localPlayer_, currentFrame()));
    buildCrosshair();
    // Two tests are needed for the old value: the option is empty on the first call, and the
    // pointer inside it is null when there was no host before.
    withPrevious(lastClosestTargetForHost_, tracker_, [](const auto& previous, const auto& current) {
        if (previous && previous.unsafeGet()) previous.unsafeGet()->setNearestHost(false);
        if (current) current->setNearestHost(true);
    });
    // The value is an entity reference and not a view, so the old and the new target are both
    // looked up when the change happens. A target without a view is skipped, which also covers the
    // reference that stands for no target.
    withPrevious(lastBeingTargetedByLocalAssassinRx_, tracker_, [this](const auto& previous, const auto& current) {
        PlayerData* player = nullptr;
        DetrixCharacterInstance* instance = nullptr;
        if (previous && findPlayer(previous.unsafeGet(), player, instance))
            instance->binding->setTargetedByAssassin(false);
        if (findPlayer(current, player, instance)) instance->binding->setTargetedByAssassin(true);
    });
    // Comes after the subscriptions and `buildCrosshair`, because `update` sets the values they
    // listen to and reads `crosshair_`.
    update(game, EntityRefCharacter::None);
    // Without a relay client no handler is added, and the remote views then get no aim through
    // `onEvent`.
    if (corvex::RelayClient* relay = CorvexClient::current()) {
        const auto id = relay->addEventHandler([this](std::uint8_t code, const Option<Bytes>& content,
                                                      std::int32_t sender) { onEvent(code, content, sender); });
        // Only the id is captured. The client is looked up again at disposal, since there may be
        // none by then.
        tracker_.track([id] {
            if (corvex::RelayClient* client = CorvexClient::current()) client->removeEventHandler(id);
        });
    }
}

// The tracked callbacks capture `this`, so they have to end before the members they use are
// destroyed.
PlayerController::~PlayerController() { Dispose(); }

void PlayerController::Dispose() { tracker_.Dispose(); }

const Frame* PlayerController::currentFrame() const { return game_->Frames().Current; }

// Gives every character's player an entry, matched by the id in its type; the local player has its
// own object and is left out. Nothing here removes an entry, so a player whose character leaves
// the frame is still found by id. Calling this again with the same frame adds nothing.
void PlayerController::updateNewPlayers(const Frame& f) {
    for (const Character& c : f.GetAllCharacters()) {
        const QGuid id = c.type.id;
        if (id == localPlayer_.id()) continue;
        bool known = false;
        for (const auto& remote : remotePlayers_) {
            if (remote->id() == id) {
                known = true;
                break;
            }
        }
        if (known) continue;
        if (log().isDebug()) log().debug(format("Added remote player: {0}", toText(id)));
        // Each entry is allocated separately, so the raw pointers that `findPlayerSpecific` hands
        // out stay valid when the list grows.
        remotePlayers_.push_back(std::make_shared<RemotePlayerData>(id));
    }
}

void PlayerController::onSpawn(const EventSpawnCharacter& event) {
    if (const Frame* f = currentFrame()) spawn(*f, event.character);
}

// Builds the view of a character and gives it to its player. The character, its player and its
// asset must all be found first; if one is missing the method returns early and the player keeps
// the entity it had.
void PlayerController::spawn(const Frame& f, EntityRefCharacter reference) {
    // The spawn may be the first sign of a player, and `findPlayerSpecific` below only knows those
    // already listed.
    updateNewPlayers(f);
    const Character* c = f.GetCharacter(reference);
    if (!c) {
        log().error(format("Character from Detrix ({0}) in {1} was null!", toText(reference), "EventSpawnCharacter"));
        return;
    }
    PlayerData* player = findPlayerSpecific(c->type.id);
    if (!player) {
        log().error(format("Could not find player by {0} on {1}!", toText(c->type.id), "EventSpawnCharacter"));
        return;
    }
    const auto asset = KestrumDB::FindAsset<CharacterDataAsset>(c->data.id);
    if (!asset) return;
    const auto binding = instantiate(asset->characterTemplate.get());
    SkinData skin = c->serverData(f).skinnedCharacter;
    // A bot that nobody dressed wears items of its own; the simulation knows nothing of skins.
    if (c->isBot() && skin.skinItems.empty()) skin.skinItems = botSkinItems(*asset, c->type.id);
    auto view = CharacterView::create(*binding, f, *c, skin,
                                      {*game_, shared_.pooledParticlesController, shared_.cameraShakeController,
                                       shared_.gameConfig, shared_.mainCamera, shared_.isReplay});
    const std::string& name = c->name(f);
    view->setSceneNodeName(view->sceneNodeName() + format(" ({0}, {1})", toText(c->type), name));
    // The instance is filled in completely before it is handed over, because storing it on the
    // local player sets a reactive value whose listeners may use it at once.
    auto instance = std::make_shared<DetrixCharacterInstance>();
    instance->binding = std::move(view);
    instance->entityRef = reference;
    instance->id = player->id();
    instance->binding->setName(name);
    using Entity = decltype(PlayerControllableEntity::either);
    // If the player still has a view from an earlier spawn, this call destroys it before the new
    // one takes its place.
    setPlayerControllableEntity(*player, some(PlayerControllableEntity{Entity::Right(std::move(instance))}));
}

// The one place here that replaces a player's entity, for spawning as well as for clearing with
// `None`. Going around it would leave the old view in the scene, because dropping the entity alone
// does not call `Dispose`.
void PlayerController::setPlayerControllableEntity(PlayerData& player, Option<PlayerControllableEntity> entity) {
    const Option<PlayerControllableEntity> current = player.playerControllableEntity();
    if (log().isDebug()) log().debug(format("Trying to dispose of {0} for {1}", toText(current), toText(player.id())));
    // Must come before the new value is stored, even though the old one is held in `current`:
    // whoever listens to the local player's target then finds the old view already destroyed.
    if (current) current.unsafeGet().Dispose();
    if (&player == &localPlayer_) {
        // Writing to the left also ends the following of another player, since the target holds
        // either an entity or an id to follow.
        localPlayer_.characterOrPlayerToSpectate().setValue(LocalPlayerData::SpectateTarget::Left(entity));
        if (log().isDebug())
            log().debug(format("Local player {0} pce set to {1}", toText(player.id()), toText(entity)));
    } else {
        // The cast holds because the players come from `findPlayerSpecific`, which returns either
        // the local player or an entry of `remotePlayers_`.
        static_cast<RemotePlayerData&>(player).setPlayerControllableEntity(entity);
        if (log().isDebug())
            log().debug(format("Remote player {0} pce set to {1}", toText(player.id()), toText(entity)));
    }
}

void PlayerController::onDestroy(const EventDestroyCharacter& event) {
    // The event carries the player's id, so this works even when the character is no longer in the
    // current frame.
    if (PlayerData* player = findPlayerSpecific(event.player)) setPlayerControllableEntity(*player, None);
}

PlayerData* PlayerController::findPlayerSpecific(QGuid id) {
    if (id == localPlayer_.id()) return &localPlayer_;
    for (const auto& remote : remotePlayers_) {
        if (remote->id() == id) return remote.get();
    }
    return nullptr;
}

PlayerData* PlayerController::findPlayerSpecific(EntityRefCharacter reference, const Frame* f) {
    // Callers that already hold a frame pass it, so that the lookup agrees with the rest of their
    // work; null stands for the current one.
    if (!f) f = currentFrame();
    const Character* c = f ? f->GetCharacter(reference) : nullptr;
    return c ? findPlayerSpecific(c->type.id) : nullptr;
}

// True when the player has a view, whether or not the view's own character is still in the frame.
// On false `player` may be set all the same, with `instance` null.
bool PlayerController::findPlayer(EntityRefCharacter reference, PlayerData*& player, DetrixCharacterInstance*& instance,
                                  const Frame* f) {
    player = findPlayerSpecific(reference, f);
    instance = player ? player->character() : nullptr;
    return instance != nullptr;
}

// Stricter than `findPlayer`: the view's character must also be in the current frame. Handlers
// that dereference the character use this one. Both outputs are cleared first, so they are null
// when no player is found; when only the character is missing, `instance` is still set.
bool PlayerController::findPlayerDtx(EntityRefCharacter reference, const Character*& character,
                                     DetrixCharacterInstance*& instance) {
    character = nullptr;
    instance = nullptr;
    PlayerData* player = findPlayerSpecific(reference);
    return player && player->getCharacters(currentFrame(), instance, character);
}

bool PlayerController::isCurrentPlayer(const Option<Viewport>& viewport, QGuid id) {
    return viewport && viewport.unsafeGet().isFor(id);
}

bool PlayerController::isCurrentPlayer(QGuid id) const { return isCurrentPlayer(viewport_.value(), id); }

// Takes the aim of another player from a relay message and leaves it on that player's view, where
// the next view update can use it. Messages with another code, senders without a known user id and
// players without a view are ignored. The local player is not in the list searched, so its own aim
// cannot be overwritten from here.
void PlayerController::onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
    const Option<CorvexLogic::PlayerAim> aim = CorvexLogic::EVENT_AIM().match(code, content);
    if (!aim) return;
    corvex::RelayClient* relay = CorvexClient::current();
    if (!relay) return;
    const Option<QGuid> userId = CorvexLogic::findBySenderId(*relay, sender);
    if (!userId) return;
    for (const auto& remote : remotePlayers_) {
        if (remote->id() != userId.unsafeGet()) continue;
        if (DetrixCharacterInstance* instance = remote->character()) {
            instance->binding->lastAimFromCorvex = aim.unsafeGet().unpackedAim().asFloat();
        }
        return;
    }
}

// The view update.

void PlayerController::update(const DetrixGame& game, EntityRefCharacter maybeLocalPlayerAssassinTarget) {
    // `currentFrame` reads through this pointer, so it is set before anything below asks for the
    // frame.
    game_ = &game;
    ILocalInput& input = localPlayer_.localInput();
    // The local aim comes straight from the input and goes into the same field that `onEvent`
    // fills for remote players, so a view reads its aim in one place.
    if (DetrixCharacterInstance* local = localPlayer_.character()) {
        local->binding->lastAimFromCorvex = input.lastAim().asFloat();
    }
    lastBeingTargetedByLocalAssassinRx_.setValue(maybeLocalPlayerAssassinTarget);
    Scratch scratch;
    scratch.f = currentFrame();
    if (scratch.f) {
        const Frame& f = *scratch.f;
        updateNewPlayers(f);
        // This still uses the viewport of the previous update, as does `spectating` below; the new
        // one is calculated after the views have been refreshed.
        scratch.you = spectatingCharacter(f);
        if (scratch.you) {
            if (localPlayer_.playerControllableEntity()) {
                // The local player goes first and has all UI flags on. In a replay it gets no aim
                // feedback position, since the input there does not steer the character.
                updateEntity(scratch, localPlayer_, true, true, true,
                             shared_.isReplay ? None : input.aimVisualFeedbackPos());
            }
            for (const auto& remote : remotePlayers_) {
                if (!remote->playerControllableEntity()) continue;
                DetrixCharacterInstance* instance = nullptr;
                const Character* c = nullptr;
                // `getCharacters` must succeed before `c` is read. A remote player whose character
                // is not in the frame gets false here and still goes to `updateEntity`, which then
                // hides its UI.
                const bool teamUI = remote->getCharacters(&f, instance, c) && equals(c->team, scratch.you->team);
                updateEntity(scratch, *remote, spectating(*remote), teamUI, false, None);
            }
            if (scratch.you->team.isSome()) shared_.hud.setYourTeam(scratch.you->team.value());
            shared_.hud.gameModeUpdate(f.serverGameData().gameMode());
        }
        // The state passed on was filled by `updateEntity` for the local player. While another
        // player is spectated there is no local character and the input is not updated.
        if (scratch.maybeLocalCharacter) input.update(scratch.localPlayerData, f, *scratch.maybeLocalCharacter);
    }
    // Has to follow the entity updates: `updateInstance` records the incarnation numbers there,
    // and `calculateVision` then asks the instance whether it respawned. Camera and crosshair
    // below use the resulting viewport.
    viewport_.setValue(calculateVision(localPlayer_, scratch.f));
    if (scratch.f) updateVision(localPlayer_, *scratch.f, viewport_.value(), visionParameters_);
    const bool inputShows = input.shouldShowCrosshair();
    // All three must hold: an own character in the frame, an input that wants a crosshair and a
    // character that can interact.
    showCrosshair_.setValue(scratch.maybeLocalCharacter && inputShows && scratch.maybeLocalCharacter->canInteract());
    // Runs even while the crosshair is hidden, and after the visibility was set, so a crosshair
    // that has just appeared is placed in the same update.
    if (scratch.f) placeCrosshair(*scratch.f);
}

// The local player's own character wins over a spectated one. A null result means nobody's point
// of view can be taken, and `update` then leaves the views as they are.
const Character* PlayerController::spectatingCharacter(const Frame& f) {
    DetrixCharacterInstance* instance = nullptr;
    const Character* c = nullptr;
    if (localPlayer_.getCharacters(&f, instance, c)) return c;
    for (const auto& remote : remotePlayers_) {
        if (spectating(*remote) && remote->getCharacters(&f, instance, c)) return c;
    }
    return nullptr;
}

bool PlayerController::spectating(const PlayerData& player) const {
    return viewport_.value() && viewport_.value().unsafeGet().isFor(player.id());
}

// Refreshes the UI and the view of one player. Remote players need no more than that; for the
// local player it also records the state for the input, picks a possible host and checks whether
// an enemy assassin has it as target. `scratch.f` and `scratch.you` must be set.
void PlayerController::updateEntity(Scratch& scratch, const PlayerData& player, bool onlyForYou, bool forYourTeam,
                                    bool isLocalPlayer, Option<Vector2> aimVisualFeedbackPos) {
    DetrixCharacterInstance* instance = player.character();
    if (!instance) return;
    const Frame& f = *scratch.f;
    const Character* c = f.GetCharacter(instance->entityRef);
    CharacterView& view = *instance->binding;
    // Decided before the return for a missing character, so that the UI of a view whose character
    // is gone is switched off and does not stay as it was.
    if (c && c->isAlive() && DisplaySwitches::showPlayerUI().value() && !c->isInGhostMode()) {
        view.showUI(onlyForYou, forYourTeam, true);
    } else {
        view.showUI(false, false, false);
    }
    if (!c) return;
    if (!isLocalPlayer) {
        updateInstance(*instance, f, *c, *scratch.you, false, None, false, false, false);
        return;
    }
    scratch.localPlayerData = {c->jumpState == JumpState::Grounded, c->isAlive(), c->zipLineId != 0,
                               c->ledgeState != LedgeState::None};
    scratch.maybeLocalCharacter = c;

    const CharacterAbility* ability = c->data->ability.instance();
    const auto* ghost = assetCast<CharacterAbilityGhost>(ability);
    bool canUseGhostAbility = false;
    std::shared_ptr<CharacterView> host;
    // The mark has to have run out: with `endMarkFrame` at 200 the difference is 1 at frame 199,
    // which is too early, and 0 at frame 200, which passes.
    if (c->isAlive() && ghost && !c->ability.isInsideCharacter() && c->ability.endMarkFrame - f.NumberGame() < 1) {
        canUseGhostAbility = true;
        PlayerData* hostPlayer = nullptr;
        DetrixCharacterInstance* hostInstance = nullptr;
        // The ability can be usable with no host in reach. The lookup then fails, `host` stays
        // null and the two flags given to `updateInstance` differ.
        if (findPlayer(CharacterAbilitySystem::closestTargetForGhostAbilityEntityRef(f, *c, *ghost), hostPlayer,
                       hostInstance, &f))
            host = hostInstance->binding;
    }
    // Set on each pass, with null as well, so that the listener from the constructor takes the
    // mark off a host that is no longer the closest.
    lastClosestTargetForHost_.setValue(host);

    bool targeted = false;
    if (c->isAlive()) {
        // Asks, for each living enemy with a teleport ability ready to use, whom that ability
        // would pick now. The cheap tests come first, because finding a target is a search of its
        // own. One match is enough, so the loop stops there.
        for (const Character& other : f.GetAllCharacters()) {
            if (!other.isAlive() || other.entityRef() == c->entityRef() || !c->isEnemyWith(other) ||
                !other.ability.canBeActivated(f))
                continue;
            const auto* teleport = assetCast<CharacterAbilityTeleport>(other.data->ability.instance());
            if (!teleport) continue;
            const auto target = CharacterAbilitySystem::leastHealthEnemyTargetForTeleportAbility(f, other, *teleport);
            if (target && target.unsafeGet().toEntityRef() == EntityRef(c->entityRef())) {
                targeted = true;
                break;
            }
        }
    }
    updateInstance(*instance, f, *c, *scratch.you, true, aimVisualFeedbackPos, host != nullptr, canUseGhostAbility,
                   targeted);
}

// Moves the instance's remembered state on by one step and passes the differences to the view.
// Call it once per instance and update: a second call with the same character would make the old
// and new incarnation numbers equal and lose both the respawn and the start of spawning.
void PlayerController::updateInstance(DetrixCharacterInstance& instance, const Frame& f, const Character& c,
                                      const Character& you, bool isLocalPlayer, Option<Vector2> aimVisualFeedbackPos,
                                      bool hasPotentialHostsInRange, bool canUseGhostAbility,
                                      bool isBeingTargetedByNonLocalAssassins) const {
    instance.lastIncarnationNo = instance.incarnationNo;
    instance.incarnationNo = c.incarnationNumber.number;
    // Saved before it is overwritten, for the effect test below.
    const SpawnState previous = instance.lastSpawnState;
    instance.lastSpawnState = c.spawnState;
    CharacterView::UpdateArgs args;
    // Read only now that both incarnation numbers have been moved on.
    args.respawnedOrTeleported = instance.respawned();
    args.isLocalPlayer = isLocalPlayer;
    args.aimVisualFeedbackPos = aimVisualFeedbackPos;
    // True only in the update where spawning begins. If the state is `Spawning` for three updates
    // in a row, the first gives true and the next two false, so the effects do not restart.
    args.playRespawnEffects = c.spawnState == SpawnState::Spawning && previous != SpawnState::Spawning;
    args.hasPotentialHostsInRange = hasPotentialHostsInRange;
    args.canUseGhostAbility = canUseGhostAbility;
    args.isBeingTargetedByNonLocalAssassins = isBeingTargetedByNonLocalAssassins;
    instance.binding->update(f, c, you, args);
}

// Yields a viewport only while the local player has a view whose character is in the frame. An
// empty result leaves `updateVision` with nothing to do and removes the crosshair. The respawn
// flag travels along as the reset state for the camera.
Option<Viewport> PlayerController::calculateVision(const LocalPlayerData& localPlayer, const Frame* f) {
    const auto entity = localPlayer.playerControllableEntity();
    if (!entity || !f) return None;
    const auto& either = entity.unsafeGet().either;
    if (!either.isRight() || !f->GetCharacter(either.unsafeGetRight()->entityRef)) return None;
    const auto& instance = either.unsafeGetRight();
    using Data = decltype(Viewport::data);
    return some(Viewport{Data::Left(ViewportPlayer{instance, instance->respawned()})});
}

void PlayerController::updateVision(const LocalPlayerData& localPlayer, const Frame& f,
                                    const Option<Viewport>& viewport, const VisionParameters& parameters) {
    if (!viewport) return;
    CharacterCamera::Init& camera = localPlayer.camera();
    if (const auto deployment = viewport.unsafeGet().deployment()) {
        const Vector2 at = deployment.unsafeGet().position;
        // The last argument is 0 at the deployment height and 1 at the ground. With the ground at
        // 10 and deployment at 110, a height of 35 gives 1 - 25 / 100 = 0.75. The two heights must
        // differ.
        camera.updateForDeployment(at, parameters.cameraYPosition,
                                   1 - (at.y - parameters.groundY) / (parameters.deploymentY - parameters.groundY));
        return;
    }
    // A viewport holds either a deployment or a player, so after the return above the player is
    // there.
    const ViewportPlayer player = viewport.unsafeGet().player().unsafeGet();
    const Character* c = f.GetCharacter(player.kestrumCharacter->entityRef);
    if (!c) return;
    const CharacterView& view = *player.kestrumCharacter->binding;
    // The camera moves first: its result tells the vision whether to render, and the input is told
    // about the camera only once it has its new place.
    const bool renderVision = camera.updateForCharacter(view, *c, f, player.resetState);
    localPlayer.localInput().cameraUpdated(localPlayer);
    localPlayer.vision().update(f, view.position().xy(), *c, renderVision);
}

// The crosshair.

void PlayerController::buildCrosshair() {
    // There is one hit indicator for all weapons, made once and carried along in each
    // `CrosshairData`. Without a configured one it stays null, and its users test for that.
    if (const auto indicator = shared_.gameConfig->indicatorsData.crosshairHitIndicator.get()) {
        hitIndicator_ = instantiate(indicator);
    }
    const auto hitIndicator = hitIndicator_;
    // A new viewport replaces the inner value, so weapon changes of the former character no longer
    // reach the crosshair.
    crosshair_ = viewport_.flatMap([this,
                                    hitIndicator](const Option<Viewport>& viewport) -> RxVal<Option<CrosshairData>> {
        if (!viewport || !viewport.unsafeGet().player()) return RxVal<Option<CrosshairData>>::constant(None);
        const auto instance = viewport.unsafeGet().player().unsafeGet().kestrumCharacter;
        return instance->binding->lastWeapon().map(
            [this, instance, hitIndicator](const CharacterView::CurrentRangedWeapon& weapon) -> Option<CrosshairData> {
                // `placeCrosshair` dereferences the asset without a test and relies on this
                // return.
                if (!weapon.asset) return None;
                const Handle<WeaponCrosshair> prototype = weapon.asset->crosshair.get();
                if (!prototype) return None;
                Handle<WeaponCrosshair> clone;
                // Clones are kept per prototype, so switching back to an earlier weapon, or two
                // weapons with the same crosshair, reuse one node. A clone starts inactive; the
                // listener on `shownCrosshair_` turns it on.
                for (const auto& [from, made] : crosshairs_) {
                    if (from == prototype) clone = made;
                }
                if (!clone) {
                    clone = instantiate(prototype);
                    clone->node().setActive(false);
                    crosshairs_.emplace_back(prototype, clone);
                }
                return some(CrosshairData{instance, clone, weapon, hitIndicator});
            });
    });
    shownCrosshair_ =
        RxValOps::zip(crosshair_, showCrosshair_.asVal(),
                      [](const Option<CrosshairData>& crosshair, bool show) { return show ? crosshair : None; });
    withPrevious(shownCrosshair_, tracker_, [](const auto& previous, const auto& current) {
        // The old crosshair is switched off before the new one is switched on. The order matters
        // when both use the same clone, for instance after a change between two weapons with one
        // prototype: the other way round it would end up hidden.
        if (previous && previous.unsafeGet()) {
            const CrosshairData& old = previous.unsafeGet().unsafeGet();
            old.crosshair->node().setActive(false);
            if (old.hitIndicator) old.hitIndicator->disable();
            // The line belongs to the character's view and not to the clone, so it is reached
            // through the old character, which may differ from the new one.
            if (const auto line = old.character->binding->crosshairLine()) line->node().setActive(false);
        }
        if (current) {
            const CrosshairData& now = current.unsafeGet();
            now.crosshair->node().setActive(true);
            if (const auto line = now.character->binding->crosshairLine()) line->node().setActive(true);
        }
    });
}

void PlayerController::placeCrosshair(const Frame& f) {
    const Option<CrosshairData>& value = crosshair_.value();
    if (!value) return;
    const CrosshairData data = value.unsafeGet();
    const Character* c = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // The crosshair value can still name a character that the current frame no longer has.
    if (!findPlayerDtx(data.character->entityRef, c, instance)) return;
    ILocalInput& input = localPlayer_.localInput();
    input.dtxUpdate(*data.weapon.asset);
    const CharacterView& view = *data.character->binding;
    const FP rotation = view.weaponRotation(*c, f);
    // `update` returns the barrel position and must run before `position` is read, since that end
    // point is needed for the indicator and the line.
    const Vector2 barrel = data.crosshair->update(f, *c, rotation, data.weapon.item.get(), *data.weapon.asset,
                                                  input.crossHairPositionOverride(), view.centerPosition().xy(),
                                                  reloadCooldown(f, *c), shared_.hud.heatFillAndColor(*c));
    const Vector2 end = data.crosshair->position();
    if (data.hitIndicator) data.hitIndicator->update({end, 0});
    // The line covers only the outer half of the way. With the barrel at (0, 0) and the crosshair
    // at (10, 0) it runs from (5, 0) to (10, 0).
    if (const auto line = view.crosshairLine()) stretchAlongY(barrel + (end - barrel) / 2, end, *line);
}

// The time text.

void PlayerController::updateTimeText(kestrum::Text& label, const Frame& f, std::int32_t secondsLeft, bool inOvertime,
                                      std::string_view overtimeColorStr) {
    const GameMode mode = f.serverGameData().gameMode();
    const bool defenderLine = !GameModeExts::isTeamBased(mode) && mode == GameMode::Defender;
    // The tutorial has no clock, and a negative time means there is none to show. The label is
    // cleared so that it does not keep an older text.
    if (mode == GameMode::Tutorial || secondsLeft < 0) return label.setText("");
    std::string text;
    if (inOvertime) text += overtimeColorStr;
    // 125 seconds become 2 and 5 and show as " 2:05": minutes are padded to a width of two,
    // seconds with a zero.
    text += format("{0,2}:{1:00}\n", secondsLeft / 60, secondsLeft % 60);
    if (defenderLine) {
        const DefenderState& defender = f.Global().gameModeState.defender();
        const std::int32_t left = defender.nextWaveAt - f.NumberGame();
        // A `nextWaveAt` of 0 means no wave is planned, and the line disappears once the wave is
        // due.
        if (defender.nextWaveAt > 0 && left > 0) {
            // The game clock counts 60ths of a second.
            const auto secs = static_cast<std::int32_t>(std::nearbyint(static_cast<float>(left) / 60));
            text += format("<size=40%>\nNext wave in: {0,2}:{1:00}\n", secs / 60, secs % 60);
        }
    }
    label.setText(text);
}

// The events.

void PlayerController::rangedWeaponAction(EntityRefCharacter reference, RangedWeaponItem::WeaponAction action) {
    PlayerData* player = findPlayerSpecific(reference);
    // Only an unknown player is logged. A known one without a view, or whose character is not in
    // the frame, is skipped quietly below.
    if (!player) {
        log().error(format("Unknown player {0} is supposed to {1}!", toText(reference), toText(action)));
        return;
    }
    DetrixCharacterInstance* instance = nullptr;
    const Character* c = nullptr;
    if (player->getCharacters(currentFrame(), instance, c)) instance->binding->rangedWeaponAction(*c, action);
}

void PlayerController::onSimpleCharacterEvent(const EventSimpleCharacterEvent& event) {
    PlayerData* player = findPlayerSpecific(event.character);
    DetrixCharacterInstance* instance = nullptr;
    const Character* c = nullptr;
    if (player && player->getCharacters(currentFrame(), instance, c)) {
        instance->binding->simpleCharacterAction(*c, event.action);
    }
}

void PlayerController::onWeaponWait(const EventCharacterWeaponWait& event) {
    const Frame* f = currentFrame();
    const Character* c = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // The weapon is dereferenced and the frame is needed for `techs`, so both are tested along
    // with the lookup.
    if (!f || !event.weapon || !findPlayerDtx(event.character, c, instance)) return;
    instance->binding->weaponWait(event.type, *event.weapon, *c, c->techs(*f));
}

// Works in stages that each need more than the one before: the victim's view, then an attacking
// character with its own view, then an attacker whom the viewport shows. Damage without a shooting
// character ends after the first stage, and the headshot sound plays only in the last.
void PlayerController::onCharacterDamage(const EventCharacterDamage& event) {
    const Character* victim = nullptr;
    DetrixCharacterInstance* victimInstance = nullptr;
    if (!findPlayerDtx(event.character, victim, victimInstance)) return;
    CharacterView& victimView = *victimInstance->binding;
    // Damage over time arrives often, so its sounds and effects depend on the victim's timeout; a
    // direct hit has them without that test. The question is put before `damage` is called, and
    // the one answer serves all the calls below, so victim, attacker and HUD agree.
    const bool audioAndVisuals = event.isDOT ? !victimView.isDamageDOTTimeOuted() : true;
    victimView.damage(audioAndVisuals);
    if (game::isCurrentPlayer(viewport_.value(), victimView) && audioAndVisuals) {
        shared_.hud.characterDamaged(*victim, static_cast<float>(event.damage.hp));
    }
    const auto source = event.damagedBy.characterShooterOut();
    if (!source) return;
    PlayerData* attackerPlayer = findPlayerSpecific(source.unsafeGet().character);
    DetrixCharacterInstance* attackerInstance = nullptr;
    const Character* attacker = nullptr;
    if (!attackerPlayer || !attackerPlayer->getCharacters(currentFrame(), attackerInstance, attacker)) return;
    CharacterView& attackerView = *attackerInstance->binding;
    attackerView.anotherCharacterHit(event.isHeadshot, audioAndVisuals);
    victimView.damagedByOtherPlayer(audioAndVisuals);

    if (source.unsafeGet().type == DamageSourceRefCharacterType::Melee && attacker->isInGhostMode()) {
        const auto ghost = KestrumDB::FindAsset<CharacterAbilityGhostAsset>(attacker->data->ability.instance());
        if (ghost) {
            const auto count = static_cast<std::int32_t>(ghost->particlesCountForHP * event.damage.total());
            const EntityRefCharacter attackerRef = attacker->entityRef();
            const DetrixGame* game = game_;
            // The last argument tells the particles when to stop: once the attacker is dead or out
            // of the frame. It is evaluated later, so it captures the reference and looks the
            // character up anew; a `Character` pointer belongs to the frame it came from.
            shared_.hud.playSoulParticles(*ghost, victimView.position(), &attackerView.transform(), count,
                                          [game, attackerRef] {
                                              const Frame* f = game->Frames().Current;
                                              const Character* c = f ? f->GetCharacter(attackerRef) : nullptr;
                                              return !c || c->isDead();
                                          });
        }
    }
    if (!game::isCurrentPlayer(viewport_.value(), attackerView)) return;
    // The indicator is taken from `crosshair_`, so a weapon without a crosshair shows none.
    if (audioAndVisuals && crosshair_.value() && attacker->canInteract() &&
        crosshair_.value().unsafeGet().hitIndicator) {
        crosshair_.value().unsafeGet().hitIndicator->enable();
    }
    if (!event.isHeadshot) return;
    Handle<GameplaySound> sound;
    // Only a ranged weapon can bring a headshot sound of its own. If it has none, or the hit came
    // from something else, the default from the game configuration is used, and if that is missing
    // too nothing plays.
    if (source.unsafeGet().type == DamageSourceRefCharacterType::Ranged) {
        if (const auto weapon = KestrumDB::FindAsset<RangedWeaponDataAsset>(source.unsafeGet().holdingWeapon.id)) {
            sound = weapon->weaponSoundsOverride.headshot.get();
        }
    }
    if (!sound) sound = shared_.gameConfig->weapons.defaultSounds.headshot.get();
    if (sound) SoundSystem::instance().play(sound, attackerView.transform());
}

// Spawns the number twice at the victim, once for the victim's view and once for the attacker's.
// It needs views only, so the number also appears when the character has already left the frame.
void PlayerController::onDamageIndicator(const EventDamageIndicator& event) {
    PlayerData* damagedPlayer = nullptr;
    DetrixCharacterInstance* damaged = nullptr;
    if (!findPlayer(event.character, damagedPlayer, damaged)) return;
    const IndicatorType type = event.isHeadshot ? IndicatorType::Headshot : IndicatorType::HealthLost;
    const CharacterView& view = *damaged->binding;
    shared_.hud.spawnForCharacter(event.damage.total(), view.indicatorTarget(), type, view, damaged->entityRef);
    PlayerData* attackerPlayer = nullptr;
    if (const auto source = event.damagedBy.characterShooterOut()) {
        attackerPlayer = findPlayerSpecific(source.unsafeGet().character);
    }
    // A turret is no shooting character, so its damage is credited to the owner. This needs the
    // frame, and without one there is simply no attacker.
    if (!attackerPlayer) {
        const Frame* f = currentFrame();
        if (const auto owner = f ? event.damagedBy.turretOwnerOut(*f) : None) {
            attackerPlayer = findPlayerSpecific(owner.unsafeGet());
        }
    }
    DetrixCharacterInstance* attacker = attackerPlayer ? attackerPlayer->character() : nullptr;
    // Someone who hurt himself already got the number from the first call and would see it twice.
    if (!attacker || attacker->entityRef == damaged->entityRef) return;
    shared_.hud.spawnForCharacter(event.damage.total(), view.indicatorTarget(), type, *attacker->binding,
                                  damaged->entityRef);
}

void PlayerController::onCharacterHitInvincible(const EventCharacterHitInvincible& event) {
    PlayerData* player = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    if (!findPlayer(event.character, player, instance)) return;
    instance->binding->hitWhileInvincible(event.isDOT ? !instance->binding->isDamageDOTTimeOuted() : true);
}

std::string PlayerController::playerName(EntityRefCharacter reference) const {
    const Frame* f = currentFrame();
    const Character* c = f ? f->GetCharacter(reference) : nullptr;
    return c ? c->name(*f) : "???";
}

Handle<Sprite> PlayerController::characterIcon(const Frame& f, const Character& c) const {
    // The icon follows the character of the player's skin data and not `c.data`. With no asset the
    // result is null, as in the message of a suicide, which has no icon for a killer.
    const auto asset = KestrumDB::FindAsset<CharacterDataAsset>(c.serverData(f).skinnedCharacter.character.guid);
    return asset ? asset->icon : nullptr;
}

// Tells the HUD and the victim's view about a death. A killer who can be found leads to the first
// branch, even if it is the victim; otherwise the cause is a mob or nobody. The message feed gets
// an entry in each case, while the death screen is only for a viewer who is the victim.
void PlayerController::onCharacterDeath(const EventCharacterDeath& event) {
    const Character* victim = nullptr;
    DetrixCharacterInstance* victimInstance = nullptr;
    if (!findPlayerDtx(event.character, victim, victimInstance)) return;
    const bool isCurrentPlayerVictim = game::isCurrentPlayer(viewport_.value(), *victimInstance->binding);
    // Shown in the feed, where a name is never markup.
    const std::string victimName = RichText::literal(playerName(victimInstance->entityRef));
    // Stays empty for a character without a team, which differs from false, the answer for one in
    // another team.
    const Option<bool> victimTeamIsMine =
        victim->team.isSome() ? some(shared_.hud.isMyTeam(victim->team.value())) : None;
    const Frame* current = currentFrame();
    if (!current) return;
    const Frame& f = *current;

    const Character* killer = nullptr;
    DetrixCharacterInstance* killerInstance = nullptr;
    Option<AssetRefRangedWeaponData> killerWeapon;
    const auto& killerData = event.maybeKillerData.killerData;
    // The lookup runs only if there is killer data. A killer who has no view or is not in the
    // frame counts as unknown, and no weapon is recorded.
    const bool knownKiller = killerData && findPlayerDtx(killerData.unsafeGet().character, killer, killerInstance);
    if (knownKiller) killerWeapon = killerData.unsafeGet().usingRangedWeapon;

    const auto killedHimself = [&] {
        shared_.hud.addMessage(
            {format("{0} killed himself!", victimName), nullptr, characterIcon(f, *victim), victimTeamIsMine, None});
    };
    // Has no initial value, so each branch below must set it. It ends up true if the viewer is the
    // killer, or if neither a known killer nor a mob is found.
    bool killerFlag;
    if (knownKiller) {
        const bool isCurrentPlayerKiller = game::isCurrentPlayer(viewport_.value(), *killerInstance->binding);
        const Option<bool> killerTeamIsMine =
            killer->team.isSome() ? some(shared_.hud.isMyTeam(killer->team.value())) : None;
        if (isCurrentPlayerVictim) deathScreen(f, *killer, *victim, killerWeapon);
        if (killerInstance->entityRef != victimInstance->entityRef) {
            shared_.hud.addMessage(
                {format("{0} killed {1}!", RichText::literal(playerName(killerInstance->entityRef)), victimName),
                 characterIcon(f, *killer), characterIcon(f, *victim), victimTeamIsMine, killerTeamIsMine});
        } else {
            killedHimself();
        }
        killerFlag = isCurrentPlayerKiller;
        if (isCurrentPlayerKiller) {
            // The last argument reports the kill of a friend. It excludes a viewer who is also the
            // victim, because the own character could otherwise count as a friend.
            shared_.hud.onCurrentPlayerKill(f, killer->killsThisReincarnation, killer->killsComboCounter,
                                            *killerInstance, *victimInstance, isCurrentPlayerVictim,
                                            !isCurrentPlayerVictim && victim->isFriendWith(*killer));
        }
    } else {
        killedHimself();
        const Mob* mob =
            event.maybeKillerData.mobRef != EntityRefMob::None ? f.GetMob(event.maybeKillerData.mobRef) : nullptr;
        // The reference may be set while the mob is no longer in the frame; that case falls
        // through to the screen for a suicide.
        if (mob) {
            if (isCurrentPlayerVictim && !FrameExts::matchEnded(f)) {
                shared_.hud.showKilledByMob(KestrumDB::FindAsset<MobDataAsset>(mob->data.id),
                                            detrix_bind::DurationExts::toSeconds(FrameExts::respawnDuration(f)));
            }
            killerFlag = false;
        } else {
            // Passing the victim as its own killer makes `deathScreen` choose `Suicide`.
            if (isCurrentPlayerVictim) deathScreen(f, *victim, *victim, None);
            killerFlag = true;
        }
    }
    victimInstance->binding->died(isCurrentPlayerVictim, event.diedHoldingHarvestTokens, killerFlag);
}

void PlayerController::deathScreen(const Frame& f, const Character& killer, const Character& victim,
                                   Option<AssetRefRangedWeaponData> weapon) {
    // No respawn follows once the match is over, so there is no screen with a respawn time.
    if (FrameExts::matchEnded(f)) return;
    PlayerControllerHud::KilledByUser user;
    const ServerCharacterData& data = killer.serverData(f);
    user.skinnedCharacter = data.skinnedCharacter;
    user.weapon = weapon;
    user.userName = playerName(killer.entityRef());
    using Source = PlayerControllerHud::DeathSource;
    // Identity is tested first, so a suicide is never taken for a teammate's kill.
    user.deadFrom = killer.entityRef() == victim.entityRef() ? Source::Suicide
                    : killer.isEnemyWith(victim)             ? Source::Enemy
                                                             : Source::Teammate;
    user.level = data.userVisibleLevel();
    user.score = killer.stats(f).kills;
    user.isBot = killer.isBot();
    shared_.hud.showKilledBy(user, detrix_bind::DurationExts::toSeconds(FrameExts::respawnDuration(f)));
}

void PlayerController::onAbilityFireWeapon(const EventCharacterAbilityFireWeapon& event) {
    const Character* c = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // The weapon is dereferenced in the call, so an event without one is dropped.
    if (event.weapon && findPlayerDtx(event.character, c, instance))
        instance->binding->abilityFireWeapon(*event.weapon);
}

void PlayerController::onMeleeAttackHit(const EventCharacterMeleeAttackHit& event) {
    const Character* c = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    if (findPlayerDtx(event.character, c, instance)) instance->binding->meleeAttackHit();
}

// Shared by the pickups and heals: shows a number at the character and then, if given, calls one
// method of its view. A null `followUp` leaves it at the number. A player without a view gets
// neither.
void PlayerController::numberFor(EntityRefCharacter reference, std::uint32_t value, IndicatorType type,
                                 void (CharacterView::*followUp)() const) {
    PlayerData* player = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    if (!findPlayer(reference, player, instance)) return;
    const CharacterView& view = *instance->binding;
    shared_.hud.spawnForCharacter(value, view.indicatorTarget(), type, view, instance->entityRef);
    if (followUp) (view.*followUp)();
}

void PlayerController::onCharacterHeal(const EventCharacterHeal& event) {
    // Other kinds of healing still show their number but do not trigger `healed`.
    const bool heals = event.healType == HealType::HealthPack || event.healType == HealType::HealOverTime;
    numberFor(event.character, event.health, IndicatorType::HealthGained, heals ? &CharacterView::healed : nullptr);
}

void PlayerController::onCharacterGainArmor(const EventCharacterGainArmor& event) {
    numberFor(event.character, event.armor, IndicatorType::ArmorGet, &CharacterView::gainedArmor);
}

void PlayerController::onAmmoPickup(const EventAmmoPickup& event) {
    numberFor(event.character, event.amount, IndicatorType::AmmoGet, nullptr);
}

void PlayerController::onCharacterLand(const EventCharacterLand& event) {
    PlayerData* player = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // Needs the view only, so unlike `onCharacterAbility` it does not ask for the character in the
    // frame.
    if (findPlayer(event.character, player, instance)) instance->binding->landed(event.force.asFloat());
}

void PlayerController::onCharacterEffect(const EventCharacterEffect& event) {
    PlayerData* player = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    if (findPlayer(event.character, player, instance)) instance->binding->onEffect(event.type);
}

void PlayerController::onCharacterAbility(const EventCharacterAbility& event) {
    const Character* c = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // The view is given the character itself, hence the stricter lookup.
    if (findPlayerDtx(event.entityRef, c, instance)) instance->binding->onAbility(*c, event.started);
}

void PlayerController::itemTaken(EntityRefCharacter character, const ItemTypeData& itemType) {
    PlayerData* player = nullptr;
    DetrixCharacterInstance* instance = nullptr;
    // A character whose player has no view is passed over without a log entry.
    if (findPlayer(character, player, instance)) instance->binding->itemTaken(itemType);
}

} // namespace game
