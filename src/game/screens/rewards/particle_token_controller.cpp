/*
 * Flies pooled images from one marker to another and reports each departure and landing. animate()
 * measures the markers once, makes one flyOne() routine per particle and lets
 * RewardStep::playAllWithDelay() stagger them. Each flight borrows its particle from `pool_`,
 * moves it in the local space of `transform_` and returns it on landing. awake() must run before
 * any flight, because it builds the pool. calculateDuration() takes its count and interval from
 * the same helpers as animate(), so the forecast and the flight stay in step.
 */
#include "game/screens/rewards/particle_token_controller.h"

#include "game/screens/rewards/reward_step.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/system/random.h"
#include "toolkit/async/waits.h"

namespace game {
namespace {

float draw(const FRange& range) { return Random::range(range.from(), range.to()); }

Vector2 xy(Vector3 v) { return {v.x, v.y}; }

/// Plays each effect at a point in the world.
void playAt(const std::vector<Handle<ParticleSystem>>& effects, Vector3 worldPosition) {
    for (const auto& effect : effects) {
        // Empty slots in the list are skipped.
        if (!effect) continue;
        effect->transform().setPosition(worldPosition);
        effect->play(true);
    }
}

/// Returns a borrowed particle once, whichever comes first: the landing, the routine's end or the tracker.
struct Borrowed {
    // The pool is held weakly, so a particle in flight does not keep it alive once the controller
    // has gone.
    Borrowed(std::weak_ptr<SceneNodePool<Handle<RewardParticle>>> pool, Handle<RewardParticle> particle)
        : pool(std::move(pool)), particle(particle) {}
    // A copy would carry its own `returned` flag and could release the same particle twice.
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    std::weak_ptr<SceneNodePool<Handle<RewardParticle>>> pool;
    Handle<RewardParticle> particle;
    bool returned = false;

