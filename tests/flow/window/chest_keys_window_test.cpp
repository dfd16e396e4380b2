// Chest keys won in a match fly from the main screen's pool to the side bar's wheel tab, in the game's window.
//     xvfb-run -s "-screen 0 1920x1080x24" build/dev/bin/flow_tests --gtest_filter='ChestKeysWindow*'
// With WINDOW_TEST_SHOTS set to a folder, the keys in mid-flight are saved there as `keys-flight.png`.

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "flow/window/menu_window_fixture.h"
#include "game/screens/rewards/particle_token_controller.h"
#include "menus/bars/sidebar.h"
#include "menus/main/main_screen.h"
#include "menus/widgets/token_pool_display.h"
#include "online/records/state/game_state.h"
#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/graphics.h"

namespace flow::testing {
namespace {

class ChestKeysWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        MenuWindowTest::SetUp();
        if (IsSkipped()) return;
        shotPrefix = "keys-";
        // Past the wheel's highlight, which would stand over the tab, and the feedback question.
        for (const char* done : {"wheel-of-fortune-tutorial-completed", "feedbackWasAsked"})
            setAccountPreference(done, 1);
        editAccount([](server::PlayerState& state) {
            state.chestKeys = {
                .poolKeys = 9, .spinKeys = 1, .lastChange = static_cast<std::uint32_t>(std::time(nullptr))};
        });
    }

    /// The keys in the air now.
    static int flying() {
        const auto particles = controller().screens->screensData->addChestKeysAnimation().particles;
        int count = 0;
        for (const auto& particle : findObjectsOfType<game::RewardParticle>()) {
            if (!particle->node().activeInHierarchy()) continue;
            for (const SceneNode* at = &particle->node(); at; at = at->parent().get())
                if (at == &particles->node()) ++count;
        }
        return count;
    }
};

TEST_F(ChestKeysWindowTest, KeysFlyFromThePoolToTheWheelTab) {
    // Watched every frame: a step is looked at only some frames after the one before, and on a slow machine the
    // whole flight may be over by then.
    bool started = false;
    int most = 0;
    // The pool's label in every frame of the flight: it counts down from the pool before the flight to the credited
    // one, and never back up, though the credit comes as the keys start to fly.
    std::vector<std::string> labels;
    std::uint32_t max = 0;
    const auto hook = FrameLoop::hooks(Phase::Input).add([&] {
        if (!started) return;
        const auto text = controller().screens->backing->mainScreen->tokenPoolDisplay->poolText->text();
        if (labels.empty() || labels.back() != text) labels.push_back(text);
        const int now = flying();
        // Saved from the frame itself: by the time a step acts, the frame it saves may no longer show the keys.
        if (now >= 3 && most < 3)
            if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"))
                Graphics::captureScreenshot(format("{0}/keys-flight.png", shots));
        most = std::max(most, now);
    });
    run({
        {"the main screen", [] { return showing(GameScreenType::Main); },
         [&] {
             controller().sc->setPendingKeysToChestAnimation(PendingKeysToChestAnimation{ChestKeys{6}, ChestKeys{6}});
             // As after a match's rewards: the pool's credit of the keys that left it follows the animation's start.
             session().editState([](GameState& state) {
                 auto& keys = state.user()->chestKeys;
                 keys.poolKeys.keys -= 6;
                 keys.spinKeys.keys += 6;
             });
             max = session().maxChestKeys.value().v;
             started = true;
         }},
        {"keys in mid-flight, and every one landed", [&] { return most >= 3 && flying() == 0; },
         [] {
             EXPECT_TRUE(showing(GameScreenType::Main));
             // Nine in the pool, six of them gone to the wheel.
             const auto display = controller().screens->backing->mainScreen->tokenPoolDisplay;
             EXPECT_EQ(display->poolText->text(),
                       format(display->poolTextTemplate, 3, session().maxChestKeys.value().v));
         }},
    });
    FrameLoop::hooks(Phase::Input).remove(hook);
    EXPECT_GE(most, 3) << "keys in the air at once";
    const auto pool = [&max](int keys) { return format(menus::TokenPoolDisplay().poolTextTemplate, keys, max); };
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), pool(9)) << "the pool before the flight";
    EXPECT_EQ(labels.back(), pool(3)) << "the credited pool";
    EXPECT_EQ(std::ranges::count(labels, pool(3)), 1) << "the credited pool shown before the keys flew";
}

} // namespace
} // namespace flow::testing
