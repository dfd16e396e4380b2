/*
 * Checks that stored preferences outlive the process that wrote them, by running the test program
 * again as a child with a filter that selects the storing test. The data folder and the way to end
 * reach the child through two environment variables. The child sets and saves its values, writes a
 * marker file and then either returns or pauses until it is killed. The parent waits for the child
 * to be gone and then reads the same folder through a new store.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/system/application.h"
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;

constexpr const char* childFolderVariable = "STRAVELLE_PREFS_CHILD_FOLDER";
constexpr const char* childModeVariable = "STRAVELLE_PREFS_CHILD_MODE";

/// Runs this program again as a child that stores preferences in `folder`; returns its id.
pid_t startChild(const fs::path& folder, const char* mode) {
    const pid_t child = fork();
    if (child == 0) {
        // Set after the fork, so the variables exist in the child alone and the parent's own run
        // of the child test is skipped.
        setenv(childFolderVariable, folder.c_str(), 1);
        setenv(childModeVariable, mode, 1);
        execl("/proc/self/exe", "toolkit_tests", "--gtest_filter=PrefsChild.*", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
        // parent, and 127 fails the exit status check.
        _exit(127);
    }
    return child;
}

bool waitFor(const fs::path& file) {
    // 600 tries of 50 ms bound the wait to about 30 seconds. The check after the loop covers a
    // file that appears during the last sleep.
    for (int tries = 0; tries < 600 && !fs::exists(file); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(file);
}

class PrefsPersistence : public ToolkitTest {
protected:
    fs::path folder = fs::temp_directory_path() / format("stravelle-prefs-{0}", getpid());

    ~PrefsPersistence() override { fs::remove_all(folder); }

    /// The player's store as a new process would read it.
    PrefValStorage reopened() const {
        Application::setDataFolder(folder.string());
        return PrefValStorage::player();
    }
};

// The child's half: it runs only when a test below starts it.
TEST(PrefsChild, StoresAndWaits) {
    const char* folder = std::getenv(childFolderVariable);
    if (!folder) GTEST_SKIP() << "runs as a child of the persistence tests";
    Application::setDataFolder(folder);
    const auto storage = PrefValStorage::player();
    const auto volume = storage.integer("volume", 1);
    const auto name = storage.str("name", "");
    volume.setValue(7);
    name.setValue("Ada");
    volume.save();
    // Changed after the save: only an orderly end would keep it.
    volume.setValue(8);
    // The marker comes after the save and the later change to 8, so once the file exists the
    // parent knows that both have happened.
    std::ofstream(fs::path(folder) / "ready") << "saved";
    if (std::string_view(std::getenv(childModeVariable)) == "kill") pause();
}

TEST_F(PrefsPersistence, AValueIsReactiveAndSurvivesARestart) {
    const pid_t child = startChild(folder, "exit");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const auto volume = reopened().integer("volume", 1);
    EXPECT_EQ(volume.value(), 7);
    EXPECT_EQ(reopened().str("name", "").value(), "Ada");
    // Subscribing reports the current value at once, hence the 7 in front of the 3 in "7 3".
    volume.subscribe(tracker, [this](int heard) { note(toText(heard)); });
    volume.setValue(3);
    EXPECT_EQ(heard(), "7 3");
    volume.save();
    EXPECT_EQ(reopened().integer("volume", 1).value(), 3);
}

TEST_F(PrefsPersistence, ASavedValueSurvivesAKill) {
    const pid_t child = startChild(folder, "kill");
    ASSERT_TRUE(waitFor(folder / "ready"));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Reaps the child, so the process is surely gone before its folder is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(reopened().integer("volume", 1).value(), 7) << "the change after the save died with the process";
    // The child calls save() through volume alone, so that one save has to cover name as well.
    EXPECT_EQ(reopened().str("name", "").value(), "Ada");
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_THAT(entry.path().filename().string(), testing::Not(testing::HasSubstr("tmp"))) << "no half file";
    }
}

} // namespace
} // namespace vrk