    void giveBack() {
        // The flag is set before the release, so a second or nested call stops here.
        if (std::exchange(returned, true)) return;
        if (const auto owner = pool.lock(); owner && particle) owner->release(particle);
    }
    // Covers a routine that is dropped in mid-flight. The tracker's callback shares this object,
    // so the destructor waits until both have let go.
    ~Borrowed() { giveBack(); }
};

} // namespace

/// The markers, measured once per animation in the local space of `_transform`.
struct ParticleTokenController::Markers {
    Vector3 start, end;
    // The size of the departure marker, given to every particle whatever the size of the template.
    Vector2 startSize;
    Option<Vector3> slideTarget, startCorner, endCorner;
};

// A null marker passes here, but animate() reads the start and end positions without a check, so a
// template meant for flight needs both.
TokenParticle::Options::Options(TokenParticle template__, Option<Handle<Sprite>> spriteOverride)
    : template_(std::move(template__)), spriteOverride(spriteOverride) {
    if (template_.startPosition) template_.startPosition->node().setActive(false);
    if (template_.endPosition) template_.endPosition->node().setActive(false);
}

void ParticleTokenController::awake() {
    if (particleTemplate) particleTemplate->node().setActive(false);
    // The factory captures `this`, so the pool must not make copies after the controller has gone.
    // `pool_` is the owning pointer, and Borrowed locks its weak one only for the length of a
    // release.
    auto init = SceneNodePool<Handle<RewardParticle>>::Init::noReparenting(
        "Token particles",
        [this]() -> Handle<RewardParticle> {
            // Copies go under `transform_`, the space the markers are measured in, so flyOne() can
            // write local positions directly.
            const auto copy = instantiate(particleTemplate->node(), transform_->node());
            return copy->getComponent<RewardParticle>();
        },
        [](const Handle<RewardParticle>& particle) {
            auto& transform = particle->transform();
            transform.setLocalPosition({});
            transform.setLocalRotation(Quaternion::identity);
        },
        {}, false);
    pool_ = SceneNodePool<Handle<RewardParticle>>::a(std::move(init));
}

std::int32_t ParticleTokenController::calcParticlesCount(std::int32_t items, std::int32_t maxItemsInPool) const {
    switch (particlesCount) {
        // The amount is ignored: even 0 items send the whole limit.
        case ParticlesCount::AlwaysShowAllParticles: return particlesLimit;
        case ParticlesCount::ProportionalToMaxAmount: {
            // An empty pool leaves no share to take: any amount stands for the whole limit.
            if (maxItemsInPool <= 0) return items > 0 ? std::max<std::int32_t>(particlesLimit, 1) : 1;
            // With a limit of 10, 30 items of 100 give 3 particles. The share has no upper bound:
            // 200 items of 100 give 20.
            const float share =
                static_cast<float>(items) / static_cast<float>(maxItemsInPool) * static_cast<float>(particlesLimit);
            // At least one particle flies, even for 0 items.
            return saturatingCast<std::int32_t>(std::max(1.0f, share));
        }
        // May be 0, so intervalSeconds() and calculateDuration() both allow for an empty flight.
        case ParticlesCount::ExactAmount: return items;
        case ParticlesCount::ExactAmountClampedToMaxLimit:
            // The upper bound is raised to 1 because std::clamp needs its bounds in order, which a
            // limit of 0 would break.
            return std::clamp<std::int32_t>(items, 1, std::max<std::int32_t>(particlesLimit, 1));
    }
    throw ArgumentOutOfRangeException("Unknown particle count mode", "_particlesCount", toText(particlesCount));
}

float ParticleTokenController::intervalSeconds(qel::lib::Duration countingDuration, std::int32_t count) const {
    // Spreads the departures over the counting time in whole milliseconds, up to the cap. With the
    // default cap of 200 ms, 1500 ms over 10 particles gives 150 ms, while 5000 ms gives 500 and
    // is cut to 200. The test for 0 avoids an integer division by zero.
    const std::int32_t each = count == 0 ? 0 : countingDuration.millis() / count;
    return std::min(qel::lib::Duration(each), maxParticleInterval).seconds();
}

qel::lib::Duration ParticleTokenController::calculateDuration(qel::lib::Duration countingDuration, std::int32_t items,
                                                              std::int32_t maxItemsInPool) const {
    const auto count = calcParticlesCount(items, maxItemsInPool);
    const float interval = intervalSeconds(countingDuration, count);
    // Rounded, not truncated: the float seconds may fall just under a whole millisecond, and the
    // lost one would be multiplied by the count.
    const auto intervalMillis = static_cast<std::int32_t>(roundHalfEven(interval * 1000));
    // The last particle leaves after count - 1 intervals and then flies for a full lifetime. Ten
    // particles 150 ms apart with a lifetime of 1000 ms take 1000 + 9 * 150 = 2350 ms.
    return qel::lib::Duration(particleLifetime.millis() + intervalMillis * std::max(count - 1, 0));
}

Routine ParticleTokenController::animateParticles(TokenParticle::Options options, std::int32_t items,
                                                  std::int32_t maxItemsInPool, qel::lib::Duration countingDuration,
                                                  OnParticleSpawn onParticleSpawn, OnParticleLand onParticleLand,
                                                  IDisposableTracker* tracker) {
    // Passes a handle to a static coroutine, which can test whether the controller still exists; a
    // member coroutine would hold only a bare `this`.
    return animate(this, std::move(options), items, maxItemsInPool, countingDuration, std::move(onParticleSpawn),
                   std::move(onParticleLand), tracker);
}

// The routine may first be stepped after the controller has gone; then it does nothing.
Routine ParticleTokenController::animate(Handle<ParticleTokenController> self, TokenParticle::Options options,
                                         std::int32_t items, std::int32_t maxItemsInPool,
                                         qel::lib::Duration countingDuration, OnParticleSpawn onParticleSpawn,
                                         OnParticleLand onParticleLand, IDisposableTracker* tracker) {
    if (!self) co_return;
    const auto count = self->calcParticlesCount(items, maxItemsInPool);
    const float interval = self->intervalSeconds(countingDuration, count);
    // Refers into `options`, which lives in the coroutine frame and so outlasts every yield below.
    const auto& markers = options.template_;
    const auto local = [&self](const Handle<RectTransform>& marker) {
        return self->transform_->inverseTransformPoint(marker->position());
    };
    const auto optional = [&local](const Handle<RectTransform>& marker) {
        return marker ? some(local(marker)) : Option<Vector3>();
    };
    // Shared, so the measurements live as long as any flight that uses them. Moving a marker after
    // this point has no effect on the flights.
    const auto measured = std::make_shared<const Markers>(
        Markers{local(markers.startPosition), local(markers.endPosition), markers.startPosition->rect().size(),
                optional(markers.particleMoveStartingPointOverTime), optional(markers.startPositionAreaOtherCorner),
                optional(markers.endPositionAreaOtherCorner)});
    std::vector<Routine> particles;
    for (std::int32_t i = 0; i < count; ++i) {
        // Only creates the routine. Its body, with the borrowing and the random draws, runs when
        // the routine is first stepped, after its delay.
        particles.push_back(self->flyOne(measured, options, i, count, onParticleSpawn, onParticleLand, tracker));
    }
    // Particle i leaves after i intervals of scaled time, the first without delay.
    const auto all =
        RewardStep::playAllWithDelay(std::move(particles), some(qel::lib::Duration::fromSeconds(interval)), false);
    if (tracker) tracker->track(all);
    // Waiting for the joined routine makes this one end with the last landing.
    co_yield all;
}

Routine ParticleTokenController::flyOne(std::shared_ptr<const Markers> markers, TokenParticle::Options options,
                                        std::int32_t index, std::int32_t count, OnParticleSpawn onSpawn,
                                        OnParticleLand onLand, IDisposableTracker* tracker) {
    // Four particles report 0.25, 0.5, 0.75 and 1, so the last one brings a counter to its full
    // value.
    const qel::lib::Percentage p(static_cast<float>(index + 1) / static_cast<float>(count));
    Vector3 landing = markers->end;
    if (markers->endCorner) {
        // Separate draws for x and y spread the landings over the whole rectangle; one shared draw
        // would keep them on its diagonal. The z stays that of the landing marker.
        const float fx = Random::value(), fy = Random::value();
        landing.x = math::lerpUnclamped(landing.x, markers->endCorner.get().x, fx);
        landing.y = math::lerpUnclamped(landing.y, markers->endCorner.get().y, fy);
    }

    auto borrowed = std::make_shared<Borrowed>(pool_, pool_->borrow());
    // The tracker is a bare pointer used at the first step of each flight, so it must live until
    // the last departure. After a landing this callback does nothing.
    if (tracker) tracker->track([borrowed] { borrowed->giveBack(); });
    auto& particle = *borrowed->particle;
    if (options.spriteOverride) particle.image().setSprite(options.spriteOverride.get());
    particle.rectTransform().setSizeDelta(markers->startSize);
    particle.node().setActive(true);

    Vector3 departure = markers->start;
    // The share also sets how far the start has slid: of four particles the first leaves a quarter
    // of the way along and the last from the slide target itself.
    if (markers->slideTarget) departure = Vector3::lerpUnclamped(departure, markers->slideTarget.get(), p.value());
    if (markers->startCorner) {
        const float fx = Random::value(), fy = Random::value();
        // Measured from the unslid start marker, so the departure area keeps its size and moves
        // along with the slide.
        departure.x += fx * (markers->startCorner.get().x - markers->start.x);
        departure.y += fy * (markers->startCorner.get().y - markers->start.y);
    }

    std::shared_ptr<const Vector3Path> curve;
    Vector3 flightStart = departure;
    if (useBezierPath) {
        // The curve is flat: the z of both markers is dropped and the path runs at local z 0.
        curve = std::make_shared<const Vector3Path>(useBezierPath.get().getPath(100, xy(departure), xy(landing)));
    } else {
        // Shifts only the start of a straight flight. The spawn callback and effects below still
        // use the unshifted `departure`.
        const float ox = Random::range(-particleRandomOffset.x, particleRandomOffset.x);
        const float oy = Random::range(-particleRandomOffset.y, particleRandomOffset.y);
        flightStart += Vector3(ox, oy, 0);
    }
    const Ease ease = particlesEase.ease();
    SerializedEase scale = tweenScale ? tweenScale.get().ease_ : SerializedEase();
    const Ease scaleEase = tweenScale ? scale.ease() : Ease();
    // Captures by reference, which holds across the yields because these locals live in the
    // coroutine frame. The scale is eased from the raw progress, not from the eased position, and
    // is left alone without a scale tween.
    const auto apply = [&](float progress) {
        const float along = ease(progress);
        particle.transform().setLocalPosition(curve ? curve->evaluate(along, true)
                                                    : Vector3::lerpUnclamped(flightStart, landing, along));
        if (scaleEase) particle.transform().setLocalScale(Vector3::one * scaleEase(progress));
    };
    // Puts the image at its start before anyone hears of the departure and before the trail is
    // cleared.
    apply(0);

    if (onSpawn) onSpawn(p, transform_->transformPoint(departure));
    GameplaySound::playIfSet(spawnSound);
    playAt(particlesSpawn, transform_->transformPoint(departure));
    if (const auto trail = particle.maybeTrail()) {
        // Cleared after the move, or the trail of a reused particle could streak from its last
        // position to the new start.
        trail->clear();
        if (options.template_.trailColorOverride) trail->colorGradient = options.template_.trailColorOverride.get();
    }
    if (options.template_.imageColorOverride) particle.image().setColor(options.template_.imageColorOverride.get());

    // The controller may go while particles fly: its pool then takes nothing back, and nothing more is played.
    const Handle<ParticleTokenController> self = this;
    for (const qel::lib::Percentage progress : FrameRoutineInterval(particleLifetime, TimeScale::Kestrum, true)) {
        // Tested after every resume, before apply() touches the particle or its reference is used.
        if (!self || !borrowed->particle) co_return;
        apply(progress.value());
        co_yield nextFrame;
    }
    // The controller may also go during the last yield, after which the loop ends without another
    // test, and the code below reads its members.
    if (!self) co_return;

    // Returned before the landing callback, so if that callback disposes the tracker, this
    // particle is already back.
    borrowed->giveBack();
    GameplaySound::playIfSet(landSound);
    playAt(particlesLand, transform_->transformPoint(landing));
    if (onLand) onLand(p, transform_->transformPoint(landing));
}

// Has two modes. By default the point lies at a random angle and distance around `start`, and
// `end` is not used. Relative to the line, it lies at that distance towards `end`, and
// `angleStart` gives no angle but a shift drawn separately for x and y. From (0, 0) to (1000, 0),
// a length of 300 with shifts 10 and 20 gives (310, 20).
Vector2 ParticleTokenController::BezierPath::tanStart(Vector2 start, Vector2 end) const {
    if (!tansRelativeToLine) {
        const float length = draw(offsetStart), degrees = draw(angleStart);
        return start + Vector2(std::cos(degrees * math::deg2Rad), std::sin(degrees * math::deg2Rad)) * length;
    }
    const float length = draw(offsetStart);
    const float dx = draw(angleStart), dy = draw(angleStart);
    return start + (end - start).normalized() * length + Vector2(dx, dy);
}

// Mirrors tanStart() from the other end: the relative mode steps back from `end` towards `start`.
// From (0, 0) to (1000, 0), a length of 300 with shifts 10 and 20 gives (710, 20).
Vector2 ParticleTokenController::BezierPath::tanEnd(Vector2 start, Vector2 end) const {
    if (!tansRelativeToLine) {
        const float length = draw(offsetEnd), degrees = draw(angleEnd);
        return end + Vector2(std::cos(degrees * math::deg2Rad), std::sin(degrees * math::deg2Rad)) * length;
    }
    const float length = draw(offsetEnd);
    const float dx = draw(angleEnd), dy = draw(angleEnd);
    return end + (start - end).normalized() * length + Vector2(dx, dy);
}

Vector3Path ParticleTokenController::BezierPath::getPath(int steps, Vector2 from, Vector2 to,
                                                         Option<std::int32_t> seed) const {
    // The generator is shared, so a seed also fixes the random draws that other code makes
    // afterwards.
    if (seed) Random::initState(static_cast<std::uint64_t>(seed.get()));
    // The start point is drawn before the end point; swapping these lines would change the curve
    // that a given seed produces.
    const Vector2 a = tanStart(from, to);
    const Vector2 b = tanEnd(from, to);
    return Vector3Path(method, false, {Vector3(from, 0), Vector3(a, 0), Vector3(b, 0), Vector3(to, 0)}, None, steps);
}

} // namespace game
