#pragma once

#include "core/math/curve.h"
#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/renderer.h"

namespace kestrum {

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
QEL_ENUM_NAMES(ParticleStopBehavior, StopEmitting, StopEmittingAndClear)

/// A number drawn anew for each particle; written as `[from, to]` or as one number.
struct ParticleRange {
    float from = 0, to = from;

    float draw() const;
    void readField(const AssetNode& node, const FieldContext& context);
};

/// Emits sprites that fly, turn, grow and fade. Lengths are units, scaled by the transform; times are seconds and
/// angles degrees. "Children" are the systems on the active nodes below it. Disabling it stops and clears it.
class ParticleSystem final : public Renderer {
public:
    /// Null draws squares.
    Handle<Sprite> sprite;
    bool additive = false;

    /// How long it emits, or the length of a round when it loops.
    float duration = 0.1f;
    bool loop = false;
    /// Plays whenever it is enabled.
    bool playOnAwake = false;
    float startDelay = 0;
    bool unscaledTime = false;
    /// Particles at the start of each round, in a second, and for each unit that the node travels.
    int burst = 0;
    float rate = 0, rateOverDistance = 0;
    int maxParticles = 200;

    /// Particles stay behind when the node moves.
    bool worldSpace = true;
    /// A particle starts at a point of the box, then `radius` along its direction.
    Vector2 box;
    ParticleRange radius;
    /// The middle and the width of the fan of directions.
    float direction = 0, spread = 360;

    ParticleRange lifetime{0.5f}, speed;
    /// A factor on the sprite's own size.
    ParticleRange size{1};
    /// `spin` is in degrees a second.
    ParticleRange rotation, spin;
    /// The sprite's x axis points along its velocity.
    bool alignToVelocity = false;
    /// Downwards, in units a second squared.
    float gravity = 0;
    /// How fast speed decays, per second.
    float drag = 0;
    /// Each particle takes a random point of it.
    Gradient color;
    Gradient colorOverLife;
    AnimationCurve sizeOverLife = AnimationCurve::constant(1);

    QEL_DERIVED_FIELDS(Renderer, sprite, additive, duration, loop, playOnAwake, startDelay, unscaledTime, burst, rate,
                       rateOverDistance, maxParticles, worldSpace, box, radius, direction, spread, lifetime, speed,
                       size, rotation, spin, alignToVelocity, gravity, drag, color, colorOverLife, sizeOverLife)

    bool emissionEnabled = true;
    /// Multiplies `rate`.
    float rateMultiplier = 1;
    /// Added to the rotation of new particles: radians, clockwise.
    float startRotation = 0;
    /// How far it has played; setting 0 rewinds it.
    float time = 0;

    /// Emits from the start, unless it is emitting already. Live particles stay.
    void play(bool withChildren = true);
    /// Emits from the start, even if it is emitting.
    void restart(bool withChildren = true);
    void stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void clear(bool withChildren = true);

    /// From `play` until `stop`, or until the last particle of a system that does not loop has gone.
    bool isPlaying() const { return playing_; }
    /// Whether it emits or has particles.
    bool isAlive(bool withChildren = true);
    int particleCount() const { return static_cast<int>(particles_.size()); }

    Bounds bounds() override;
    bool isSeenBy(const Painter& painter, const Bounds& bounds) const override;
    void draw(Painter& painter) override;

    static void updateAll();

private:
    friend class EnabledList<ParticleSystem>;
    struct Particle {
        Vector2 position, velocity;
        Color color;
        float age = 0, lifetime = 0, size = 0, radians = 0, spin = 0;
        /// Of the transform when it was emitted into the world, else 1.
        float scale = 1;
        bool mirrored = false;
    };

    void onEnable() override;
    void onDisable() override;

    template <class Action>
    void visit(bool withChildren, Action action);
    void begin();
    void simulate(float seconds);
    void emitFor(float seconds);
    void emit(Vector2 worldShift);
    Rect spriteRect() const;
    Matrix particlesToWorld() const;

    std::vector<Particle> particles_;
    Vector2 lastPosition_;
    /// The fraction of a particle that is still owed.
    float owed_ = 0;
    bool emitting_ = false, playing_ = false;
    int listIndex_ = -1;
};

void registerParticles();

} // namespace kestrum
