/*
 * Draws the aids around a character: its laser, its objective arrows and flags, and the effect
 * zones it touches. For the objectives, a function per game mode reads the frame and returns a
 * plain description, which updateObjectiveIndicators then applies to the nodes in one place. The
 * laser follows the same split: pointedShot decides whether there is one, and updateLaserPointer
 * places it. Throughout, c is the character that carries the markers and you is the one whose side
 * decides between friend and enemy.
 */
#include "game/character/markers.h"

#include "game/character/appearance.h"
#include "game/character/character_view.h"
#include "game/components/projectiles/projectiles_controller.h"
#include "platform/engine/physics/collider_2d.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "sim/data/assets.h"
#include "sim/data/match/server_game_data.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/physics_queries.h"
#include "sim/values/fp_exts.h"

namespace game {
namespace {

using Target = Option<ObjectiveIndicatorBinding::UpdateArgs>;

Target at(FPVector2 position, Color color) {
    return some(ObjectiveIndicatorBinding::UpdateArgs{toVector2(position), color});
}

/// What the markers should show; they are set once, as switching a node off and on again restarts it.
struct Objectives {
    // None hides the marker, so a mode that leaves these out switches them off.
    Target ball, myFlag, enemyFlag;
    /// None leaves the arrow as it is.
    Option<Target> target;
    // Seen from your team, not from that of the character who carries the flag.
    bool carriesYourFlag = false, carriesEnemyFlag = false;
};

Objectives bombingRun(const CharacterBinding& b, const Frame& f, const Character& you, const Character& c) {
    using BallState = GameModeBombingRunSystem::BallState;
    const auto* settings = FrameExts::isBombingRun(f);
    // Hides ball and flags but leaves the target arrow alone, unlike the some(Target()) below,
    // which hides it.
    if (!settings || c.team.isNone()) return {};

    const auto ball = GameModeBombingRunSystem::ballState(f, *settings);
    Objectives shown{.target = some(Target())};
    if (ball.state == BallState::AsItem) {
        shown.ball = at(ball.item->transform2D.position, b.noTeamColor);
    } else if (ball.state == BallState::PickedUp && ball.character->entityRef() == c.entityRef()) {
        // The carrier needs no marker for the ball, only the way to the other team's gate: team A
        // is sent to teamBGate. This case must stand before the general one for a ball picked up.
        shown.target = some(at(c.team.value() == Team::A ? settings->teamBGate : settings->teamAGate, b.targetColor));
    } else if (ball.state == BallState::PickedUp) {
        shown.ball = at(ball.character->transform2D.position, Appearance{b, f, c}.teamColor(you, *ball.character));
    }
    return shown;
}

// The arrows take the side of c, the carried flags the side of you. If you are in team B and c of
// team A holds B's flag, carriesYourFlag is true and c's target arrow points to A's flag spawn.
Objectives captureTheFlag(const CharacterBinding& b, const Frame& f, const Character& you, const Character& c) {
    using FlagOwner = CTFState::FlagOwner;
    const auto* settings = FrameExts::isCaptureTheFlag(f);
    if (!settings || c.team.isNone() || you.team.isNone()) return {};

    const Team team = c.team.value(), opponents = TeamExts::enemyTeam(team);
    const auto flags = GameModeCTFSystem::ctfState(f, *settings);
    const auto &own = flags.flagStateFor(team), &enemy = flags.flagStateFor(opponents);
    // The strong colour marks a flag of its own that a character has taken; for the enemy's flag
    // the strong colour means the opposite, that no character holds it.
    const auto ownColor = own.flagOwner == FlagOwner::Character ? b.yourTeamColor : b.yourTeamColorWeak;
    const auto enemyColor = enemy.flagOwner == FlagOwner::Character ? b.enemyTeamColorWeak : b.enemyTeamColor;
    const auto home = at(settings->flagDataForTeam(team).flagSpawnPoint, b.targetColor);
    // A flag of its own that rests at its spawn point needs no arrow, while the enemy's is pointed
    // at wherever it is.
    return {.myFlag = own.flagOwner == FlagOwner::SpawnPoint ? Target() : at(own.position, ownColor),
            .enemyFlag = at(enemy.position, enemyColor),
            .target = some(FrameExts::isFlagOwner(f, opponents, c) ? home : Target()),
            .carriesYourFlag = FrameExts::isFlagOwner(f, you.team.value(), c),
            .carriesEnemyFlag = FrameExts::isFlagOwner(f, TeamExts::enemyTeam(you.team.value()), c)};
}

// The cart is the target for either team, so no team is asked for. Without settings or cart the
// arrow stays as it was.
Objectives payload(const CharacterBinding& b, const Frame& f) {
    const auto* settings = FrameExts::isPayload(f);
    const auto* cart = settings ? FrameExts::getAnchorableBody(f, settings->anchorableBodyIndex, false) : nullptr;
    if (!cart) return {};
    return {.target = some(at(cart->transform2D.position, b.targetColor))};
}

Objectives objectives(const CharacterBinding& b, const Frame& f, const Character& you, const Character& c) {
    switch (f.serverGameData().gameMode()) {
        case GameMode::BombingRun: return bombingRun(b, f, you, c);
        case GameMode::CaptureTheFlag: return captureTheFlag(b, f, you, c);
        case GameMode::Payload: return payload(b, f);
        default: return {.target = some(Target())};
    }
}

/// Null when the character shows no laser.
const ProjectileAttackData* pointedShot(const Frame& f, const Character& c, const RangedWeaponDataAsset& weapon) {
    if (!weapon.showLaserPointer || !c.isAlive() || c.inventory.ranged.heat.isOverheated() || c.waitState.isSome() ||
        c.isTargetingOppositeDirection(f.input(c))) {
        return nullptr;
    }
    return assetCast<ProjectileAttackData>(weapon.Settings().projectile_(c.techs(f)));
}

} // namespace

void updateLaserPointer(const CharacterBinding& binding, const Frame& f, const Character& you, const Character& c,
                        const RangedWeaponDataAsset& weapon, Vector2 center, FP weaponRotation) {
    const auto* shot = pointedShot(f, c, weapon);
    const bool enemy = you.isEnemyWith(c);
    // Both are set on every call, so at most one is on, and neither without a shot.
    binding.laserPointerEnemy->setActive(shot && enemy);
    binding.laserPointerTeammate->setActive(shot && !enemy);
    if (!shot) return;

    const FPVector2 shown(FP::fromFloatUnsafe(center.x), FP::fromFloatUnsafe(center.y));
    // The barrel is computed from the simulated position, so it is moved by the offset to the
    // place where the character is drawn. Simulated at x 5, drawn at 4.5 and with the barrel at 6,
    // the laser starts at 5.5.
    const FPVector2 start = c.barrel(weaponRotation) + (shown - c.transform2D.position);
    const FPVector2 direction = FPVector2Exts::flipX(FPExts::rotationVector(weaponRotation).a, !c.isFacingRight);
    const FPVector2 end = start + direction * shot->range * c.techs(f).rangeMultiplier;
    // A layer must be in both masks to stop the laser.
    constexpr auto obstacles =
        detrix::Layers::MASK_NOT_ITEMS & detrix::Layers::MASK_NOT_PLAYER_AND_NOT_ONE_WAY_PLATFORM;
    const auto hit = DynamicSceneExts::linecast(f.Scene(), obstacles, start, end);
    const auto laser = enemy ? binding.laserPointerEnemy : binding.laserPointerTeammate;
    ProjectilesController::positionLaser(toVector2(start), toVector2(hit ? hit.get().point : end), laser->transform());
}

void updateObjectiveIndicators(const CharacterBinding& binding, const Frame& f, const Character& you,
                               const Character& c) {
    const auto shown = objectives(binding, f, you, c);
    binding.yourTeamFlag->setActive(shown.carriesYourFlag);
    binding.enemyTeamFlag->setActive(shown.carriesEnemyFlag);
    binding.myFlagIndicator->pointAt(shown.myFlag);
    binding.enemyFlagIndicator->pointAt(shown.enemyFlag);
    binding.bombingRunIndicator->pointAt(shown.ball);
    if (shown.target) binding.targetIndicator->pointAt(shown.target.get());
}

// Collects the zones first and notifies them afterwards. The list is shared between calls to reuse
// its memory, so onTriggerStay must not lead back here: that would clear the list during the loop.
void triggerEffectZones(const Character& c) {
    constexpr ComponentQuery query{ComponentQuery::isA<EffectsZone2D>, ComponentQuery::Scope::Children, false};
    static auto& zones = *new std::vector<Handle<EffectsZone2D>>;
    // Room for 20 overlaps; the returned count tells how many entries are filled.
    std::array<Handle<Collider2D>, 20> colliders;
    zones.clear();
    for (const auto& collider : std::span(colliders).first(CharacterView::overlapColliders(c, colliders))) {
        query.appendAll(collider->node(), zones);
    }
    for (const auto& zone : zones) zone->onTriggerStay();
}

} // namespace game
