/*
 * Checks how many reward particles a ParticleTokenController sends out, how far apart they leave,
 * and where they start and land. The fixture builds a small canvas with a template and marker
 * rectangles, and options() turns the markers into the input of animateParticles(). The tests
 * start that routine, step frames of 0.02 s and collect what the departure and landing callbacks
 * report. Counts and durations are also checked directly, without running a frame.
 */
#include "game/screens/rewards/particle_token_controller.h"

#include "game/support/game_test.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

using qel::lib::Duration;
using Mode = ParticleTokenController::ParticlesCount;
using testing::ElementsAre;

class ParticleTokenControllerTest : public GameTest {
protected:
    // The expectations below are worked out from these settings: a flight of 300 ms, a limit of 4
    // particles and departures at most 1 s apart. With a random offset of 0 the start points are
    // exact.
    Handle<SceneNode> root = spawn(R"(
Canvas: {}
children:
  Fly:
    ParticleTokenController:
      _transform: .
      _particleLifetime: 300ms
      _maxParticleInterval: 1s
      _particlesLimit: 4
      _particleTemplate: Template
      _particleRandomOffset: 0
    children:
      Template: {size: [10, 10], Image: {}, RewardParticle: {_image: ., _rectTransform: .}}
      From: {anchor: BottomLeft, size: [30, 20], position: [100, 100]}
      To: {anchor: BottomLeft, size: [10, 10], position: [500, 300]}
      Slide: {anchor: BottomLeft, size: [10, 10], position: [300, 100]}
)");
    Handle<ParticleTokenController> controller = root->find("Fly")->getComponent<ParticleTokenController>();

    TokenParticle::Options options() const {
        TokenParticle markers;
        markers.startPosition = root->find("Fly/From")->getComponent<RectTransform>();
        markers.endPosition = root->find("Fly/To")->getComponent<RectTransform>();
        return TokenParticle::Options(markers);
    }
};

