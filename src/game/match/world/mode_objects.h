#pragma once

#include <functional>

#include "game/components/effects/effects.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/assets/game_config_sections.h"
#include "sim/state/records/game_mode_state.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/values/duration.h"
#include "sim/values/team.h"
#include "toolkit/code_events/code_event.h"

// The objects of a map that only some game modes show: gates, outposts, the payload and the harvest spawn. The
// simulation decides; these only show what it decided, and play their effects when that changes.

namespace game {

namespace components {
class AnchorableBody;
}

/// A team's gate in capture the flag: which flag is home, and who scored last.
class CTFGate final : public SceneComponent {
public:
    Team team{};
    Handle<SceneNode> yourFlagMissing, yourFlagIsInBase, enemyFlagMissing, enemyFlagIsInBase, yourTeamScored,
        enemyTeamScored;
    QEL_FIELDS(team, yourFlagMissing, yourFlagIsInBase, enemyFlagMissing, enemyFlagIsInBase, yourTeamScored,
               enemyTeamScored)

    /// `isMyTeam`: the gate is the local team's.
    void update(bool isMyTeam, const CTFState::CTFFlagState& flagState) const;
    /// Restarts the node of the team that did not score when `isMyTeam` is false, and the other's when it is true.
    void scored(bool isMyTeam) const;

private:
    void awake() override;
};

/// A team's gate in bombing run.
class BRGate final : public SceneComponent {
public:
    Team team{};
    components::Effects scoredEffects;
    QEL_FIELDS(team, scoredEffects)

    void scored() const;
};

/// Two rings that fill clockwise by a fraction.
class ConquestCaptureIndicator final : public SceneComponent {
public:
    Handle<Image> progressFillBackground, progressFillRim;
    QEL_FIELDS(required(progressFillBackground), required(progressFillRim))

    void setProgress(float p) const;
    void setColor(Color c) const;
    void setState(float p, Color c) const;
    /// Takes the colour that `other` shows.
    void setState(float p, const ConquestCaptureIndicator& other) const;
};

/// An outpost of conquest, or the one of a tutorial step.
class ConquestOutpost final : public SceneComponent {
public:
    enum class Owner { YourTeam, Enemy, NoOne };

    /// These five describe the outpost for the map's simulation data; the running client reads none of them.
    std::int32_t bakedInstanceId = 0;
    FPVector2 extents{1, 1};
    FP radius;
    bool isCircle = false;
    Handle<Transform> botTargetPosition;

    Handle<Transform> tr;
    Handle<Transform> gainedScoreIndicatorPosition;
    /// The world-space canvas that holds the rings.
    Handle<Transform> canvas;
    Handle<ConquestCaptureIndicator> indicatorTemplate;
    Color noOneColor = Color::white, enemyColor = Color::red, yourTeamColor = Color::blue;
    components::Effects yourTeamOwn, enemyTeamOwn, noOneOwns, capturingByYourTeam, capturingByEnemy, capturingByNoOne,
        yourTeamGainedScore, enemyTeamGainedScore;
    QEL_FIELDS(bakedInstanceId, extents, radius, isCircle, botTargetPosition, required(tr),
               gainedScoreIndicatorPosition, required(canvas), required(indicatorTemplate), noOneColor, enemyColor,
               yourTeamColor, yourTeamOwn, enemyTeamOwn, noOneOwns, capturingByYourTeam, capturingByEnemy,
               capturingByNoOne, yourTeamGainedScore, enemyTeamGainedScore)

    class Init;

    /// Throws `ArgumentOutOfRangeException` ("owner") for a value outside `Owner`.
    void playTakeOwnershipEffects(Owner owner) const;
    void playBeingCapturedByEffects(Owner owner) const;
};
QEL_ENUM_NAMES(ConquestOutpost::Owner, YourTeam, Enemy, NoOne)

/// The runtime part of one outpost's view in a match.
class ConquestOutpost::Init {
public:
    /// Shows a floating number of `count` at a place, tied to no entity.
    using SpawnIndicator = std::function<void(std::int32_t count, Vector2 position, IndicatorType type)>;

    /// Makes the two rings and shows that nobody owns or captures it.
    Init(Handle<ConquestOutpost> backing, SpawnIndicator spawnIndicator);

