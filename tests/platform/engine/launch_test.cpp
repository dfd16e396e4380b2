/*
 * Runs a small game through launch() and checks the exit code, the errors logged and the files
 * left in the data folder. run() defines the scene with one Player, and each test first alters the
 * options that run() hands on. Player reports only through what outlives the run, a logged error
 * and a stored preference.
 */
#include "platform/engine/launch.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/input/input.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/system/preference_store.h"

namespace kestrum {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

struct Player : SceneComponent {
    void update() override {
        if (Input::getKeyDown(KeyCode::Space)) Debug::logError("jumped");
    }
    void onDestroy() override { preferences().setInt("frames", Time::frameCount() + preferences().getInt("bonus")); }
};

class LaunchTest : public EngineTest {
protected:
    ~LaunchTest() override { std::filesystem::remove_all(folder); }

    int run() const {
        return launch(options, [] {
            SceneManager::define("scenes/probe.yaml", [](Scene&) { SceneNode::create()->addComponent<Player>(); });
        });
    }

    const std::string folder = Application::persistentDataPath();
    // Stays below folder, as members are initialised in the order declared and this reads it.
    LaunchOptions options{
        .scene = "probe", .dataFolder = folder, .width = 64, .height = 64, .frames = 5, .failOnError = true};
};

TEST_F(LaunchTest, RunsItsFramesAndKeepsWhatIsStoredAtTheEnd) {
    options.preferences = {{"bonus", "100"}};
    options.screenshotFile = folder + "/last.png";
    EXPECT_EQ(run(), 0);
    // Five frames and the bonus of 100 make 105, set as late as onDestroy.
    EXPECT_EQ(PreferenceStore(folder + "/preferences").getInt("frames"), 105);
    EXPECT_TRUE(std::filesystem::exists(options.screenshotFile));
}

TEST_F(LaunchTest, ALoggedErrorFailsTheRun) {
    options.inputFile = folder + "/keys.txt";
    // The temporary stream closes with this statement, so the line is written before the run.
    std::ofstream(options.inputFile) << "key Space\n";
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(takeErrors(), ElementsAre("jumped"));
}

TEST_F(LaunchTest, AnUnknownSceneIsOneLine) {
    options.scene = "nowhere";
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("no scene 'nowhere'")));
}

} // namespace
} // namespace kestrum
