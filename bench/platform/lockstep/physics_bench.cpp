#include <chrono>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "platform/lockstep/physics/world.h"

namespace lockstep::test {
namespace {

constexpr int settlingSteps = 150;

b2Vec2 toBox2D(FPVector2 v) { return {v.x.asFloat(), v.y.asFloat()}; }

/// The same room in Box2D, with nothing asleep.
class Yardstick : b2RayCastCallback {
public:
    explicit Yardstick(const World& room) : world_(toBox2D(room.settings.gravity)) {
        world_.SetAllowSleeping(false);
        for (const MapStaticCollider& collider : room.map.staticColliders) {
            add(b2_staticBody, collider.position, {}, collider.shape.createShape());
        }
        for (const Thing& thing : room.things) {
            add(b2_dynamicBody, thing.pose.position, thing.body.velocity, thing.body.shape);
        }
    }

    void step() { world_.Step(World::stepTime.asFloat(), 4, 2); }
    void cast(FPVector2 from, FPVector2 to) { world_.RayCast(this, toBox2D(from), toBox2D(to)); }

private:
    void add(b2BodyType type, FPVector2 position, FPVector2 velocity, const DynamicShape& shape) {
        b2BodyDef definition;
        definition.type = type;
        definition.position = toBox2D(position);
        definition.linearVelocity = toBox2D(velocity);
        b2CircleShape disc;
        disc.m_radius = shape.radius.asFloat();
        b2PolygonShape rectangle;
        rectangle.SetAsBox(shape.extents.x.asFloat(), shape.extents.y.asFloat());
        const b2Shape* outline = shape.type == DynamicShapeType::Circle ? static_cast<b2Shape*>(&disc) : &rectangle;
        world_.CreateBody(&definition)->CreateFixture(outline, 1)->SetFriction(0.5f);
    }

    /// Goes on to the end of the ray, as ours does.
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override { return 1; }

    b2World world_;
};

template <class Work>
double secondsFor(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Takes turns, so that a busy machine slows both alike. Each call does `operations` of what is measured.
template <class Ours, class Theirs>
void compare(benchmark::State& state, int operations, Ours ours, Theirs theirs) {
    std::vector<double> ourTimes;
    std::vector<double> theirTimes;
    for (auto _ : state) {
        ourTimes.push_back(secondsFor(ours));
        theirTimes.push_back(secondsFor(theirs));
    }
    const auto medianMicroseconds = [operations](std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2] * 1e6 / operations;
    };
    state.counters["ours_us"] = medianMicroseconds(ourTimes);
    state.counters["box2d_us"] = medianMicroseconds(theirTimes);
    state.counters["ratio"] = state.counters["ours_us"] / state.counters["box2d_us"];
}

struct Rooms {
    explicit Rooms(int bodyCount) : ours(bodyCount), theirs((ours.fillRoom(bodyCount), ours)) {
        ours.step(settlingSteps);
        for (int i = 0; i < settlingSteps; ++i) theirs.step();
    }

    World ours;
    Yardstick theirs;
};

void physicsStep(benchmark::State& state) {
    Rooms rooms(static_cast<int>(state.range(0)));
    compare(
        state, 1, [&] { rooms.ours.step(); }, [&] { rooms.theirs.step(); });
}
BENCHMARK(physicsStep)->Arg(32)->Arg(64)->Arg(128)->Arg(306)->Iterations(2000);

void physicsRay(benchmark::State& state) {
    constexpr int rayCount = 1000;
    Rooms rooms(64);
    RNGSession random;
    std::vector<std::pair<FPVector2, FPVector2>> rays;
    for (int i = 0; i < rayCount; ++i) {
        const FPVector2 from(i % 100, random.next(FP(0), FP(50)));
        rays.emplace_back(from, from + rotate({15, 0}, FP(i)));
    }
    const auto ours = [&] {
        for (const auto& [from, to] : rays) benchmark::DoNotOptimize(rooms.ours.scene.linecast(from, to).size());
    };
    const auto theirs = [&] {
        for (const auto& [from, to] : rays) rooms.theirs.cast(from, to);
    };
    compare(state, rayCount, ours, theirs);
}
BENCHMARK(physicsRay)->Iterations(300);

} // namespace
} // namespace lockstep::test
