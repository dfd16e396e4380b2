/*
 * Sizes the minimap to the zone's shape and places its markers from a simulation frame. Each
 * update returns the pooled markers, hides the fixed ones, then shows what the mode, characters,
 * mobs and turrets call for, coloured from the local player's side. Pools serve things whose
 * number varies, while single markers serve bases, flags, payload, bomb and the player. World
 * positions are scaled by the zone onto half the map's size, and markers are hidden by moving them
 * away.
 */
#include "game/match/hud/minimap.h"

#include <cmath>

#include "game/match/player/local_player_data.h"
#include "platform/engine/scene/node.h"
#include "platform/lockstep/session/log.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/game_mode_system.h"

namespace game {
namespace {

Vector2 toVector(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

void hide(const Handle<MiniMapMarker>& marker) {
    if (marker) marker->setActiveNonAlloc(false);
}

} // namespace

// Hiding swaps the anchored position for hiddenPosition and leaves the node active, so markers can
// come and go each frame without the node being switched.
void MiniMapMarker::updatePosition() {
    if (rectTransform) rectTransform->setAnchoredPosition(isActive_ ? activePosition_ : hiddenPosition);
}

// On a hidden marker this only stores the position, which takes effect when the marker is next
// made active.
void MiniMapMarker::setPosition(Vector2 position) {
    activePosition_ = position;
    updatePosition();
}

void MiniMapMarker::setActiveNonAlloc(bool active) {
    isActive_ = active;
    updatePosition();
}

void MiniMap::disableMiniMap() {
    if (rectTransform) rectTransform->node().setActive(false);
}

// Finds the largest size with the zone's proportions that fits the bounds, then shrinks it to at
// most maxFill of their area. Both sides of `zone` must be nonzero. Bounds of 200 by 100 and a
// square zone give 100 by 100; with maxFill 0.32 the limit is 6400, so it becomes 80 by 80.
Vector2 miniMapSize(Vector2 bounds, Vector2 zone, float maxFill) {
    const float w = bounds.x, h = bounds.y;
    Vector2 size = w * zone.y / zone.x < h ? Vector2{w, w * zone.y / zone.x} : Vector2{h * zone.x / zone.y, h};
    const float limit = w * h * maxFill;
    const float area = size.x * size.y;
    // The square root spreads the area's excess over both sides, which keeps the proportions:
    // 10000 / 6400 has the root 1.25, and 100 / 1.25 is 80.
    if (area > limit) size = size / std::sqrt(area / limit);
    return size;
}

MiniMap::MiniMapMarkerPool::MiniMapMarkerPool(const MiniMapMarkerTemplate& markerTemplate)
    : template_(markerTemplate.marker) {
    // The template is itself a marker in the scene, so it is hidden and serves only as the source
    // of copies.
    if (template_) template_->setActiveNonAlloc(false);
}

// Hands out a marker that is neither placed nor shown yet; place() does both. Returns null without
// a template, which place() accepts.
MiniMapMarker* MiniMap::MiniMapMarkerPool::borrow() {
    if (!template_) return nullptr;
    Handle<MiniMapMarker> marker;
    if (!free_.empty()) {
        marker = free_.back();
        free_.pop_back();
    } else {
        // Copies go under the template's own parent, so their anchored positions are measured in
        // the same space.
        marker = instantiate(template_, template_->node().parent());
    }
    current_.push_back(marker);
    return marker.get();
}

// Returns markers in reverse, because borrow() takes from the back. If A, B and C were lent in
// that order, the next update gets A, B and C again, and an unchanged list keeps its markers.
void MiniMap::MiniMapMarkerPool::releaseAll() {
    for (auto it = current_.rbegin(); it != current_.rend(); ++it) {
        // A marker destroyed in the meantime is dropped here and doesn't return to the pool.
        if (!*it) continue;
        (*it)->setActiveNonAlloc(false);
        free_.push_back(*it);
    }
    current_.clear();
}

// Keeps a pointer to `localPlayer`, which must therefore outlive this object, and needs a live
// `backing` for the templates.
MiniMap::Init::Init(Handle<MiniMap> backing, const LocalPlayerData& localPlayer, Vector2 zone, Textures textures,
                    Vector2 boundsOffset)
    : backing_(backing),
      localPlayer_(&localPlayer),
      miniMapZone_(zone),
      miniMapBoundsOffset_(boundsOffset),
      enemyMarkerPool_(backing->enemyMarkerTemplate),
      teammateMarkerPool_(backing->teammateMarkerTemplate),
      enemyTurretMarketPool_(backing->enemyTeamTurretTemplate),
      teammateTurretMarketPool_(backing->yourTeamTurretTemplate),
      enemyOutpostsPool_(backing->conquestOutpostEnemyMarkerTemplate),
      teammateOutpostsPool_(backing->conquestOutpostTeammateMarkerTemplate),
      neutralOutpostsPool_(backing->conquestOutpostNeutralMarkerTemplate),
      miniMapTextures_(std::move(textures)) {
    miniMapRect_ = resize();
}

// Fits the map into `bounds` if set, else into its own current rect, and returns the rect as it
// stands after both sides are set.
Rect MiniMap::Init::resize() {
    const Rect bounds = backing_->bounds ? backing_->bounds->rect() : backing_->rectTransform->rect();
    const Vector2 size =
        miniMapSize({bounds.width, bounds.height}, miniMapZone_, backing_->maxAreaFillPercentage.value());
    backing_->rectTransform->setSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    backing_->rectTransform->setSizeWithCurrentAnchors(Axis::Vertical, size.y);
    return backing_->rectTransform->rect();
}

void MiniMap::Init::setActive(bool active) {
    if (backing_ && backing_->rectTransform) backing_->rectTransform->node().setActive(active);
}

// The zone acts as a half extent around the offset: a point one zone away lands on the map's edge.
// With zone 50 by 50, no offset and a map of 80 by 80, world (25, -50) becomes (20, -40).
Vector2 MiniMap::Init::placeOf(Vector2 world) const {
    const Rect r = backing_->rectTransform->rect();
    return (world - miniMapBoundsOffset_) / miniMapZone_ * Vector2{r.width / 2, r.height / 2};
}

// Takes the half size from the caller, so that update() reads the rect once for all markers.
// Positions outside the zone aren't clamped and land beyond the map's edge.
void MiniMap::Init::place(MiniMapMarker* marker, Vector2 world, Vector2 halfSize) const {
    if (!marker) return;
    marker->setPosition((world - miniMapBoundsOffset_) / miniMapZone_ * halfSize);
    marker->setActiveNonAlloc(true);
}

void MiniMap::Init::update(const Frame& f) {
    // Released before the early returns below, so that without a local character no pooled marker
    // stays on the map.
    for (auto* pool : {&enemyMarkerPool_, &teammateMarkerPool_, &enemyTurretMarketPool_, &teammateTurretMarketPool_,
                       &enemyOutpostsPool_, &teammateOutpostsPool_, &neutralOutpostsPool_}) {
        pool->releaseAll();
    }
    const DetrixCharacterInstance* local = localPlayer_->character();
    if (!local) return;
    const Character* me = f.GetCharacter(local->entityRef);
    if (!me) return;
    const MiniMap& m = *backing_;
    const NullableTeam myTeam = me->team;
    const Rect r = m.rectTransform->rect();
    const Vector2 half{r.width / 2, r.height / 2};
    const auto placeAt = [&](const Handle<MiniMapMarker>& marker, FPVector2 position) {
        place(marker.get(), toVector(position), half);
    };
    // False for both teams when the local player has none, so callers that don't check for a team
    // treat everything as the enemy's.
    const auto mine = [&](Team team) { return myTeam.isSome() && myTeam.value() == team; };
    const auto basesOf = [&](Team team) -> const BaseMarkers& {
        return mine(team) ? m.myBaseMarkers : m.enemyBaseMarkers;
    };

    if (m.image) {
        // A player without a team gets team A's picture.
        const bool teamB = myTeam.isSome() && myTeam.value() != Team::A;
        m.image->setSprite(teamB ? miniMapTextures_.teamB : miniMapTextures_.teamA);
    }
    // The fixed markers are all hidden first; the mode's block below shows again just those it
    // needs, so none lingers from the last frame.
    for (const auto* bases : {&m.myBaseMarkers, &m.enemyBaseMarkers}) {
        hide(bases->default_);
        hide(bases->flag);
        hide(bases->noFlag);
    }
    hide(m.payloadMarker);
    hide(m.enemyTeamPayload);
    hide(m.yourTeamPayload);

    if (const auto* payload = FrameExts::isPayload(f); payload && myTeam.isSome()) {
        if (f.Global().gameModeState.payload().type == PayloadStateType::Normal) {
            // No owner means the neutral marker; otherwise the colour depends on whether the owner
            // is the viewer's team.
            const auto owner = GameModeSystemBase::payloadOwningTeam(f);
            const auto marker = !owner ? m.payloadMarker : mine(owner.get()) ? m.yourTeamPayload : m.enemyTeamPayload;
            placeAt(marker, payload->anchorableBody(f).transform2D.position);
        }
        // The track runs from team A's base at its first node to team B's at its last. For a
        // viewer on team B, the first node thus gets the enemy's base marker.
        if (!payload->nodes.empty()) {
            placeAt(basesOf(Team::A).default_, payload->nodes.front());
            placeAt(basesOf(Team::B).default_, payload->nodes.back());
        }
    }

    hide(m.bombNeutralMarker);
    hide(m.bombEnemyMarker);
    hide(m.bombTeammateMarker);
    if (const auto* bombing = FrameExts::isBombingRun(f); bombing && myTeam.isSome()) {
        using BallState = GameModeBombingRunSystem::BallState;
        const auto ball = GameModeBombingRunSystem::ballState(f, *bombing);
        switch (ball.state) {
            case BallState::AsItem: placeAt(m.bombNeutralMarker, ball.item->transform2D.position); break;
            case BallState::PickedUp:
                // A bomb carried by an invisible character is hidden too, or it would give away
                // the carrier. This holds for teammates as well unless showInvisibleTeamItems is
                // set.
                if (!ball.character->isInvisible() || m.showInvisibleTeamItems) {
                    const bool teammate = ball.character->team == myTeam;
                    placeAt(teammate ? m.bombTeammateMarker : m.bombEnemyMarker, ball.character->transform2D.position);
                }
                break;
            case BallState::NoBall: break;
            default: gameLog().error(format("Unknown bombing run ball state: {0}", ball.state)); break;
        }
        placeAt(basesOf(Team::A).default_, bombing->teamAGate);
        placeAt(basesOf(Team::B).default_, bombing->teamBGate);
    }

    hide(m.enemyFlagMarker);
    hide(m.yourFlagMarker);
    if (const auto* ctf = FrameExts::isCaptureTheFlag(f); ctf && myTeam.isSome()) {
        using FlagOwner = CTFState::FlagOwner;
        const CTFState state = GameModeCTFSystem::ctfState(f, *ctf);
        for (const Team team : {Team::A, Team::B}) {
            const auto& flag = state.flagStateFor(team);
            // The marker goes by whose flag it is, not by who carries it; the bomb above goes by
            // its carrier's team.
            const auto marker = mine(team) ? m.yourFlagMarker : m.enemyFlagMarker;
            switch (flag.flagOwner) {
                case FlagOwner::DroppedItem: placeAt(marker, flag.position); break;
                // A flag at home needs no marker of its own, since the base marker below is chosen
                // by whether the flag is there.
                case FlagOwner::SpawnPoint: break;
                case FlagOwner::Character:
                    // The flag is hidden only when its carrier is known and invisible; without a
                    // known carrier it is still shown.
                    if (!flag.maybeFlagCharacter || !flag.maybeFlagCharacter->isInvisible() || m.showInvisibleTeamItems)
                        placeAt(marker, flag.position);
                    break;
            }
        }
        for (const Team team : {Team::A, Team::B}) {
            const bool atSpawn = state.flagStateFor(team).flagOwner == FlagOwner::SpawnPoint;
            placeAt(basesOf(team).getForCTF(atSpawn), ctf->flagDataForTeam(team).flagSpawnPoint);
        }
    }

    if (const auto* conquest = FrameExts::isConquest(f); conquest && myTeam.isSome()) {
        const auto& states = f.Global().gameModeState.conquest().outpostsStates;
        for (std::int32_t i = 0; i < conquest->outposts.length(); ++i) {
            const auto& outpost = states[static_cast<std::size_t>(i)];
            // Switches every 30 game frames: on for 0 to 29, off for 30 to 59, then on again. All
            // outposts blink together, as they share the frame number.
            const bool blinkOn = (f.NumberGame() / 30) % 2 == 0;
            MiniMapMarkerPool* pool = &neutralOutpostsPool_;
            // An outpost under capture alternates between the capturer's colour and its owner's,
            // or neutral if it has no owner. Outside a capture it keeps the latter.
            if (outpost.beingCapturedBy.isSome() && blinkOn) {
                pool = mine(outpost.beingCapturedBy.value()) ? &teammateOutpostsPool_ : &enemyOutpostsPool_;
            } else if (outpost.owner.isSome()) {
                pool = mine(outpost.owner.value()) ? &teammateOutpostsPool_ : &enemyOutpostsPool_;
            }
            place(pool->borrow(), toVector(conquest->outposts.data[static_cast<std::size_t>(i)].position), half);
        }
    }

    // In this mode every other character shown counts as a teammate, whatever the teams say.
    const bool defender = FrameExts::isDefender(f) != nullptr;
    hide(m.youMarker);
    for (const Character& c : f.GetAllCharacters()) {
        if (c.spawnState == SpawnState::Dead) continue;
        // Comes before the test for the local player, so their own marker also vanishes while they
        // are invisible, unless showInvisiblePlayers is set.
        if (c.isInvisible() && !m.showInvisiblePlayers) continue;
        if (c.entityRef() == me->entityRef()) {
            placeAt(m.youMarker, c.transform2D.position);
            continue;
        }
        // Outside the defender mode, a viewer without a team sees all other characters as enemies.
        const bool teammate = defender || (myTeam.isSome() && c.team == myTeam);
        auto& pool = teammate ? teammateMarkerPool_ : enemyMarkerPool_;
        place(pool.borrow(), toVector(c.transform2D.position), half);
    }
    // Mobs share the enemy characters' pool and are shown as enemies to everyone.
    for (const Mob& mob : f.GetAllMobs()) place(enemyMarkerPool_.borrow(), toVector(mob.transform2D.position), half);
    for (const Turret& turret : f.GetAllTurrets()) {
        if (!turret.typeDynamicData()) continue;
        const AnchorableBody* body = turret.anchorableBodyOut(f);
        const TurretData* data = turret.data(f);
        if (!body || !data) continue;
        // Turrets ask isEnemyWith() about the local character instead of comparing teams here, so
        // that their own rule decides the colour.
        auto& pool = turret.isEnemyWith(f, *data, *me) ? enemyTurretMarketPool_ : teammateTurretMarketPool_;
        place(pool.borrow(), toVector(body->transform2D.position), half);
    }
}

} // namespace game
