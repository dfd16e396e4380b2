/*
 * Drives a screenshot tool through its Ctrl+X and Ctrl+C shortcuts and checks the PNG files it
 * leaves on disk. Ctrl+X takes one shot named after the current screen size, while Ctrl+C starts a
 * series of fixed sizes that spans several frames and holds the time scale at 0 until it ends.
 * Keys reach the tool only through the input feed and a frame step, so a test presses, steps until
 * the series is over, and then looks at the files, the time scale and startNumber.
 */
#include "game/console/take_screenshot.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "game/support/game_test.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "platform/engine/window/screen.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class TakeScreenshotTest : public GameTest {
protected:
    // The data folder is set before the tool is made, and the shots land in a Screenshots folder
    // beside it, not inside it. mkdtemp writes the final name over the X's, so the pattern has to
    // be a writable array.
    TakeScreenshotTest() {
        char pattern[] = "/tmp/screenshots-XXXXXX";
        root_ = mkdtemp(pattern);
        Application::setDataFolder(root_ + "/data");
        tool = TakeScreenshot::create();
        step();
    }
    ~TakeScreenshotTest() override { fs::remove_all(root_); }

    std::string shot(const std::string& name) const { return root_ + "/Screenshots/" + name; }
    /// A shortcut held with Ctrl for one frame.
    void pressWithCtrl(KeyCode key) {
        InputFeed::key(KeyCode::LeftControl, true);
        InputFeed::key(key, true);
        step();
        InputFeed::key(key, false);
        InputFeed::key(KeyCode::LeftControl, false);
    }
    void runFrames(int frames) { step(frames); }

    std::string root_;
    Handle<TakeScreenshot> tool;
};

TEST(TakeScreenshotSizes, TheSeriesWindowIsHalvedWhileTallerThan1080) {
    // Halving repeats until the height is 1080 or less, and odd sizes round down: 1242x2208
    // becomes 621x1104 and then 310x552. 1920x1080 stays whole, as a height of exactly 1080 is not
    // taller.
    const std::vector<std::tuple<int, int, int, int>> cases{
        {2208, 1242, 1104, 621}, {2688, 1242, 1344, 621}, {2732, 2048, 1366, 1024}, {1242, 2208, 310, 552},
        {1242, 2688, 310, 672},  {2048, 2732, 512, 683},  {1920, 1080, 1920, 1080},
    };
    for (const auto& [w, h, windowW, windowH] : cases) {
        EXPECT_EQ(TakeScreenshot::windowSize(w, h), std::pair(windowW, windowH)) << w << "x" << h;
    }
}

TEST_F(TakeScreenshotTest, SingleShotsTakeConsecutiveFreeNumbers) {
    ASSERT_TRUE(fs::is_directory(root_ + "/Screenshots"));
    const auto size = format("{0}x{1}_", Screen::width(), Screen::height());
    // Number 1 is occupied by a text of 12 bytes, so the shots must move on to 2 and 3, and a
    // larger second file shows that an image was written.
    std::ofstream(shot(size + "1.png")) << "taken before";

    pressWithCtrl(KeyCode::X);
    runFrames(3);
    pressWithCtrl(KeyCode::X);
    runFrames(3);
    EXPECT_TRUE(fs::exists(shot(size + "2.png")));
    EXPECT_TRUE(fs::exists(shot(size + "3.png")));
    EXPECT_GT(fs::file_size(shot(size + "2.png")), fs::file_size(shot(size + "1.png")));
    EXPECT_EQ(tool->startNumber, 4);
}

TEST_F(TakeScreenshotTest, ASeriesPausesTheGameIgnoresARepeatAndSharesItsNumber) {
    // A scale other than the usual 1 tells a remembered value from a plain reset.
    Time::setTimeScale(0.5f);
    step();
    pressWithCtrl(KeyCode::C);
    EXPECT_TRUE(tool->seriesRunning());
    EXPECT_EQ(Time::timeScale(), 0);
    // A second series now would remember 0 as the game's time scale.
    pressWithCtrl(KeyCode::C);
    // The limit of 20 frames turns a series that never ends into a failed check instead of a hang.
    for (int frame = 0; frame < 20 && tool->seriesRunning(); ++frame) step();
    EXPECT_FALSE(tool->seriesRunning());
    EXPECT_EQ(Time::timeScale(), 0.5f);
    for (const auto* name : {"2208x1242_1.png", "2688x1242_1.png", "2732x2048_1.png"}) {
        EXPECT_TRUE(fs::exists(shot(name))) << name;
    }
    EXPECT_FALSE(fs::exists(shot("2208x1242_2.png")));
    EXPECT_EQ(tool->startNumber, 1);
}

TEST_F(TakeScreenshotTest, BothShortcutsInOneFrameTakeAShotAndAPortraitSeries) {
    tool->portrait = true;
    // All three keys go down before the one step, which pressWithCtrl can't do as it steps for
    // each key.
    InputFeed::key(KeyCode::LeftControl, true);
    InputFeed::key(KeyCode::X, true);
    InputFeed::key(KeyCode::C, true);
    step();
    InputFeed::key(KeyCode::X, false);
    InputFeed::key(KeyCode::C, false);
    InputFeed::key(KeyCode::LeftControl, false);
    EXPECT_TRUE(tool->seriesRunning());
    for (int frame = 0; frame < 20 && tool->seriesRunning(); ++frame) step();
    runFrames(3);
    // The single shot took a number first, so the series shares the next one.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ + "/Screenshots")) names.insert(entry.path().filename());
    // The single shot carries the screen's size, so only its ending is matched.
    EXPECT_THAT(names, testing::UnorderedElementsAre("1242x2208_2.png", "1242x2688_2.png", "2048x2732_2.png",
                                                     testing::EndsWith("_1.png")));
}

TEST_F(TakeScreenshotTest, ASeriesStoppedHalfwayGivesTheTimeBack) {
    tool->portrait = true;
    pressWithCtrl(KeyCode::C);
    step();
    ASSERT_TRUE(tool->seriesRunning());
    // The node goes while the series still holds the time at 0, so the scale must come back
    // without the series reaching its end.
    destroy(Handle<SceneNode>(&tool->node()));
    step();
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(TakeScreenshotTest, ASeriesThatCannotWriteGivesTheTimeBackAndAllowsAnother) {
    Time::setTimeScale(0.5f);
    fs::remove_all(root_ + "/Screenshots");
    pressWithCtrl(KeyCode::C);
    ASSERT_TRUE(tool->seriesRunning());
    for (int frame = 0; frame < 20 && tool->seriesRunning(); ++frame) step();
    EXPECT_FALSE(tool->seriesRunning());
    EXPECT_EQ(Time::timeScale(), 0.5f);
    EXPECT_FALSE(takeErrors().empty()) << "the failed write is reported";
    // The shortcut works again once the folder is back.
    fs::create_directories(root_ + "/Screenshots");
    pressWithCtrl(KeyCode::C);
    EXPECT_TRUE(tool->seriesRunning());
    for (int frame = 0; frame < 20 && tool->seriesRunning(); ++frame) step();
    // The failed series had taken number 1 before its write.
    EXPECT_TRUE(fs::exists(shot("2208x1242_2.png")));
}

} // namespace
} // namespace game
