#pragma once

#include <array>
#include <functional>
#include <vector>

#include "core/data/duration.h"
#include "core/math/rect.h"
#include "game/base.h"
#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "reactive/values/rx_ref.h"
#include "sim/state/fwd.h"

namespace kestrum {
class AudioReverbFilter;
class CameraShaker;
class Collider2D;
} // namespace kestrum

namespace game {

class CameraMoveZone2D;
class CameraZoomOverride2D;
class CharacterView;

/// On the front-layer camera's node.
class CharacterFrontCamera final : public SceneComponent {
public:
    Handle<kestrum::Camera> camera;
    QEL_FIELDS(required(camera))
};

/// The local player's camera rig: it follows the shown character, eased by three offsets, zoomed by its layer, weapon
/// and the map's zones, and kept so that the character stays within `hardLimit`. It also picks the sound of the zone.
/// The cameras look along +z at the plane z = 0, so that the rig's z is the zoom.
class CharacterCamera final : public SceneComponent {
public:
    enum class SmoothingType { Lerp, SmoothDamp, Damp };
    QEL_NESTED_ENUM_NAMES(SmoothingType, Lerp, SmoothDamp, Damp)

    struct SmoothingParams {
        SmoothingType type = SmoothingType::Lerp;
        /// For each axis a rate a second for `Lerp`, the smooth time for `SmoothDamp`, and for `Damp` the seconds after
        /// which a hundredth of the offset is left.
        Vector3 smoothingValue;
        QEL_FIELDS(type, smoothingValue)

        /// One channel's state.
        class Init;
    };

    Handle<CharacterFrontCamera> frontLayerCamera;
    Handle<kestrum::Camera> uiCamera, backLayerCamera;
    Handle<Material> backLayerRenderingMaterial;
    /// Fades in while the character is only in the back layer.
    Handle<SpriteRenderer> backCameraTint;
    /// Alpha a second, of the tint and of the back layer.
    float tintMoveTowardsSpeed = 2;
    float cameraZInFrontLayer = -15, cameraZInBothLayer = -15, cameraZInBackLayer = -15;
    /// At the top of a deployment drop.
    float cameraZInFullDeployment = -30;
    /// Of the three offsets.
    float valuesMultiplierInBackLayer = 1, valuesMultiplierInOtherLayers = 1;
    /// World units beyond which a shake is not felt.
    float maxCameraShakeDistance = 50;
    SmoothingParams positionSmoothing, velocityLookaheadSmoothing;
    /// From units a second to offset.
    Vector2 velocityLookaheadStrength, maxLookaheadVelocity;
    SmoothingParams velocityAdditiveSmoothing;
    /// From the frame's displacement to growth of the offset.
    Vector2 velocityAdditiveStrength, maxAdditiveVelocity;
    /// Units a second.
    float additiveVelocityWrongDirectionReturnSpeed = 0;
    SmoothingParams facingDirectionSmoothing;
    float facingDirectionStrength = 0;
    Handle<kestrum::AudioReverbFilter> audioReverbFilter;
    /// Viewport units about the middle of the view: the whole view is -0.5..0.5.
    Rect hardLimit{-0.5f, -0.5f, 1, 1};
    Handle<SceneComponent> blurComponent;
    Handle<kestrum::CameraShaker> shaker;
    Handle<AudioMixerSnapshot> defaultSnapshot;
    Handle<AudioMixer> audioMixer;
    qel::lib::Duration audioSnapshotTransitionDuration{500};
    /// Seconds in which the easing from under the on-screen controls comes most of the way to a new place.
    float clearingTime = 0.4f;
    /// World units a second that the easing moves the view at most where the following moves it slower: it never makes
    /// the view's step between two frames larger than the following's own, nor larger than this.
    float clearingSpeed = 4;
    /// A share of one thing: another place must hide this much less than the place eased to before the easing leaves
    /// it, so that what comes and goes by a control does not make the view turn back and forth.
    float clearingMargin = 0.1f;
    /// Seconds between the easing's looks for a place: it goes there slowly anyway, so that it need not look each
    /// frame.
    float clearingInterval = 0.1f;
    QEL_FIELDS(required(frontLayerCamera), uiCamera, backLayerCamera, backLayerRenderingMaterial, backCameraTint,
               tintMoveTowardsSpeed, cameraZInFrontLayer, cameraZInBothLayer, cameraZInBackLayer,
               cameraZInFullDeployment, valuesMultiplierInBackLayer, valuesMultiplierInOtherLayers,
               maxCameraShakeDistance, positionSmoothing, velocityLookaheadSmoothing, velocityLookaheadStrength,
               maxLookaheadVelocity, velocityAdditiveSmoothing, velocityAdditiveStrength, maxAdditiveVelocity,
               additiveVelocityWrongDirectionReturnSpeed, facingDirectionSmoothing, facingDirectionStrength,
               audioReverbFilter, hardLimit, blurComponent, shaker, defaultSnapshot, audioMixer,
               audioSnapshotTransitionDuration, clearingTime, clearingSpeed, clearingMargin, clearingInterval)

