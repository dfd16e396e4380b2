/*
 * Simulates and draws sprite particles. In the effects phase updateAll steps each enabled system:
 * its particles age and move, the expired ones go, and new ones are emitted; draw then turns the
 * live ones into a single batch of quads. Calls such as play and stop go through visit, which can
 * also reach the systems on active descendants. Particles are stored either in world space, with
 * the emitter's scale and mirroring baked in, or in the node's space, and particlesToWorld
 * supplies the matrix that fits.
 */
#include "platform/engine/particles/particle_system.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/system/random.h"

namespace kestrum {
namespace {

Vector2 unitAt(float radians) { return {std::cos(radians), std::sin(radians)}; }

template <class Action>
void visitBelow(const SceneNode& parent, Action& action) {
    for (auto* child : parent.childPointers()) {
        // An inactive node cuts off its whole subtree, while an active one without a system is
        // still searched below.
        if (!child->activeSelf()) continue;
        if (const auto system = child->getComponent<ParticleSystem>()) action(*system);
        visitBelow(*child, action);
    }
}

} // namespace

float ParticleRange::draw() const { return from == to ? from : Random::range(from, to); }

void ParticleRange::readField(const AssetNode& node, const FieldContext&) {
    const auto ends = readAsset<Vector2>(node);
    *this = {ends.x, ends.y};
}

template <class Action>
void ParticleSystem::visit(bool withChildren, Action action) {
    action(*this);
    if (withChildren) visitBelow(node(), action);
}

void ParticleSystem::begin() {
    if (!isActiveAndEnabled()) return;
    emitting_ = playing_ = true;
    // Zero time makes the next emitFor fire the burst again and ignore lastPosition_, which may be
    // left from an earlier run.
    time = owed_ = 0;
}

void ParticleSystem::play(bool withChildren) {
    visit(withChildren, [](ParticleSystem& system) {
        if (!system.emitting_) system.begin();
    });
}

void ParticleSystem::restart(bool withChildren) {
    visit(withChildren, [](ParticleSystem& system) { system.begin(); });
}

void ParticleSystem::stop(bool withChildren, ParticleStopBehavior behavior) {
    visit(withChildren, [](ParticleSystem& system) { system.emitting_ = system.playing_ = false; });
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) clear(withChildren);
}

void ParticleSystem::clear(bool withChildren) {
    visit(withChildren, [](ParticleSystem& system) { system.particles_.clear(); });
}

bool ParticleSystem::isAlive(bool withChildren) {
    bool alive = false;
    visit(withChildren, [&](ParticleSystem& system) { alive |= system.emitting_ || !system.particles_.empty(); });
    return alive;
}

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    EnabledList<ParticleSystem>::add(*this);
    if (playOnAwake) begin();
}

