/*
 * Steps small scenes and checks what bodies do and what contact and mouse handlers are told. A
 * Witness writes down each callback as a short text, in the order they come, and the tests compare
 * these lists. The fixture spawns a floor, a trigger zone above it and a ball above both; the
 * depth and mouse tests point root at nodes of their own. The separation test needs no scene.
 */
#include "platform/engine/physics/contacts.h"

#include "platform/engine/input/input.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/mouse_handler.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Witness : SceneComponent, ContactHandler, MouseHandler {
    void onTriggerEnter2D(Collider2D& other) override {
        seen.push_back("enter " + other.name());
        // Comes after the name is read, as other's node is gone from here on.
        if (devours) destroyImmediate(&other.node());
    }
    void onTriggerExit2D(Collider2D& other) override { seen.push_back("exit " + other.name()); }
    void onCollisionEnter2D(const Collision2D& hit) override { seen.push_back("hit " + hit.collider->name()); }
    void onCollisionExit2D(const Collision2D& hit) override { seen.push_back("left " + hit.collider->name()); }
    void onTriggerEnter(Collider& other) override { seen.push_back("3D " + other.name()); }
    void onMouseDown() override { seen.push_back("down"); }
    void onMouseUp() override { seen.push_back("up"); }

    std::vector<std::string> seen;
    bool devours = false;
};

class ContactsTest : public EngineTest {
protected:
    // Answers a reference, so that a test holding its `seen` finds there what later steps add.
    Witness& watch(std::string_view path) { return *root->find(path)->addComponent<Witness>(); }

    Handle<SceneNode> root = spawn(R"(
children:
  Floor: {position: [0, -1], layer: 3, BoxCollider2D: {size: [100, 2]}}
  Zone: {position: [0, 3], BoxCollider2D: {isTrigger: true}}
  Ball: {position: [0, 5], Rigidbody2D: {mass: 2}, children: {Skin: {CircleCollider2D: }}}
)");
    Rigidbody2D& ball = *root->find("Ball")->getComponent<Rigidbody2D>();
};

TEST(Shape2D, SeparationGivesTheGapAndTheWayOut) {
    const Shape2D box{.halfSize = {2, 1}}, diamond{.axis = Vector2::one.normalized(), .halfSize = {1, 1}};
    // The normal points from b to a. In the first case the box's nearest corner (2, 1) is (3, 4)
    // from the centre, so 5 less the radius leaves 4. In the second the centre is 0.25 inside the
    // lower face, and the radius makes that -1.25.
    const std::tuple<Shape2D, Shape2D, float, Vector2> cases[] = {
        {{.center = {5, 5}, .radius = 1}, box, 4, {0.6f, 0.8f}},
        {{.center = {1, -0.75f}, .radius = 1}, box, -1.25f, {0, -1}},
        {{.center = {3, 4}, .radius = 4}, {.radius = 2}, -1, {0.6f, 0.8f}},
        {{.center = {0, 2}, .halfSize = {3, 1}}, diamond, 1 - std::sqrt(2.f), {0, 1}},
    };
    for (const auto& [a, b, distance, normal] : cases) {
        EXPECT_NEAR(separation(a, b).distance, distance, 1e-5);
        EXPECT_EQ(separation(a, b).normal, normal);
        EXPECT_EQ(separation(b, a).normal, -normal);
    }
}

TEST_F(ContactsTest, ABodyFallsThroughATriggerRestsOnTheFloorAndJumpsOff) {
    // The collider sits on the child Skin: the body's node is told of its contacts, while the
    // floor hears the name of the collider.
    const auto &own = watch("Ball").seen, &floor = watch("Floor").seen;
    step(180);
    EXPECT_NEAR(ball.transform().position().y, 0.5, 0.02);
    EXPECT_TRUE(ball.isTouchingLayers(LayerMask::only(3)));
    EXPECT_FALSE(ball.isTouchingLayers(LayerMask::only(0)));
    ball.addForce({0, 6}, ForceMode2D::Impulse);
    // An impulse of 6 on a mass of 2 adds 3 at once, before the next step.
    EXPECT_NEAR(ball.velocity.y, 3, 1e-4);
    step(5);
    EXPECT_THAT(own, ElementsAre("enter Zone", "exit Zone", "hit Floor", "left Floor"));
    EXPECT_THAT(floor, ElementsAre("hit Skin", "left Skin"));
}