    /// A developer's test of the shaker.
    void testCameraShake(float magnitude, float roughness, float fadeIn, float fadeOut) const;

    class Init;
};

class CharacterCamera::SmoothingParams::Init {
public:
    explicit Init(SmoothingParams backing) : backing_(backing) {}

    /// `resetState` puts it on the target.
    void update(Vector3 target, bool resetState, float deltaTime);

    Vector3 state;
    /// The velocities of `SmoothDamp`.
    Vector3 smoothDampState;

private:
    SmoothingParams backing_;
};

/// The rig at run time, for one match.
class CharacterCamera::Init {
public:
    explicit Init(Handle<CharacterCamera> backing);
    Init(const Init&) = delete;

    /// Follows the shown character; `resetState` jumps to it. True while the back layer shows.
    bool updateForCharacter(const CharacterView& characterInit, const Character& character, const Frame& f,
                            bool resetState);
    /// Shows `position` at `p` of the view's height from the top; `deploymentPercentage` runs from 0 at the top of the
    /// drop to 1 on the ground.
    void updateForDeployment(Vector2 position, float p, float deploymentPercentage);
    /// The world box, in world units, that the view keeps inside while following: the map's play area, past whose
    /// edges nothing is built. None lets the view go anywhere.
    void setBounds(Option<Rect> area) { bounds_ = area; }
    /// Moves the rig so that its view lies inside the bounds on each axis where it fits, and centres it on them where
    /// it does not. Following does this after the hard limit, so that the map's edge wins.
    void keepInsideBounds();
    /// What covers the picture over the match, in its pixels (y up): the on-screen controls.
    void setCoveredOnScreen(std::function<std::vector<Rect>()> covered) {
        covered_ = std::move(covered);
        coveredAt_ = -1;
    }
    /// Moves the rig sideways so that `shown` (world units, y up: the followed character with its plate) lies beside
    /// what covers the picture, on the side towards the picture's middle, past the bounds' edge if need be: at a map's
    /// edge the character stood under the move stick or the ability button. Following does this last.
    void keepClearOfCovered(Rect shown);
    /// What else the player must see while a character is followed, in world units (y up): the other characters with
    /// their plates, the bases, the pick-ups and the lessons' goals, all but the followed character's own. `near` is
    /// what the view shows of the plane z = 0 and the easing could bring in: what stands wholly beyond it may be left
    /// out.
    void setKeptInSight(std::function<std::vector<Rect>(const CharacterView& followed, Rect near)> things) {
        keptInSight_ = std::move(things);
    }
    /// Eases the view, by `dt` seconds or at once with `resetState`, to where the most of `things` (world units, y up)
    /// that the picture shows lies clear of what covers it and on the picture: beside, above or below the control over
    /// it, the smallest move that clears the most. The followed character (`followed`, none while it shows nothing) is
    /// never moved under a control nor out of the hard limit's rectangle for it. Following does this after
    /// `keepClearOfCovered`; the move is the view's alone and leaves the following's state as it was.
    /// It looks for a place each `clearingInterval` and at `resetState`, and eases on between. The view stays calm: the
    /// place eased to is kept until another hides less by `clearingMargin` of a thing, or,
    /// once nothing needs it, until the following moves faster than `clearingSpeed`; and the view's step between two
    /// frames grows past the following's own by no more than `clearingSpeed` allows.
    void frameClearOfCovered(Option<Rect> followed, const std::vector<Rect>& things, float dt, bool resetState);
    /// While off, following keeps the move that `frameClearOfCovered` eased to and looks for no new one, so that a
    /// bench sees what the easing costs with the same picture. On at first.
    void setEasing(bool on) { easing_ = on; }

