/*
 * Checks the log helpers and the file download handler by what ends up in a recording log or on
 * disk. A RecordingLog made inside a test collects the helpers' lines without being handed to
 * them, while the fixture's takeErrors and takeWarnings see what DebugUtils writes. The last test
 * changes limits of the whole process and has to put them back.
 */
#include "toolkit/log/auxiliary_logs.h"

#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/resource.h>

#include "platform/engine/system/application.h"
#include "reactive/support/recording_log.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/web/downloads.h"

namespace vrk {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

class AuxiliaryLogs : public ToolkitTest {
protected:
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder = fs::path(Application::temporaryCachePath());
};

TEST_F(AuxiliaryLogs, ADeferredLineWaitsForTheMainThreadsNextDrainEvenThere) {
    support::RecordingLog backing;
    backing.setLevel(LogLevel::VERBOSE);
    DeferToMainThreadLog deferred(backing);
    // This call is already on the main thread, yet the line must stay queued until step() drains
    // it.
    deferred.info("later");
    EXPECT_TRUE(backing.lines().empty());
    EXPECT_EQ(deferred.level(), LogLevel::VERBOSE);
    step();
    ASSERT_EQ(backing.lines().size(), 1u);
    EXPECT_THAT(backing.lines()[0], HasSubstr("later"));
}

TEST_F(AuxiliaryLogs, EditorLinesAreAppendedToAFileThatOthersCanRead) {
    EditorLog::log("first");
    EditorLog::log("second");
    EXPECT_TRUE(EditorLog::logfilePath().ends_with("/kestrum-editor-runtime.log"));
    // A substring is matched rather than the whole text, since appended lines may follow what the
    // file already held.
    EXPECT_THAT(read(EditorLog::logfilePath()), HasSubstr("first\nsecond\n"));
}

TEST_F(AuxiliaryLogs, TheDeveloperIsNeverAskedAndAssertionsWriteNothing) {
    support::RecordingLog log;
    log.setLevel(LogLevel::DEBUG);
    EXPECT_TRUE(DevelQuestion::askDeveloper("Wipe?", true));
    EXPECT_FALSE(DevelQuestion::askDeveloper("Keep?", false));
    EXPECT_THAT(log.lines()[0], HasSubstr("DevelQuestion#askDeveloper[enabled=False, title=Wipe?, defaultValue=True, "
                                          "info=, yesButtonText=Yes, noButtonText=No]"));
    const auto thrown = EditorUtils::userException("Broken", "the map");
    EXPECT_EQ(std::string(thrown.what()), "Aborting.");
    EXPECT_THAT(log.takeErrors(),
                ElementsAre(HasSubstr("########## Broken ##########\n\nthe map\n\n" + std::string(60, '#'))));
    log.setLevel(LogLevel::INFO);
    const auto written = log.lines().size();
    EditorUtils::userInfo("Quiet", "below the level", LogLevel::DEBUG);
    EXPECT_EQ(log.lines().size(), written);

    DebugUtils::log(LogType::Assert, "unseen");
    DebugUtils::log(LogType::Exception, "seen");
    DebugUtils::log(LogType::Warning, "warned");
    DebugUtils::log(LogType::Log, "said");
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("seen")));
    EXPECT_THAT(takeWarnings(), ElementsAre("warned"));
}

TEST_F(AuxiliaryLogs, ADownloadToAFileWritesItsChunks) {
    const auto path = folder / "download.bin";
    DownloadHandlerFile file(path.string(), 4);
    EXPECT_TRUE(file.receiveData("abc"));
    // Three bytes and then five exceed the handler's 4, so reading back shows that order and
    // content survive across chunks.
    EXPECT_TRUE(file.receiveData("defgh"));
    EXPECT_TRUE(file.completeContent());
    EXPECT_EQ(read(path), "abcdefgh");
}

TEST_F(AuxiliaryLogs, AFullDiskLeavesNoFileBehind) {
    // A file size limit stands in for a full disk: writes past it fail.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that a
    // write past it fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Lowering just the soft limit lets the process raise it again without privileges.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);

    support::RecordingLog log;
    const auto path = folder / "too_big.bin";
    DownloadHandlerFile file(path.string(), 256);
    bool accepted = true;
    // Three chunks make 900 bytes and a fourth 1200, past the 1024 allowed. The loop ends at the
    // first refusal.
    for (int chunk = 0; chunk < 10 && accepted; ++chunk) accepted = file.receiveData(std::string(300, 'x'));
    // The limit goes back while the signal is still ignored, and ahead of the expectations, whose
    // own output it could cut off.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(accepted);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(file.receiveData("more")) << "it stays aborted";
    EXPECT_FALSE(file.completeContent());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("WARN"));
    EXPECT_THAT(lines[0], HasSubstr("Error while writing to file " + path.string()));
}

} // namespace
} // namespace vrk
