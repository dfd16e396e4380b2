/*
 * Shows the state of the match's mode objects through nodes, colours, effects and sounds. Callers
 * pass in the current state. Nodes and fill levels are set on each call, while the outpost,
 * payload and harvest code remembers what it showed last and plays its change effects only when
 * that differs. Capture progress runs from the simulation's state through an overload that makes
 * teams relative to the local player.
 */
#include "game/match/world/mode_objects.h"

#include "game/sounds/sound_system.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"

namespace game {
namespace {

Vector2 position2D(const Transform& transform) { return transform.position().xy(); }

// A node that is not assigned is skipped, so an object may lack some of its looks.
void setActive(Handle<SceneNode> node, bool active) {
    if (node) node->setActive(active);
}

} // namespace

void CTFGate::awake() {
    setActive(yourTeamScored, false);
    setActive(enemyTeamScored, false);
}

// Exactly one of the four conditions holds on each call. For isMyTeam false and a flag away from
// its spawn point, only enemyFlagMissing is active; any owner other than SpawnPoint counts as
// missing.
void CTFGate::update(bool isMyTeam, const CTFState::CTFFlagState& flagState) const {
    const bool inBase = flagState.flagOwner == CTFState::FlagOwner::SpawnPoint;
    setActive(yourFlagIsInBase, isMyTeam && inBase);
    setActive(enemyFlagIsInBase, !isMyTeam && inBase);
    setActive(yourFlagMissing, isMyTeam && !inBase);
    setActive(enemyFlagMissing, !isMyTeam && !inBase);
}

void CTFGate::scored(bool isMyTeam) const {
    // As the game has always shown it: the node of the other side restarts.
    setActive(yourTeamScored, false);
    // Both nodes are switched off before one is switched on, because activating a node still
    // active from the last score would change nothing and its effect would not start again.
    setActive(yourTeamScored, !isMyTeam);
    setActive(enemyTeamScored, false);
    setActive(enemyTeamScored, isMyTeam);
}

void BRGate::scored() const { scoredEffects.play(0, position2D(transform())); }

void ConquestCaptureIndicator::setProgress(float p) const {
    progressFillBackground->setFillAmount(p);
    progressFillRim->setFillAmount(p);
}

void ConquestCaptureIndicator::setColor(Color c) const {
    progressFillBackground->setColor(c);
    progressFillRim->setColor(c);
}

void ConquestCaptureIndicator::setState(float p, Color c) const {
    setProgress(p);
    setColor(c);
}

// The background's colour stands for the whole indicator, since setColor gives the fill and the
// rim the same one.
void ConquestCaptureIndicator::setState(float p, const ConquestCaptureIndicator& other) const {
    setState(p, other.progressFillBackground->color());
}

void ConquestOutpost::playTakeOwnershipEffects(Owner owner) const {
    const Vector2 at = position2D(*tr);
    switch (owner) {
        case Owner::YourTeam: return yourTeamOwn.play(0, at);
        case Owner::Enemy: return enemyTeamOwn.play(0, at);
        case Owner::NoOne: return noOneOwns.play(0, at);
    }
    failUnknownValue("owner", owner);
}

void ConquestOutpost::playBeingCapturedByEffects(Owner owner) const {
    const Vector2 at = position2D(*tr);
    switch (owner) {
        case Owner::YourTeam: return capturingByYourTeam.play(0, at);
        case Owner::Enemy: return capturingByEnemy.play(0, at);
        case Owner::NoOne: return capturingByNoOne.play(0, at);
    }
    failUnknownValue("owner", owner);
}

// Makes two rings from one template: a full one for the owner and an empty one for the capture.
// The closing update with progress 0 hides the capture ring.
ConquestOutpost::Init::Init(Handle<ConquestOutpost> backing, SpawnIndicator spawnIndicator)
    : backing_(backing), spawnIndicator_(std::move(spawnIndicator)) {
    const auto parent = Handle<SceneNode>(&backing_->canvas->node());
    owned_ = instantiate(backing_->indicatorTemplate, parent);
    capturing_ = instantiate(backing_->indicatorTemplate, parent);
    owned_->setState(1, backing_->noOneColor);
    capturing_->setState(0, backing_->noOneColor);
    backing_->playTakeOwnershipEffects(Owner::NoOne);
    backing_->playBeingCapturedByEffects(Owner::NoOne);
    update(Owner::NoOne, 0, false, Owner::NoOne);
}

void ConquestOutpost::Init::update(Owner owner, float progress, bool progressByYourTeam, Owner beingCapturedBy) {
    // This block has to come before the capture ring is recoloured below. If your team completes a
    // capture and the same call brings progress 0 with progressByYourTeam false, the owned ring
    // still takes your team's colour from the previous call; after the recolouring it would take
    // the enemy's.
    if (owner != lastOwner_) {
        backing_->playTakeOwnershipEffects(owner);
        lastOwner_ = owner;
        // The owned ring keeps the colour in which it was being captured.
        owned_->setState(1, *capturing_);
    }
    if (beingCapturedBy != lastCapturingBy_) {
        backing_->playBeingCapturedByEffects(beingCapturedBy);
        lastCapturingBy_ = beingCapturedBy;
    }
    // Progress of 0.01 or less hides the ring, though its fill and colour are still kept up to
    // date.
    capturing_->node().setActive(progress > 0.01f);
    capturing_->setProgress(progress);
    capturing_->setColor(progressByYourTeam ? backing_->yourTeamColor : backing_->enemyColor);
}

void ConquestOutpost::Init::update(const ConquestOutpostState& state, Team localTeam) {
    // With local team B, an outpost owned by A is Enemy, one owned by B is YourTeam, and one
    // without a team is NoOne.
    const auto relation = [localTeam](NullableTeam team) {
        if (team.isNone()) return Owner::NoOne;
        return team.value() == localTeam ? Owner::YourTeam : Owner::Enemy;
    };
    update(relation(state.owner), state.normalizedProgress().asFloat(), state.progressByTeam(localTeam),
           relation(state.beingCapturedBy));
}

// Sound and indicator follow the owner stored by the last update, so update has to run first when
// ownership changes in the same frame. An outpost that no one owns shows nothing.
void ConquestOutpost::Init::gainedScore(std::int32_t count, bool playIndicator) const {
    IndicatorType type{};
    switch (lastOwner_) {
        case Owner::YourTeam:
            backing_->yourTeamGainedScore.play(0, position2D(*backing_->tr));
            type = IndicatorType::ConquestGainedScoreYourTeam;
            break;
        case Owner::Enemy:
            backing_->enemyTeamGainedScore.play(0, position2D(*backing_->tr));
            type = IndicatorType::ConquestGainedScoreEnemyTeam;
            break;
        case Owner::NoOne: return;
    }
    if (playIndicator && spawnIndicator_) {
        // Without a position of its own for the indicator, it appears at the outpost's transform.
        const auto& at =
            backing_->gainedScoreIndicatorPosition ? *backing_->gainedScoreIndicatorPosition : *backing_->tr;
        spawnIndicator_(count, position2D(at), type);
    }
}

Vector2 ConquestOutpost::Init::position() const { return position2D(backing_->transform()); }

// An owner activates the node of its side relative to myTeam; no owner activates ownerNoTeam
// alone.
void PayloadPathElement::setOwningTeamColor(Option<Team> owningTeam, Team myTeam) const {
    setActive(ownerYourTeam, owningTeam.isSome() && owningTeam.unsafeGet() == myTeam);
    setActive(ownerEnemyTeam, owningTeam.isSome() && owningTeam.unsafeGet() == TeamExts::enemyTeam(myTeam));
    setActive(ownerNoTeam, owningTeam.isNone());
}

void PayloadPathVisuals::setOwningTeamColor(Option<Team> owningTeam, Team myTeam) const {
    for (const auto& element : pathElements)
        if (element) element->setOwningTeamColor(owningTeam, myTeam);
    if (pathLights) pathLights->setOwningTeamColor(owningTeam, myTeam);
    if (pathShapesElement) pathShapesElement->setOwningTeamColor(owningTeam, myTeam);
}

// The other methods dereference this cached transform, so awake has to run before them.
void Payload::awake() { tr_ = &transform(); }

void Payload::update(const Frame& verifiedFrame) { showType(verifiedFrame.Global().gameModeState.payload().type); }

void Payload::showType(PayloadStateType type) {
    // Repeated calls with the same type stop here, so the events and sounds run once for each
    // change. While no type is stored, the first one counts as a change too.
    if (lastType_.isSome() && lastType_.unsafeGet() == type) return;
    lastType_ = some(type);
    const Vector2 at = position2D(*tr_);
    switch (type) {
        case PayloadStateType::Spawning:
            CodeEventExts::invoke(spawn);
            SoundSystem::instance().play(soundRespawn, at);
            if (soundAnnouncerSpawned) soundAnnouncerSpawned->play(1);
            break;
        case PayloadStateType::Finished:
            CodeEventExts::invoke(finish);
            SoundSystem::instance().play(soundDelivered, at);
            break;
        case PayloadStateType::Normal: break;
    }
}

void Payload::updateOwningTeam(Option<Team> owningTeam, Team myTeam) {
    // The continuous sound is requested on every call, ahead of the early return; placed after it,
    // it would be requested only when the owner changes.
    const auto& continuous = owningTeam.isSome() ? soundMoving : soundIdle;
    if (continuous) SoundSystem::instance().play(continuous, *tr_);
    if (owningTeam == lastOwningTeam_) return;
    pathVisuals->setOwningTeamColor(owningTeam, myTeam);
    lastOwningTeam_ = owningTeam;
    if (owningTeam.isNone()) return CodeEventExts::invoke(ownerNoTeam);
    CodeEventExts::invoke(owningTeam.unsafeGet() == myTeam ? ownerYourTeam : ownerEnemyTeam);
}

void HarvestKestrumData::setInPreSpawn(bool inPreSpawn, Vector2 position) {
    // The first call only stores the state, since there is nothing to compare it with. Calls with
    // true, true, false play onSpawn once, at the third.
    if (isInPreSpawn_.isSome()) {
        const bool was = isInPreSpawn_.unsafeGet();
        if (was && !inPreSpawn)
            onSpawn.play(0, position);
        else if (!was && inPreSpawn)
            onPreSpawn.play(0, position);
    }
    isInPreSpawn_ = some(inPreSpawn);
}

bool HarvestKestrumData::isPreSpawn(std::int32_t gameClock, std::int32_t spawnAt) const {
    // The start is included and the spawn frame is not: with spawnAt 600 and 120 frames of
    // preSpawnTime, clocks 480 to 599 give true and 600 gives false.
    return spawnAt - preSpawnTime.frames <= gameClock && gameClock < spawnAt;
}

} // namespace game