    /// Plays what changed since the last call; `progress` is a fraction.
    void update(Owner owner, float progress, bool progressByYourTeam, Owner beingCapturedBy);
    /// Who owns it and who captures it, as the local team sees it; none of the state's teams is `NoOne`.
    void update(const ConquestOutpostState& state, Team localTeam);
    /// Plays the owner's effect for scored points, and shows their number when `playIndicator`.
    void gainedScore(std::int32_t count, bool playIndicator) const;

    Vector2 position() const;
    Owner owner() const { return lastOwner_; }
    Handle<ConquestOutpost> backing() const { return backing_; }
    Handle<ConquestCaptureIndicator> owned() const { return owned_; }
    Handle<ConquestCaptureIndicator> capturing() const { return capturing_; }

private:
    Handle<ConquestOutpost> backing_;
    SpawnIndicator spawnIndicator_;
    Handle<ConquestCaptureIndicator> owned_, capturing_;
    Owner lastOwner_ = Owner::NoOne, lastCapturingBy_ = Owner::NoOne;
};

/// One piece of the payload's track, shown in the colour of the team that moves the payload.
class PayloadPathElement final : public SceneComponent {
public:
    Handle<SceneNode> ownerYourTeam, ownerEnemyTeam, ownerNoTeam;
    QEL_FIELDS(ownerYourTeam, ownerEnemyTeam, ownerNoTeam)

    void setOwningTeamColor(Option<Team> owningTeam, Team myTeam) const;
};

class PayloadPathVisuals final : public SceneComponent {
public:
    Handle<SceneNode> pathElementTemplate;
    std::vector<Handle<PayloadPathElement>> pathElements;
    Handle<PayloadPathElement> pathLights, pathShapesElement;
    Handle<SceneNode> pathShapes;
    QEL_FIELDS(pathElementTemplate, pathElements, pathLights, pathShapesElement, pathShapes)

    void setOwningTeamColor(Option<Team> owningTeam, Team myTeam) const;
};

/// The payload cart, with its track and sounds.
class Payload final : public SceneComponent {
public:
    Handle<components::AnchorableBody> anchorableBody;
    /// The node along which the track is drawn; authoring only.
    Handle<SceneNode> path;
    Handle<PayloadPathVisuals> pathVisuals;
    Handle<GameplaySoundSimple> soundRespawn, soundDelivered, soundAnnouncerSpawned;
    Handle<GameplaySoundContinuous> soundMoving, soundIdle;
    CodeEvents ownerYourTeam, ownerEnemyTeam, ownerNoTeam, spawn, finish;
    QEL_FIELDS(anchorableBody, path, required(pathVisuals), soundRespawn, soundDelivered, soundAnnouncerSpawned,
               soundMoving, soundIdle, ownerYourTeam, ownerEnemyTeam, ownerNoTeam, spawn, finish)

    /// Fires the events of the payload's state in the verified frame when it differs from the one shown.
    void update(const Frame& verifiedFrame);
    void showType(PayloadStateType type);
    /// Keeps the moving or idle sound going, and shows a change of the team that moves it.
    void updateOwningTeam(Option<Team> owningTeam, Team myTeam);

    Option<PayloadStateType> lastType() const { return lastType_; }

private:
    void awake() override;

    Option<Team> lastOwningTeam_;
    Option<PayloadStateType> lastType_;
    Handle<Transform> tr_;
};

/// Shows that harvest tokens are about to appear, and that they did.
class HarvestKestrumData final : public SceneComponent {
public:
    /// Game-clock frames before a spawn during which it shows.
    detrix::Duration preSpawnTime;
    components::Effects onPreSpawn, onSpawn;
    QEL_FIELDS(preSpawnTime, onPreSpawn, onSpawn)

    /// Plays nothing on the first call.
    void setInPreSpawn(bool inPreSpawn, Vector2 position);
    /// Whether `gameClock` lies in the time before `spawnAt` (both in 60ths of a second).
    bool isPreSpawn(std::int32_t gameClock, std::int32_t spawnAt) const;

private:
    Option<bool> isInPreSpawn_;
};

} // namespace game