void ParticleSystem::onDisable() {
    Renderer::onDisable();
    EnabledList<ParticleSystem>::remove(*this);
    stop(false, ParticleStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::updateAll() {
    for (auto* system : EnabledList<ParticleSystem>::all()) {
        const float seconds = system->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        // Paused time skips the step, and a stopped system is still stepped until its particles
        // are gone.
        if (seconds > 0 && (system->playing_ || !system->particles_.empty())) system->simulate(seconds);
    }
}

void ParticleSystem::simulate(float seconds) {
    // The exponential makes the decay independent of frame length: with a drag of 2, one step of
    // 0.1 s and two of 0.05 s both keep exp(-0.2), about 82% of the speed.
    const float kept = std::exp(-drag * seconds);
    for (auto& particle : particles_) {
        particle.age += seconds;
        // World-space particles carry the emitter's scale here; for the others it is 1, as the
        // matrix scales their fall when drawn.
        particle.velocity = particle.velocity * kept - Vector2(0, gravity * particle.scale * seconds);
        particle.position += particle.velocity * seconds;
        particle.radians += particle.spin * seconds;
    }
    std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    // Comes after the removal, so that expired particles free room under maxParticles; new ones
    // first move in the next step.
    if (emitting_) emitFor(seconds);
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::emitFor(float seconds) {
    const auto position = transform().position().xy();
    const auto travelled = time > 0 ? position - lastPosition_ : Vector2::zero;
    lastPosition_ = position;
    const float from = time - startDelay;
    time += seconds;
    const float to = time - startDelay;
    if (to <= 0) return;

    const bool repeats = loop && duration > 0;
    // The last step still emits below, for its part that lies before the end.
    if (!loop && to >= duration) emitting_ = false;
    if (!emissionEnabled) return;

    // A round begins when playback passes the delay or when the quotient gains a whole number:
    // with a duration of 2, a step from 1.9 to 2.1 goes from round 0 to round 1.
    if (from <= 0 || (repeats && std::floor(to / duration) > std::floor(from / duration))) {
        for (int i = 0; i < burst; ++i) emit({});
    }
    // Only time after the delay counts and, without looping, only time before the end: with a
    // duration of 0.1, a step from 0.08 to 0.13 counts as 0.02 s.
    const float span = (loop ? to : std::min(to, duration)) - std::max(from, 0.f);
    owed_ += std::max(span * rate * rateMultiplier, 0.f) + travelled.magnitude() * rateOverDistance;
    // At a rate of 50, a step of 0.05 s owes 2.5 particles: two are emitted and 0.5 is carried
    // over. The cap is applied before the cast, so a huge debt can't overflow the int.
    const int count = static_cast<int>(std::fmin(owed_, maxParticles));
    owed_ = math::repeat(owed_, 1);
    // Spread along the way that the node came, so that a fast trail has no gaps.
    for (int i = count - 1; i >= 0; --i) emit(-travelled * (static_cast<float>(i) / count));
}

void ParticleSystem::emit(Vector2 worldShift) {
    if (particleCount() >= maxParticles) return;
    // A direction of 90 with a spread of 40 gives headings from 70 to 110 degrees. The same
    // heading serves the start offset and the velocity, so particles fly outwards from the ring.
    const auto heading = unitAt((direction + Random::range(-0.5f, 0.5f) * spread) * math::deg2Rad);
    const Vector2 inBox{Random::range(-0.5f, 0.5f), Random::range(-0.5f, 0.5f)};
    // The lower limit on lifetime keeps draw from dividing by zero.
    Particle particle{.position = inBox * box + heading * radius.draw(),
                      .velocity = heading * speed.draw(),
                      .color = color.evaluate(Random::value()),
                      .lifetime = std::max(lifetime.draw(), 1e-3f),
                      .size = size.draw(),
                      .radians = rotation.draw() * math::deg2Rad - startRotation,
                      .spin = spin.draw() * math::deg2Rad};
    // Baked in once, so that later moves, turns or scaling of the node leave the particle alone.
    if (worldSpace) {
        const auto& toWorld = transform().localToWorld();
        particle.position = toWorld.multiplyPoint(particle.position).xy() + worldShift;
        particle.velocity = toWorld.multiplyVector(particle.velocity).xy();
        const auto axis = toWorld.multiplyVector(unitAt(particle.radians)).xy();
        // An aligned particle keeps its angle relative, because draw adds the heading of its
        // velocity, which is already in world space.
        if (!alignToVelocity) particle.radians = std::atan2(axis.y, axis.x);
        particle.scale = toWorld.y.magnitude();
        // A negative determinant means that the axes are flipped, which an angle can't express: x
        // (-1, 0) with y (0, 1) gives -1 < 0.
        particle.mirrored = toWorld.x.x * toWorld.y.y < toWorld.x.y * toWorld.y.x;
    }
    particles_.push_back(particle);
}

Rect ParticleSystem::spriteRect() const { return sprite ? sprite->localRect() : Rect(-0.5f, -0.5f, 1, 1); }

Matrix ParticleSystem::particlesToWorld() const {
    // World-space particles hold only x and y, so the matrix adds the node's present depth.
    return worldSpace ? Matrix{.origin = {0, 0, transform().position().z}} : transform().localToWorld();
}

Bounds ParticleSystem::bounds() {
    if (particles_.empty()) return {};
    float growth = 0;
    for (const auto& key : sizeOverLife.keys) growth = std::max(growth, key.value);
    // The whole diagonal on either side leaves room for a quad that turns about one of its
    // corners.
    const auto reach = Vector2::one * spriteRect().size().magnitude() * growth;
    Vector2 low = Vector2::one * math::infinity, high = -low;
    for (const auto& particle : particles_) {
        const auto extent = reach * (particle.size * particle.scale);
        low = Vector2::min(low, particle.position - extent);
        high = Vector2::max(high, particle.position + extent);
    }
    return transformBounds(particlesToWorld(), {(low + high) / 2, high - low});
}

bool ParticleSystem::isSeenBy(const Painter& painter, const Bounds& bounds) const {
    return !particles_.empty() && Renderer::isSeenBy(painter, bounds);
}

void ParticleSystem::draw(Painter& painter) {
    if (particles_.empty()) return;
    static auto& vertices = *new std::vector<Vertex>;
    vertices.clear();
    const auto area = spriteRect();
    for (const auto& particle : particles_) {
        const float life = particle.age / particle.lifetime;
        const float heading = alignToVelocity ? std::atan2(particle.velocity.y, particle.velocity.x) : 0;
        const auto across =
            unitAt(particle.radians + heading) * (particle.size * particle.scale * sizeOverLife.evaluate(life));
        // A quarter turn of across: (1, 0) gives (0, 1), or (0, -1) when mirrored.
        const auto upward = Vector2(-across.y, across.x) * (particle.mirrored ? -1.f : 1.f);
        appendQuad(vertices, area, particle.color * colorOverLife.evaluate(life));
        for (auto& corner : std::span(vertices).last(4)) {
            corner.position = particle.position + across * corner.position.x + upward * corner.position.y;
        }
    }
    const auto toWorld = particlesToWorld();
    painter.draw({.vertices = vertices,
                  .transform = &toWorld,
                  .sprite = sprite.get(),
                  .material = sharedMaterial.get(),
                  .additive = additive});
}

void registerParticles() {
    registerObjectTypes<ParticleSystem>();
    FrameLoop::hooks(Phase::Effects).add(ParticleSystem::updateAll);
}

} // namespace kestrum
