#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/support/engine_test.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/preference_store.h"
#include "platform/engine/system/random.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;
using SystemTest = EngineTest;

TEST_F(SystemTest, PreferencesSurviveExactlyAndStayPrivate) {
    const std::string file = Application::persistentDataPath() + "/store";
    PreferenceStore store(file);
    store.setString("../a b:+\n", "two\nlines");
    store.setInt("int", -7);
    store.setFloat("float", 1 / 3.f);
    ASSERT_TRUE(store.save());

    const PreferenceStore again(file);
    EXPECT_EQ(again.getString("../a b:+\n"), "two\nlines");
    EXPECT_EQ(again.getInt("int"), -7);
    EXPECT_EQ(again.getFloat("float"), 1 / 3.f);
    EXPECT_EQ(again.getInt("float", 5), 5);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::resize_file(file, fs::file_size(file) - 4);
    EXPECT_FALSE(PreferenceStore(file).hasKey("int"));
    EXPECT_TRUE(fs::exists(file + ".unreadable") && !fs::exists(file));
}

// Deleting a key that is not there changes nothing, and in particular does not forget a change still unsaved.
TEST_F(SystemTest, DeletingKeysKeepsTheChangesThatWaitForASave) {
    const std::string file = Application::persistentDataPath() + "/store";
    PreferenceStore store(file);
    store.setInt("kept", 1);
    store.setInt("gone", 2);
    ASSERT_TRUE(store.save());

    store.setInt("changed", 3);
    store.deleteKey("never set");
    EXPECT_TRUE(store.hasUnsavedChanges());
    store.deleteKey("gone");
    store.deleteKey("gone");
    EXPECT_TRUE(store.hasUnsavedChanges());
    ASSERT_TRUE(store.save());
    store.deleteKey("never set");
    EXPECT_FALSE(store.hasUnsavedChanges());

    const PreferenceStore again(file);
    EXPECT_EQ(again.getInt("kept"), 1);
    EXPECT_EQ(again.getInt("changed"), 3);
    EXPECT_FALSE(again.hasKey("gone"));
}

// A process killed between writing a temporary and putting it in place leaves the temporary: the next start removes
// its own leftovers, and nothing else, not even one that a second copy of the program is writing, nor another
// program's of a name as long.
TEST_F(SystemTest, LeftoverTemporariesOfTheStoreAreRemovedWhenItOpens) {
    const std::string folder = Application::persistentDataPath() + "/kept";
    fs::create_directories(folder);
    const std::string file = folder + "/preferences";
    PreferenceStore store(file);
    store.setInt("music", 30);
    ASSERT_TRUE(store.save());
    const auto make = [&](const std::string& name) { std::ofstream(folder + "/" + name) << "preferences 1\n"; };
    for (const char* name : {"preferences.LGnhN0", "preferences.aaaaaa", "preferences.Z9Z9Z9"}) make(name);
    const std::vector<std::string> kept = {"preferences",        "preferences.LGnhN",      "preferences.LGnhN01",
                                           "preferences.LG-hN0", "preferences_LGnhN0",     "preferences.unreadable",
                                           "other.LGnhN0",       "preferences.LGnhN0.txt", "xpreferences.LGnhN0",
                                           "preferences.Folder", "preferences.linked",     "preferences.Locked",
                                           "leaderboard.LGnhN0"};
    for (size_t index = 1; index < kept.size(); ++index) {
        if (!kept[index].ends_with("Folder") && !kept[index].ends_with("linked")) make(kept[index]);
    }
    fs::create_directory(folder + "/preferences.Folder");
    fs::create_symlink(folder + "/other.LGnhN0", folder + "/preferences.linked");
    const int writing = open((folder + "/preferences.Locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(writing, LOCK_EX), 0);

    EXPECT_EQ(PreferenceStore(file).getInt("music"), 30);
    close(writing);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    EXPECT_THAT(left, testing::UnorderedElementsAreArray(kept));
    fs::remove_all(folder);
}

TEST_F(SystemTest, PausingSavesThePreferences) {
    const std::string scratch = Application::persistentDataPath(), folder = scratch + "/data";
    Application::setDataFolder(folder);
    Application::onPause().add([](bool) { preferences().setInt("paused", 1); });
    Application::setPaused(true);
    EXPECT_EQ(PreferenceStore(folder + "/preferences").getInt("paused"), 1);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    fs::remove_all(scratch);
}

// A phone's system ends a game in the background without a word, and a desktop game may be killed: what the player
// changed is on disk about a second later, in one write for the changes of that second.
TEST_F(SystemTest, AChangeIsSavedASecondLaterWithoutAPauseOrAQuit) {
    const std::string scratch = Application::persistentDataPath(), folder = scratch + "/data";
    Application::setDataFolder(folder);
    const std::string file = folder + "/preferences";
    preferences().setFloat("music", 0.3f);
    FrameLoop::stepFrames(30);
    preferences().setInt("sound", 1);
    FrameLoop::stepFrames(20);
    EXPECT_FALSE(PreferenceStore(file).hasKey("music")) << "written before the changes settled";
    FrameLoop::stepFrames(20);
    EXPECT_EQ(PreferenceStore(file).getFloat("music"), 0.3f);
    EXPECT_EQ(PreferenceStore(file).getInt("sound"), 1);
    EXPECT_FALSE(preferences().hasUnsavedChanges());

    fs::remove_all(scratch);
}

// A file that cannot be written, here a folder in its place: the store says so once and tries again only after a
// while, rather than in every frame, and keeps the change for a write that may pass.
TEST_F(SystemTest, ASaveThatFailsIsLoggedOnceAndTriedAgainOnlyAfterAWhile) {
    const std::string scratch = Application::persistentDataPath(), folder = scratch + "/data";
    Application::setDataFolder(folder);
    const std::string file = folder + "/preferences";
    fs::create_directories(file + "/in the way");
    preferences().setFloat("music", 0.3f);
    step(5 * 60);
    EXPECT_EQ(takeErrors().size(), 1u);
    EXPECT_TRUE(preferences().hasUnsavedChanges());
    fs::remove_all(file);
    step(40 * 60);
    EXPECT_THAT(takeErrors(), testing::IsEmpty());
    EXPECT_EQ(PreferenceStore(file).getFloat("music"), 0.3f) << "tried again once it could be";

    fs::remove_all(scratch);
}

TEST_F(SystemTest, OnlyLinksAreOpened) {
    std::vector<std::string> opened;
    Application::setLinkOpener([&](const std::string& url) { opened.push_back(url); });
    for (const char* text : {"", "/etc/passwd", "FILE:///etc/passwd", "--help:x", "a b:c", "https://x.test/?a=$(b)",
                             "market://details?id=x"}) {
        Application::openURL(text);
    }
    EXPECT_THAT(opened, testing::ElementsAre("https://x.test/?a=$(b)", "market://details?id=x"));
    const auto refusals = takeErrors();
    EXPECT_EQ(refusals.size(), 5u);
    EXPECT_THAT(refusals, testing::Each(testing::HasSubstr("it is not a link.")));
}

TEST_F(SystemTest, RandomIntegersExcludeTheUpperBound) {
    std::vector<int> counts(4);
    for (int i = 0; i < 200; ++i) ++counts.at(Random::range(1, 3));
    EXPECT_TRUE(counts[0] == 0 && counts[1] > 0 && counts[2] > 0 && counts[3] == 0);
    EXPECT_EQ(Random::range(4, 4), 4);
}

} // namespace
} // namespace kestrum
