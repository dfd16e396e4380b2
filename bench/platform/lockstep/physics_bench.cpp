#include <algorithm>
#include <array>
#include <bit>
#include <chrono>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "platform/lockstep/physics/world.h"

namespace lockstep::test {
namespace {

constexpr int settlingSteps = 150;
constexpr int timedSteps = 2000;

enum class Room { Growing, Mixed, Fixed };

/// `World::stateHash()` of each room after its settling steps, one more and the timed ones, by body count from 32 to
/// 1,024: a faster step must leave every result as it was.
constexpr std::array<std::array<uint64_t, 6>, 3> pinnedResults{{
    {18314283417048991152u, 14639293099489665991u, 18418565781172394194u, 9721015633566074638u, 3571676444977523988u,
     11570821409420598243u},
    {3988543872757577665u, 9582633598257379298u, 15816345773260533818u, 12411070639019328216u, 15532074899964559655u,
     6889174055714675902u},
    {16592378550356932806u, 4883181929074418144u, 1128596001819054386u, 11650178604665182226u, 13362672357432703057u,
     12806664427783535158u},
}};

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

/// Walls round x 0..`width` and y 0..50, five rows of ledges, and `bodyCount` bodies scattered between them. The room
/// grows with the count, 32 bodies to each 25 units of width, so that each size has the same crowd on its ledges.
/// `mixed` adds walls that stand on the floor and gives the bodies sizes from 0.3 to 1 unit across.
void fillRoom(World& room, int bodyCount, bool mixed) {
    const int width = 25 * std::max(1, (bodyCount + 31) / 32);
    // A map holds 512 colliders at most, so the floor is in long pieces and the ledges are wide.
    for (int x = 0; x < width; x += 25) room.addStatic({FP(x) + 12.5_fp, -1}, {12.5_fp, 1});
    room.addStatic({FP(width) / 2, 51}, {FP(width) / 2 + 2, 1});
    room.addStatic({-1, 25}, {1, 27});
    room.addStatic({width + 1, 25}, {1, 27});
    for (int row = 0; row < 5; ++row) {
        for (int x = 5 + row % 2 * 5; x + 3 < width; x += 10) room.addStatic({x, row * 10 + 5}, {3, 0.25_fp});
    }
    if (mixed) {
        for (int x = 12; x + 12 < width; x += 25) room.addStatic({FP(x) + 0.5_fp, 6}, {0.25_fp, 6});
    }
    room.map.loaded();

    RNGSession random(5);
    const int columns = width * 10 / 25;
    const int places = columns * 9;
    for (int i = 0; i < bodyCount; ++i) {
        const int place = i * 37 % places;
        const FPVector2 position(place % columns * 2.5_fp + 1 + random.next(), place / columns * 5 + 5);
        const FP size = mixed ? random.next(0.15_fp, 0.5_fp) : 0.5_fp;
        const FP height = mixed ? random.next(0.15_fp, 0.5_fp) : size;
        room.add(position, i % 2 ? box(size, height) : circle(size)).body.velocity.x = random.next(-3, 4);
    }
}

struct Rooms {
    template <class Fill>
    Rooms(int bodyCount, Fill fill) : ours(bodyCount), theirs((fill(ours), ours)) {
        ours.step(settlingSteps);
        for (int i = 0; i < settlingSteps; ++i) theirs.step();
    }

    /// The contacts that one step reports, counted outside the timed steps.
    int contactsOfOneStep() {
        int contacts = 0;
        ours.whenTouching = [&](Contact&) { ++contacts; };
        ours.step();
        theirs.step();
        ours.whenTouching = nullptr;
        return contacts;
    }

    World ours;
    Yardstick theirs;
};

/// Also gives the cost of a body, for both, and the contacts of a body, and checks our result.
void reportSteps(benchmark::State& state, Rooms& rooms, Room room, int bodyCount) {
    const int contacts = rooms.contactsOfOneStep();
    compare(
        state, 1, [&] { rooms.ours.step(); }, [&] { rooms.theirs.step(); });
    const auto sizes = static_cast<size_t>(std::countr_zero(static_cast<unsigned>(bodyCount / 32)));
    if (rooms.ours.stateHash() != pinnedResults[static_cast<size_t>(room)][sizes]) {
        state.SkipWithError("The rooms' results differ from those pinned.");
    }
    state.counters["ours_us_per_body"] = state.counters["ours_us"] / bodyCount;
    state.counters["box2d_us_per_body"] = state.counters["box2d_us"] / bodyCount;
    state.counters["contacts_per_body"] = static_cast<double>(contacts) / bodyCount;
}

void stepRooms(benchmark::State& state, bool mixed) {
    const int bodyCount = static_cast<int>(state.range(0));
    Rooms rooms(bodyCount, [&](World& room) { fillRoom(room, bodyCount, mixed); });
    reportSteps(state, rooms, mixed ? Room::Mixed : Room::Growing, bodyCount);
}

void physicsStep(benchmark::State& state) { stepRooms(state, false); }
BENCHMARK(physicsStep)->RangeMultiplier(2)->Range(32, 1024)->Iterations(timedSteps);

/// Walls and bodies of mixed sizes.
void physicsStepMixed(benchmark::State& state) { stepRooms(state, true); }
BENCHMARK(physicsStepMixed)->RangeMultiplier(2)->Range(32, 1024)->Iterations(timedSteps);

/// One room for every count, so that more bodies mean taller piles.
void physicsStepFixed(benchmark::State& state) {
    const int bodyCount = static_cast<int>(state.range(0));
    Rooms rooms(bodyCount, [&](World& room) { room.fillRoom(bodyCount); });
    reportSteps(state, rooms, Room::Fixed, bodyCount);
}
BENCHMARK(physicsStepFixed)->RangeMultiplier(2)->Range(32, 1024)->Iterations(timedSteps);

void physicsRay(benchmark::State& state) {
    constexpr int rayCount = 1000;
    Rooms rooms(64, [](World& room) { room.fillRoom(64); });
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
