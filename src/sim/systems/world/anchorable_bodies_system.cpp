/*
 * Creates bodies from two sources, the map's list at the start and signals during the match, and
 * both go through `createBody`. Each step then runs a body's door before its joint. A door is a
 * small state machine: a character's contact arms it, and the update opens it and later closes it,
 * using the frame number as its clock. Destruction enters its damage in the shared record of the
 * step.
 */
#include "sim/systems/world/anchorable_bodies_system.h"

#include "platform/lockstep/physics/scene.h"
#include "platform/lockstep/session/log.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/systems/damage/damage.h"
#include "sim/systems/turrets/turret_creation.h"
#include "sim/systems/world/joints.h"

namespace detrix {
namespace {

// Gives null when no slot is free; the flag merely chooses how loudly that is logged. The body
// comes back without its `idx`, which the caller must set.
AnchorableBody* createBody(Frame& f, const AnchorableBodyData& data, FPVector2 position, bool outOfBodiesIsError) {
    AnchorableBody* body = f.CreateAnchorableBody();
    if (!body) {
        constexpr std::string_view message = "out of AnchorableBody";
        outOfBodiesIsError ? gameLog().error(message) : gameLog().info(message);
        return nullptr;
    }

    body->transform2D.position = position;
    body->transform2D.rotation = data.rotation;
    body->dynamicBody.initDynamic(data.shape.createShape(), data.mass, data.physicsMaterial);
    // The data holds degrees and the body radians, so 180 becomes about 3.14.
    body->dynamicBody.angularVelocity = data.initialAngularVelocity * FP::deg2Rad;
    body->dynamicBody.layer = data.layer;
    body->useAnchor = data.useAnchor;
    body->health.hp = data.maxHP;
    body->health.invulnerable = data.invulnerable;
    body->incarnationNumber.number = 1;
    return body;
}

bool doorwayIsFree(const Frame& f, const AnchorableBody& door) {
    const Transform2D& pose = door.transform2D;
    // Statics are skipped so that a floor or frame touching the door does not count as blocking
    // it. Normals are not needed just to learn whether the result is empty.
    const QueryOptions onlyBodies = QueryOptions::SkipStatics | QueryOptions::SkipNormals;
    return f.Scene().overlapShape(pose.position, pose.rotation, door.dynamicBody.shape, allLayers, onlyBodies).empty();
}

/// A door acts in one step only, so one that is blocked when it should close stays open.
void updateDoor(const Frame& f, AnchorableBody& door, const DoorData& data) {
    DoorState& state = door.doorState;
    const int32_t clock = f.NumberGame();
    // The window is one frame rate factor wide. With `nextStateFrame` 100 and a factor of 2,
    // clocks 100 and 101 pass, while 99 and 102 do not.
    if (clock < state.nextStateFrame || clock >= state.nextStateFrame + Duration::frameRateFactor) return;

    if (state.type == DoorStateType::ClosedTriggered) {
        state.type = DoorStateType::Opened;
        // Opening at clock 100 with a close delay of 60 sets the next action to 160. Until the
        // door closes again its body is disabled and blocks nothing.
        state.nextStateFrame = clock + data.automaticCloseDelay;
        door.dynamicBody.enabled = false;
    } else if (state.type == DoorStateType::Opened && doorwayIsFree(f, door)) {
        state.type = DoorStateType::Closed;
        door.dynamicBody.enabled = true;
    }
}

} // namespace

AnchorableBody* AnchorableBodiesSystem::instantiate(Frame& f, const AnchorableBodyData& data, int32_t mapIndex,
                                                    bool outOfBodiesIsError) {
    AnchorableBody* body = createBody(f, data, data.position, outOfBodiesIsError);
    // This index leads back to the body's entry in the map's list, so it must match the order of
    // that list.
    if (body) body->idx = mapIndex;
    return body;
}

void AnchorableBodiesSystem::FirstOnEnable(Frame& f) {
    int32_t index = 0;
    for (const AnchorableBodyData& data : f.mapExtras().anchorableBodies) {
        if (data.gameModeBlacklist.isBlacklisted(f.serverGameData())) {
            // This keeps the slot taken until the step ends, so that each body gets the slot of its index.
            f.DestroyAnchorableBody(f.CreateAnchorableBody());
        } else {
            instantiate(f, data, index, true);
        }
        // Counts blacklisted entries too. If entry 1 of three is left out, the others still get
        // the indices 0 and 2.
        ++index;
    }
}

void AnchorableBodiesSystem::GameUpdate(Frame& f) {
    for (AnchorableBody& body : f.GetAllAnchorableBodies()) {
        const AnchorableBodyData& data = body.staticData(f);
        if (data.maybeDoor.isSome()) updateDoor(f, body, data.maybeDoor.get());
        // Reads the body's own flag, copied from the data at creation, so a single body can be let
        // loose without touching the shared data.
        if (body.useAnchor) updateJoint(f, body, data);
    }
}

void AnchorableBodiesSystem::InstantiateGameBody(Frame& f, const GameBodyReference& gameBody, FPVector2 position,
                                                 EntityRefCharacter owner, bool outOfBodiesIsError) {
    AnchorableBody* body = createBody(f, gameBody.bodyData, position, outOfBodiesIsError);
    if (!body) return;
    // Marks the body as not belonging to the map's list, where an ordinary index would point to a
    // foreign entry.
    body->idx = AnchorableBody::DYNAMICALLY_INITIALIZED;
    // Keeps a bare pointer, so the reference passed in must outlive the body.
    body->maybeGameBody = &gameBody;
    body->spawnTime = f.NumberGame();
    body->maybeOwner = owner;
    // Comes last, when the body already has its place, owner and spawn time. The turret is given
    // the same hit points that the body starts with.
    if (gameBody.maybeTurret.isSome()) createTurret(f, *body, owner, gameBody.bodyData.maxHP);
}

void AnchorableBodiesSystem::DestroyAnchorableBody(Frame& f, AnchorableBody& body, DamageSourceWithType source) {
    Functions::destroyAnchorableBody(f, rngCache_, source, body, 0, dependencies_.damageDoneThisFrame);
}

void AnchorableBodiesSystem::OnCollisionDynamicAnchorableBodyCharacter(Frame& f, AnchorableBody& body, Character&,
                                                                       DynamicCollisionInfo info) {
    const AnchorableBodyData& data = body.staticData(f);
    // There is no return here: a door that characters pass through can still be set off by them.
    if (!data.existsForCharacters) info.setIgnoreCollision(true);
    // Reacting only while closed keeps a lasting contact from putting off the opening. A touch at
    // frame 100 with a delay of 10 opens the door at 110, even if the touch goes on.
    if (data.maybeDoor.isNone() || body.doorState.type != DoorStateType::Closed) return;

    body.doorState.type = DoorStateType::ClosedTriggered;
    body.doorState.nextStateFrame = f.NumberGame() + data.maybeDoor.get().openDelay;
}

} // namespace detrix
