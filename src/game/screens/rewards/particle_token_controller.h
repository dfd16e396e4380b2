#pragma once

#include "core/data/duration.h"
#include "core/data/range.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/render/components/line_renderer.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/nodes/scene_node_pool.h"
#include "toolkit/references/kestrum_option.h"
#include "toolkit/tweens/path/vector3_path.h"
#include "toolkit/tweens/serialization/serialized_ease.h"

namespace game {

/// One flying image: the template of the pooled particles.
class RewardParticle final : public SceneComponent {
public:
    Handle<Image> image_;
    Handle<RectTransform> rectTransform_;
    Handle<TrailRenderer> maybeTrail_;
    QEL_FIELDS(storedAs(image_, "_image"), storedAs(rectTransform_, "_rectTransform"),
               storedAs(maybeTrail_, "_maybeTrail"))

    Image& image() const { return *image_; }
    RectTransform& rectTransform() const { return *rectTransform_; }
    /// Null without one.
    Handle<TrailRenderer> maybeTrail() const { return maybeTrail_; }
};

/// Where particles leave from and land: markers of the caller's screen.
struct TokenParticle {
    Handle<RectTransform> startPosition, endPosition;
    /// Each lands at a random point between the landing marker and this corner.
    Handle<RectTransform> endPositionAreaOtherCorner;
    /// The departure slides towards this marker as the animation goes on.
    Handle<RectTransform> particleMoveStartingPointOverTime;
    /// Each departs at a random point between the departure marker and this corner.
    Handle<RectTransform> startPositionAreaOtherCorner;
    Option<Gradient> trailColorOverride;
    Option<Color> imageColorOverride;
    QEL_FIELDS(storedAs(startPosition, "_startPosition"), storedAs(endPosition, "_endPosition"),
               storedAs(endPositionAreaOtherCorner, "_endPositionAreaOtherCorner"),
               storedAs(particleMoveStartingPointOverTime, "_particleMoveStartingPointOverTime"),
               storedAs(startPositionAreaOtherCorner, "_startPositionAreaOtherCorner"),
               storedAs(trailColorOverride, "_trailColorOverride"), storedAs(imageColorOverride, "_imageColorOverride"))

    struct Options;
};

struct TokenParticle::Options {
    TokenParticle template_;
    Option<Handle<Sprite>> spriteOverride;

    /// Hides the markers: they only mark.
    Options(TokenParticle template_, Option<Handle<Sprite>> spriteOverride = None);
};

/// Flies counted token images from a departure marker to a landing marker, and calls back at each departure and
/// landing so that the caller's counters keep step.
class ParticleTokenController final : public SceneComponent {
public:
    enum class ParticlesCount : std::int32_t {
        AlwaysShowAllParticles = 0,
        ProportionalToMaxAmount = 1,
        ExactAmount = 2,
        ExactAmountClampedToMaxLimit = 3
    };

    struct BezierPath {
        FRange angleStart{0, 360}, angleEnd{0, 360}, offsetStart{250, 500}, offsetEnd{250, 500};
        bool tansRelativeToLine = false;
        Vector3Path::InterpolationMethod method = Vector3Path::InterpolationMethod::Cubic;
        QEL_FIELDS(storedAs(angleStart, "_angleStart"), storedAs(angleEnd, "_angleEnd"),
                   storedAs(offsetStart, "_offsetStart"), storedAs(offsetEnd, "_offsetEnd"),
                   storedAs(tansRelativeToLine, "_tansRelativeToLine"), storedAs(method, "_method"))

        /// From `from` to `to` through two random inner points; a seed reseeds the shared generator first.
        Vector3Path getPath(int steps, Vector2 from, Vector2 to, Option<std::int32_t> seed = None) const;
        Vector2 tanStart(Vector2 start, Vector2 end) const;
        Vector2 tanEnd(Vector2 start, Vector2 end) const;
    };

    struct TweenScale {
        SerializedEase ease_;
        QEL_FIELDS(storedAs(ease_, "_ease"))
    };

