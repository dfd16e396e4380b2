/*
 * Wraps a physics scene with the assets, settings and entity slots it needs, so that a test can
 * place shapes, step and query in a few lines. The scene gets pointers into a fixed row of things
 * when it is built, and add() brings those to life one after another. Statics go into the map
 * instead and need map.loaded() before use. Contacts met in step() come back to the world, which
 * passes them to whenTouching if it is set.
 */
#pragma once

#include <functional>
#include <ostream>

#include "platform/lockstep/assets/asset_database.h"
#include "platform/lockstep/math/rng_session.h"
#include "platform/lockstep/physics/scene.h"

namespace lockstep {

// GoogleTest finds PrintTo through the argument's namespace, so these two stand outside
// lockstep::test.
inline void PrintTo(FP value, std::ostream* out) { *out << value.ToString(); }
inline void PrintTo(FPVector2 value, std::ostream* out) { *out << value.ToString(); }

} // namespace lockstep

namespace lockstep::test {

struct Thing {
    Transform2D pose;
    DynamicBody body;
    bool live = false;

    bool operator==(const Thing&) const = default;
};

inline DynamicShape box(FP halfWidth, FP halfHeight) { return DynamicShape::createBox({halfWidth, halfHeight}); }
inline DynamicShape circle(FP radius) { return DynamicShape::createCircle(radius); }

/// The least of a game that physics can run in.
class World : ContactListener {
    // Comes first because members are initialised in order of declaration, and the asset
    // references below are created from it.
    AssetDatabase database_;

public:
    static constexpr FP stepTime = FP(1) / 30;

    explicit World(size_t slotCount = 80) : things(slotCount), scene(slots(), isLive, settings, mapRef_) {
        ice.friction = 0;
        ice.freezeRotation = true;
        rubber.restitution = 0.8_fp;
        wedge.vertices = {{-1, -0.5_fp}, {0, 1}, {1, -0.5_fp}};
        database_.install();
        mapRef_ = &map;
    }

    /// Call `map.loaded()` after the last one.
    MapStaticCollider& addStatic(FPVector2 position, FPVector2 extents, FP rotation = 0) {
        return map.staticColliders.emplace_back(
            MapStaticCollider{position, rotation, {.type = DynamicShapeType::Box, .extents = extents}});
    }

    /// Its top is at height 0.
    void addFloor() {
        addStatic({0, -1}, {200, 1});
        map.loaded();
    }

    /// A mass of 0 makes it kinematic.
    Thing& add(FPVector2 position, const DynamicShape& shape, FP mass = 1, const PhysicsMaterial* material = nullptr) {
        // Slots are handed out once and not reused after a death. When they run out, at() throws
        // std::out_of_range.
        Thing& thing = things.at(used_++);
        thing.live = true;
        scene.slotsChanged();
        thing.pose.position = position;
        thing.body.initDynamic(shape, mass, material);
        return thing;
    }

    /// Walls round x 0..100 and y 0..50, 200 static boxes in all, and circles and boxes scattered between the ledges.
    void fillRoom(int bodyCount) {
        for (int i = 0; i < 25; ++i) addStatic({i * 4 + 2, -1}, {2, 1});
        addStatic({50, 51}, {52, 1});
        addStatic({-1, 25}, {1, 27});
        addStatic({101, 25}, {1, 27});
        // 19 ledges to a row, rows 5 apart, every other row shifted by 2: ledge 0 is at (4, 3) and
        // ledge 19 at (6, 8). With 25 floor boxes and 3 walls that makes 200.
        for (int i = 0; i < 172; ++i) addStatic({i % 19 * 5 + 4 + i / 19 % 2 * 2, i / 19 * 5 + 3}, {1.5_fp, 0.25_fp});
        map.loaded();
        RNGSession random(5);
        for (int i = 0; i < bodyCount; ++i) {
            // 37 and 360 share no factor, so the first 360 bodies get different places. Place 37
            // is column 37 of row 0, and place 45 is column 5 of row 1.
            const int place = i * 37 % 360;
            const FPVector2 position(place % 40 * 2.4_fp + 2 + random.next(), place / 40 * 5 + 5);
            add(position, i % 2 ? box(0.5_fp, 0.5_fp) : circle(0.5_fp)).body.velocity.x = random.next(-3, 4);
        }
    }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i) scene.step(stepTime, *this);
    }

    /// Of every thing's position, turn and velocity, to pin a result.
    uint64_t stateHash() const {
        uint64_t hash = 0;
        for (const auto& [pose, body, live] : things) {
            for (const FP value : {pose.position.x, pose.position.y, pose.rotation, body.velocity.x, body.velocity.y}) {
                // Multiplying after each value makes the order count, so equal values in swapped
                // places give another hash. Slots that are not live are included.
                hash = (hash ^ static_cast<uint64_t>(value.raw)) * 0x100000001b3;
            }
        }
        return hash;
    }

    Map& map = database_.create<Map>("map");
    /// No friction and no turning, as for a character.
    PhysicsMaterial& ice = database_.create<PhysicsMaterial>("ice");
    PhysicsMaterial& rubber = database_.create<PhysicsMaterial>("rubber");
    PolygonCollider& wedge = database_.create<PolygonCollider>("wedge");
    PhysicsSettings settings = SimulationConfig().physicsSettings();
    // Must not grow or shrink after construction, as the scene holds pointers to the elements.
    // Declared before the scene, whose construction calls slots().
    std::vector<Thing> things;
    DynamicScene scene;
    std::function<void(Contact&)> whenTouching;

private:
    static bool isLive(const void* entity) { return static_cast<const Thing*>(entity)->live; }

    std::vector<BodySlot> slots() {
        std::vector<BodySlot> result;
        for (Thing& thing : things) result.push_back({&thing, &thing.pose, &thing.body});
        return result;
    }

    void onContact(Contact& contact) override {
        if (whenTouching) whenTouching(contact);
    }

    AssetRef<Map> mapRef_;
    size_t used_ = 0;
};

} // namespace lockstep::test