    Handle<kestrum::Camera> camera() const { return backing_->frontLayerCamera->camera; }
    Handle<kestrum::Camera> uiCamera() const { return backing_->uiCamera; }
    Handle<kestrum::CameraShaker> cameraShaker() const { return backing_->shaker; }
    float maxCameraShakeDistance() const { return backing_->maxCameraShakeDistance; }
    Handle<CharacterCamera> backing() const { return backing_; }

    /// On the plane z = 0.
    Vector3 viewportToWorldPoint(Vector2 viewport) const;
    /// At the depth given.
    Vector3 viewportToWorldPoint(Vector3 viewport) const { return camera()->viewportToWorldPoint(viewport); }
    static Vector2 clamp(Vector2 value, Vector2 max);
    /// Moves the alpha towards `target` times `alphaAt1` by at most `speed` a second.
    static Color tweenColorAlpha(Color color, float target, float alphaAt1, float speed);
    static void drawSquare(Vector3 position, float size, Color color, float duration = 0);

    const RxVal<AudioReverbPreset>& reverbPreset() const { return reverbPreset_; }
    struct SnapshotPreset {
        Handle<AudioMixerSnapshot> snapshot;
        float strength = 0;
        QEL_RECORD(SnapshotPreset, snapshot, strength)
    };
    const RxVal<Option<SnapshotPreset>>& snapshotPreset() const { return snapshotPreset_; }
    float backLayerAlpha() const { return backLayerAlpha_; }

    SmoothingParams::Init positionSmoothing, velocityLookaheadSmoothing, velocityAdditiveSmoothing,
        facingDirectionSmoothing;

private:
    void setTintAlpha(bool isOnlyInBack);
    void applyHardLimit(Vector2 target, Vector2 pos);
    /// The rig's move, in world units, that `frameClearOfCovered` eases to, given the one it eased to before (`held`)
    /// and whether the view may come back to the followed place now that nothing needs the move.
    Vector2 clearingMove(Option<Rect> followed, const std::vector<Rect>& things, Vector2 held, bool mayReturn) const;
    /// Whether the view may go from its move now to `goal` (world units) on both axes without turning back.
    bool onward(Vector2 goal, Vector2 perPixel) const;
    void findZones(const Character& character, Vector2 pos);
    void drawDebug(Vector2 pos, float multiplier) const;

    Handle<CharacterCamera> backing_;
    Transform& t_;
    float fullTintAlpha_;
    RxRef<AudioReverbPreset> reverbPreset_{AudioReverbPreset::Off};
    RxRef<Option<SnapshotPreset>> snapshotPreset_;
    Vector2 previousPosition_, additiveVelocity_;
    float backLayerAlpha_ = 0;
    bool isOnlyInFront_ = false;
    Option<Rect> bounds_;
    std::function<std::vector<Rect>()> covered_;
    /// What `covered_` gave in the frame `coveredAt_`: following asks twice a frame, and the controls stay put between.
    mutable std::vector<Rect> coveredNow_;
    mutable int coveredAt_ = -1;
    const std::vector<Rect>& coveredNow() const;
    std::function<std::vector<Rect>(const CharacterView&, Rect near)> keptInSight_;
    /// The view's move off the followed place that `frameClearOfCovered` eases, where it eases to, and how fast it
    /// goes, in world units (a second).
    Vector2 framing_, framingGoal_, framingVelocity_;
    /// Seconds since the easing last looked for a place.
    float sinceSearch_ = math::infinity;
    /// Whether the easing looks for a place in a frame of `dt` seconds.
    bool searchDue(float dt) const { return sinceSearch_ + dt >= backing_->clearingInterval; }
    /// The followed place at the last easing, whose step the view's may match.
    Option<Vector2> followedBefore_;
    /// For each axis, the way that the easing's move has gone since the following last moved: -1, 1, or 0 for none.
    /// While the character stands the view goes on that way or stays, so that it never turns back and forth.
    std::array<int, 2> framingWay_{0, 0};
    bool easing_ = true;
    Handle<CameraMoveZone2D> cameraMoveZonePositionOverride_;
    Handle<CameraZoomOverride2D> cameraZoomOverride_;
};

} // namespace game