TEST_F(ParticleTokenControllerTest, TheCountFollowsTheMode) {
    struct Case {
        Mode mode;
        std::int32_t items, max, count;
    };
    // The proportional mode takes items / max of the limit of 4, drops the fraction and gives at
    // least 1: 5 of 20 is 1, and 1 of 100 is 0.04, raised to 1. The share is not held to the
    // limit: 2'000'000'000 of 1 would be 8'000'000'000 and stops at the largest 32-bit value. The
    // plain exact mode passes the limit too, with 7 particles.
    for (const auto& [mode, items, max, count] :
         {Case{Mode::AlwaysShowAllParticles, 100, 1, 4}, Case{Mode::ProportionalToMaxAmount, 5, 20, 1},
          Case{Mode::ProportionalToMaxAmount, 10, 20, 2}, Case{Mode::ProportionalToMaxAmount, 1, 100, 1},
          // 3.5 is truncated.
          Case{Mode::ProportionalToMaxAmount, 7, 8, 3},
          // A pool of nothing, and a share past what a count holds.
          Case{Mode::ProportionalToMaxAmount, 5, 0, 4}, Case{Mode::ProportionalToMaxAmount, 0, 0, 1},
          Case{Mode::ProportionalToMaxAmount, 3, -2, 4},
          Case{Mode::ProportionalToMaxAmount, 2'000'000'000, 1, std::numeric_limits<std::int32_t>::max()},
          Case{Mode::ExactAmount, 7, 1, 7}, Case{Mode::ExactAmountClampedToMaxLimit, 0, 1, 1},
          Case{Mode::ExactAmountClampedToMaxLimit, 9, 1, 4}}) {
        controller->particlesCount = mode;
        EXPECT_EQ(controller->calcParticlesCount(items, max), count) << toText(mode) << " " << items;
    }
    // A mode outside the enum must throw and not fall back to some count.
    controller->particlesCount = static_cast<Mode>(9);
    EXPECT_THROW(controller->calcParticlesCount(1, 1), ArgumentOutOfRangeException);
}

TEST_F(ParticleTokenControllerTest, DeparturesAreSpacedOverTheCountingDuration) {
    controller->particlesCount = Mode::ExactAmount;
    EXPECT_NEAR(controller->intervalSeconds(Duration(1000), 3), 0.333f, 1e-6f);
    // Three particles have two gaps between them: 2 * 333.3 ms is 666 ms in whole milliseconds,
    // plus the last one's flight of 300 ms. With the gap capped at 100 ms the sum is 300 + 2 * 100
    // = 500 ms.
    EXPECT_EQ(controller->calculateDuration(Duration(1000), 3, 1), Duration(300 + 666));
    controller->maxParticleInterval = Duration(100);
    EXPECT_EQ(controller->calculateDuration(Duration(1000), 3, 1), Duration(500));
}

TEST_F(ParticleTokenControllerTest, FourParticlesReportTheirSharesInOrderAndLandOnTheMarker) {
    std::vector<float> spawned, landed;
    std::vector<Vector3> landings;
    // Four particles over 400 ms leave 100 ms apart, so the last lands after about 300 + 300 = 600
    // ms; the 60 frames stepped below cover 1.2 s. The start marker is hidden as soon as the
    // routine starts, before a frame runs.
    const auto routine = ASync::StartFrameRoutine(controller->animateParticles(
        options(), 4, 4, Duration(400), [&](auto p, Vector3) { spawned.push_back(p.value()); },
        [&](auto p, Vector3 at) {
            landed.push_back(p.value());
            landings.push_back(at);
        }));
    EXPECT_FALSE(root->find("Fly/From")->activeSelf());
    step(60, 0.02f);
    EXPECT_TRUE(routine->finished());
    EXPECT_THAT(spawned, ElementsAre(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_THAT(landed, ElementsAre(0.25f, 0.5f, 0.75f, 1.f));
    const auto target = root->find("Fly/To")->transform().position();
    EXPECT_NEAR(landings.back().x, target.x, 1e-3f);
    EXPECT_NEAR(landings.back().y, target.y, 1e-3f);
}

// Particle i of n departs (i + 1) / n of the way to the slide target, at the departure marker's size; the random
// offset moves only where its flight starts.
TEST_F(ParticleTokenControllerTest, DeparturesSlideTowardsTheirTargetAtTheMarkersSize) {
    controller->particleRandomOffset = Vector2(40, 40);
    auto markers = options().template_;
    markers.particleMoveStartingPointOverTime = root->find("Fly/Slide")->getComponent<RectTransform>();
    // Both positions are read before the routine starts. In the markers' coordinates x runs from
    // 100 to 300, so the four departures are expected at 150, 200, 250 and 300.
    const auto from = root->find("Fly/From")->transform().position(),
               slide = root->find("Fly/Slide")->transform().position();
    std::vector<Vector3> departures;
    std::vector<Vector2> sizes;
    const auto routine = ASync::StartFrameRoutine(
        controller->animateParticles(TokenParticle::Options(markers), 4, 4, Duration(400),
                                     [&](auto, Vector3 at) {
                                         departures.push_back(at);
                                         // Sizes are sampled at each departure from every active
                                         // particle under Fly. The template is a child there too,
                                         // and would fail the check below if it were active at its
                                         // own size of 10 by 10.
                                         for (const auto& child : root->find("Fly")->children())
                                             if (child->activeSelf() && child->getComponent<RewardParticle>())
                                                 sizes.push_back(child->getComponent<RectTransform>()->sizeDelta());
                                     },
                                     {}));
    step(60, 0.02f);
    EXPECT_TRUE(routine->finished());
    ASSERT_EQ(departures.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector3 expected = Vector3::lerpUnclamped(from, slide, static_cast<float>(i + 1) / 4);
        EXPECT_NEAR(departures[i].x, expected.x, 1e-3f) << i;
        EXPECT_NEAR(departures[i].y, expected.y, 1e-3f) << i;
    }
    ASSERT_FALSE(sizes.empty());
    for (const auto size : sizes) EXPECT_EQ(size, Vector2(30, 20));
}

TEST_F(ParticleTokenControllerTest, DisposingTheTrackerReturnsEveryParticleInTheAir) {
    DisposableTracker scope;
    int landings = 0;
    // A counting duration of 0 lets all four leave together, and two frames are only 0.04 s of
    // their 0.3 s flight. The departure callback is left empty, which the routine must accept.
    const auto routine = ASync::StartFrameRoutine(controller->animateParticles(
        options(), 4, 4, Duration(0), {}, [&](auto, Vector3) { ++landings; }, &scope));
    step(2, 0.02f);
    const auto flying = [this] {
        int active = 0;
        for (const auto& child : root->find("Fly")->children())
            active += child->activeSelf() && child->getComponent<RewardParticle>();
        return active;
    };
    EXPECT_EQ(flying(), 4);
    // The particles must be gone right after Dispose(), with no frame in between. The 0.6 s
    // stepped afterwards is twice the flight time, so a landing callback that was still pending
    // would show.
    scope.Dispose();
    EXPECT_EQ(flying(), 0);
    step(30, 0.02f);
    EXPECT_EQ(landings, 0);
}

} // namespace
} // namespace game
