#include <gmock/gmock.h>

#include "flow/support/main_screen_test.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "menus/bars/sidebar.h"
#include "menus/main/main_screen.h"
#include "online/records/state/game_state.h"

namespace flow {
namespace {

/// Whether `node` lies below `root`, or is it.
bool under(const SceneNode& node, const SceneNode& root) {
    for (const SceneNode* at = &node; at; at = at->parent().get())
        if (at == &root) return true;
    return false;
}

class ChestKeysFlightTest : public testing::MainScreenTest {
protected:
    /// Keys in the air, of the flight that `particles` runs.
    static int flying(const ParticleTokenController& particles) {
        int count = 0;
        for (const auto& particle : findObjectsOfType<game::RewardParticle>())
            count += particle->node().activeInHierarchy() && under(particle->node(), particles.node()) ? 1 : 0;
        return count;
    }
};

TEST_F(ChestKeysFlightTest, KeysWonFlyFromThePoolToTheWheelTabAndCountBothLabels) {
    auto& controller = loadMainScreen();
    const auto& data = *testing::mainSceneObject()->screensData;
    const Sidebar::AddKeysAnimation& animation = data.addChestKeysAnimation();
    const Handle<MainScreen> main = controller.screens->backing->mainScreen;
    const Handle<Sidebar> sideBar = controller.screens->backing->sideBar;

    // Every part is the scene's: keys leave the main screen's pool and land on the side bar's wheel tab.
    ASSERT_TRUE(animation.particles.get());
    ASSERT_TRUE(animation.addSound.get());
    ASSERT_TRUE(animation.particle.startPosition.get());
    ASSERT_TRUE(animation.particle.endPosition.get());
    EXPECT_TRUE(under(animation.particle.startPosition->node(), main->tokenPoolDisplay->node()));
    EXPECT_TRUE(under(animation.particle.endPosition->node(), sideBar->chests->node()));
    EXPECT_EQ(animation.toGiveText, main->tokenPoolDisplay);
    EXPECT_TRUE(animation.particles->particleTemplate.get());
    EXPECT_GT(animation.particlesDuration.millis(), 0);

    auto& session = *controller.session;
    const std::uint32_t max = session.maxChestKeys.value().v;
    const std::uint32_t keysToSpin = session.serverGameConfig().chests.keysToSpin.keys;
    const auto poolText = [&](std::uint32_t keys) {
        return format(main->tokenPoolDisplay->poolTextTemplate, keys, max);
    };
    struct Case {
        std::uint32_t pool, spinKeys, poolAtTheEnd;
    };
    // Six keys leave the pool each time; a pool of fewer stops at 0.
    for (const auto& c : {Case{8, 1, 2}, Case{2, 3, 0}}) {
        SCOPED_TRACE(c.pool);
        session.editState([&](online::GameState& state) {
            state.user()->chestKeys.poolKeys = ChestKeys{c.pool};
            state.user()->chestKeys.spinKeys = ChestKeys{c.spinKeys};
            state.user()->chestKeys.lastChange = UnixTime::now();
        });
        ASSERT_EQ(session.currentPoolKeysRx.value().keys, c.pool);

        controller.sc->setPendingKeysToChestAnimation(PendingKeysToChestAnimation{ChestKeys{6}, ChestKeys{6}});
        EXPECT_TRUE(controller.sc->maybePendingKeysToChestAnimation().value().isNone()) << "it plays once";
        // As after a match's rewards, the credit of the keys that left follows the flight's start; the label holds
        // the pool as it was until they have flown.
        session.editState([&](online::GameState& state) {
            state.user()->chestKeys.poolKeys = ChestKeys{c.poolAtTheEnd};
            state.user()->chestKeys.spinKeys = ChestKeys{c.spinKeys + 6};
        });
        EXPECT_EQ(main->tokenPoolDisplay->poolText->text(), poolText(c.pool));

        int most = 0, framesAfter = 0;
        std::vector<float> fills;
        for (int frame = 0; frame < 600 && framesAfter < 60; ++frame) {
            step();
            const int now = flying(*animation.particles);
            most = std::max(most, now);
            if (most > 0 && now == 0) ++framesAfter;
            const float fill = sideBar->barChests->fill();
            if (fills.empty() || fills.back() != fill) fills.push_back(fill);
        }
        EXPECT_EQ(most, 6) << "one key a key given";
        EXPECT_EQ(framesAfter, 60) << "every key landed";
        // The bar counts up key by key, and the pool label down by those that left it, to the credited pool.
        EXPECT_GT(fills.size(), 2u);
        EXPECT_FLOAT_EQ(sideBar->barChests->fill(), Sidebar::Init::keysBarFill(c.spinKeys + 6, keysToSpin));
        EXPECT_EQ(main->tokenPoolDisplay->poolText->text(), poolText(c.poolAtTheEnd));
    }
    // The markers only mark.
    EXPECT_FALSE(animation.particle.startPosition->node().activeSelf());
    EXPECT_FALSE(animation.particle.endPosition->node().activeSelf());
    EXPECT_EQ(testing::activeScreenType(controller), GameScreenType::Main);
    EXPECT_THAT(takeErrors(), ::testing::IsEmpty());
}

} // namespace
} // namespace flow
