/*
 * Steps particle systems by fixed times and checks when they stop playing, when they are no longer
 * alive and where their particles stay.
 */
#include "platform/engine/particles/particle_system.h"

#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

using ParticleSystemTest = EngineTest;

TEST_F(ParticleSystemTest, ABurstEndsByItselfAndItsChildOutlivesIt) {
    const auto system = spawn(R"(
ParticleSystem: {burst: 5, lifetime: 0.5}
children:
  Smoke: {ParticleSystem: {burst: 1, lifetime: 2}}
)")
                            ->getComponent<ParticleSystem>();
    system->play();
    step(2, 0.125f);
    EXPECT_EQ(system->particleCount(), 5);
    // Six steps make 0.75 s, past the parent's lifetime of 0.5 s but short of Smoke's 2 s, so the
    // child alone keeps the system alive.
    step(4, 0.125f);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->isAlive());
    system->stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(system->isAlive());
}

TEST_F(ParticleSystemTest, AStoppedLoopLeavesItsParticlesWhereTheyWereEmitted) {
    const auto node = spawn("ParticleSystem: {loop: true, playOnAwake: true, rate: 8, lifetime: 9}");
    const auto system = node->getComponent<ParticleSystem>();
    system->rateMultiplier = 2;
    step(8, 0.125f);
    system->stop();
    node->transform().setPosition({50, 0, 0});
    step(8, 0.125f);
    EXPECT_FALSE(system->isPlaying());
    // A rate of 8, doubled, over one second gives 16, still within their 9 s after the second one.
    EXPECT_EQ(system->particleCount(), 16);
    EXPECT_FLOAT_EQ(system->bounds().center.x, 0);
}

} // namespace
} // namespace kestrum