TEST_F(ContactsTest, AForceLastsOneTickAndOnlyADynamicBodyFeelsIt) {
    ball.gravityScale = 0;
    ball.addForce({100, 0});
    step(10);
    // 100 on a mass of 2 accelerates by 50, which over a single tick of 0.02 s gives 1; a force
    // that lasted would go on adding.
    EXPECT_EQ(ball.velocity, Vector2(1, 0));
    ball.gravityScale = 1;
    ball.bodyType = RigidbodyType2D::Kinematic;
    ball.addForce({100, 0}, ForceMode2D::Impulse);
    step(10);
    // Neither the gravity switched on again nor the impulse changes a kinematic body's velocity.
    EXPECT_EQ(ball.velocity, Vector2(1, 0));
    ball.bodyType = RigidbodyType2D::Static;
    const auto place = ball.transform().position();
    step(10);
    EXPECT_EQ(ball.transform().position(), place);
}

TEST_F(ContactsTest, BouncesDieAwayAndFrictionStopsASlide) {
    root->find("Floor")->getComponent<Collider2D>()->bounciness = 0.5f;
    const auto& seen = watch("Floor").seen;
    ball.velocity = {10, 0};
    step(400);
    // A contact is entered anew after each bounce, so the count shows that the ball left the floor
    // and came back.
    EXPECT_GT(std::ranges::count(seen, "hit Skin"), 2);
    EXPECT_EQ(ball.velocity, Vector2::zero);
}

TEST_F(ContactsTest, LayersThatDoNotCollidePassThroughEachOther) {
    Layers::setCollides(0, 3, false);
    step(120);
    // The floor reaches down to y -2, so the ball has gone right through it.
    EXPECT_LT(ball.transform().position().y, -5);
}

TEST_F(ContactsTest, DestroyingAPartyInsideTheCallbackEndsTheContact) {
    Witness& zone = watch("Zone");
    zone.devours = true;
    step(60);
    // The exit is still told, once and with the name, though the node went during the enter call.
    EXPECT_THAT(zone.seen, ElementsAre("enter Skin", "exit Skin"));
}

TEST_F(ContactsTest, BoxesInDepthEnterATriggerOnce) {
    root = spawn("children: {Gate: {Collider: {isTrigger: true}}, Crate: {position: [0, 0, 3], Collider: }}");
    const auto& seen = watch("Gate").seen;
    step(5);
    EXPECT_THAT(seen, IsEmpty());
    // The boxes share x and y, so depth alone kept them apart at 3 and makes them overlap at 0.5.
    root->find("Crate")->transform().setPosition({0, 0, 0.5f});
    step(5);
    EXPECT_THAT(seen, ElementsAre("3D Crate"));
}

TEST_F(ContactsTest, APressGoesToTheNearestColliderAndItsReleaseFollowsIt) {
    root = spawn(R"(
children:
  Eye: {position: [0, 0, -10], Camera: }
  Far: {position: [6, 6, 5], BoxCollider2D: {size: 4}}
  Near: {position: [2, 2, -5], CircleCollider2D: }
)");
    const auto &far = watch("Far").seen, &near = watch("Near").seen;
    // From the eye, the ray to (2, 2, -5) runs on to (6, 6, 5), the centre of Far, so both
    // colliders are under the mouse and only depth decides.
    InputFeed::mouseMove(root->getComponentInChildren<Camera>()->worldToScreenPoint({2, 2, -5}).xy());
    InputFeed::key(KeyCode::Mouse0, true);
    step();
    // Moves away before the release, which must still reach the collider that took the press.
    InputFeed::mouseMove({1, 1});
    InputFeed::key(KeyCode::Mouse0, false);
    step();
    EXPECT_THAT(near, ElementsAre("down", "up"));
    EXPECT_THAT(far, IsEmpty());
}

} // namespace
} // namespace kestrum