    /// The particle's share of the whole animation, (index + 1) / count, and the point in the world.
    using OnParticleSpawn = std::function<void(qel::lib::Percentage p, Vector3 worldPosition)>;
    using OnParticleLand = OnParticleSpawn;

    Handle<Transform> transform_;
    qel::lib::Duration particleLifetime{1000}, maxParticleInterval{200};
    Vector2 particleRandomOffset{13, 13};
    std::uint16_t particlesLimit = 10;
    ParticlesCount particlesCount = ParticlesCount::AlwaysShowAllParticles;
    Option<BezierPath> useBezierPath;
    SerializedEase particlesEase;
    Option<TweenScale> tweenScale;
    Handle<RewardParticle> particleTemplate;
    Handle<GameplaySound> spawnSound, landSound;
    std::vector<Handle<ParticleSystem>> particlesSpawn, particlesLand;
    QEL_FIELDS(storedAs(transform_, "_transform"), storedAs(particleLifetime, "_particleLifetime"),
               storedAs(maxParticleInterval, "_maxParticleInterval"),
               storedAs(particleRandomOffset, "_particleRandomOffset"), storedAs(particlesLimit, "_particlesLimit"),
               storedAs(particlesCount, "_particlesCount"), storedAs(useBezierPath, "_useBezierPath"),
               storedAs(particlesEase, "_particlesEase"), storedAs(tweenScale, "_tweenScale"),
               storedAs(particleTemplate, "_particleTemplate"), storedAs(spawnSound, "_spawnSound"),
               storedAs(landSound, "_landSound"), storedAs(particlesSpawn, "_particlesSpawn"),
               storedAs(particlesLand, "_particlesLand"))

    /// Starts when first stepped and ends when the last particle has landed. `items` is the amount shown,
    /// `maxItemsInPool` the amount that stands for the full limit in proportional mode. Disposing `tracker` returns
    /// every particle still in the air. A count of 0 ends at once.
    Routine animateParticles(TokenParticle::Options options, std::int32_t items, std::int32_t maxItemsInPool,
                             qel::lib::Duration countingDuration, OnParticleSpawn onParticleSpawn = {},
                             OnParticleLand onParticleLand = {}, IDisposableTracker* tracker = nullptr);
    /// From the start to the last landing.
    qel::lib::Duration calculateDuration(qel::lib::Duration countingDuration, std::int32_t items,
                                         std::int32_t maxItemsInPool) const;
    /// A proportional count with a pool of 0 or less is the whole limit for a positive amount, else 1.
    /// Throws `ArgumentOutOfRangeException` for a mode outside the four.
    std::int32_t calcParticlesCount(std::int32_t items, std::int32_t maxItemsInPool) const;
    /// The time between two departures, in seconds.
    float intervalSeconds(qel::lib::Duration countingDuration, std::int32_t count) const;

    bool useBezier() const { return useBezierPath.isSome(); }
    /// Borrowed and idle particles alike.
    SceneNodePool<Handle<RewardParticle>>& particlesPool() { return *pool_; }

protected:
    void awake() override;

private:
    struct Markers;
    static Routine animate(Handle<ParticleTokenController> self, TokenParticle::Options options, std::int32_t items,
                           std::int32_t maxItemsInPool, qel::lib::Duration countingDuration,
                           OnParticleSpawn onParticleSpawn, OnParticleLand onParticleLand, IDisposableTracker* tracker);
    Routine flyOne(std::shared_ptr<const Markers> markers, TokenParticle::Options options, std::int32_t index,
                   std::int32_t count, OnParticleSpawn onSpawn, OnParticleLand onLand, IDisposableTracker* tracker);

    std::shared_ptr<SceneNodePool<Handle<RewardParticle>>> pool_;
};
QEL_ENUM_NAMES(ParticleTokenController::ParticlesCount, AlwaysShowAllParticles, ProportionalToMaxAmount, ExactAmount,
               ExactAmountClampedToMaxLimit)

} // namespace game
