/*
 * Keeps the running program's settings, data folder, and pause and quit state in one `State`,
 * which the functions here read and change. The first use of it registers `resetState` with the
 * frame loop, which puts a new `State` in its place. Pausing and quitting tell the components
 * first, then the listeners, and save the preferences last, so that changes made by either are
 * written.
 */
#include "platform/engine/system/application.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/scene/lifecycle.h"
#include "platform/engine/system/preference_store.h"

namespace kestrum {
namespace {

namespace fs = std::filesystem;

struct State {
    ApplicationFlags flags;
    ProductInfo product;
    std::string dataFolder;
    // True only for a folder that `persistentDataPath` made, as a reset deletes the folder with
    // all it holds.
    bool dataFolderIsScratch = false;
    std::function<void(const std::string&)> linkOpener;
    bool quitRequested = false;
    bool paused = false;
    Signal<bool> onPause;
    Signal<> onQuit, onFirstSceneLoaded;
};

void resetState();

State& state() {
    // Never destroyed, so code that runs while the process exits can still use it.
    static auto& instance = []() -> State& {
        FrameLoop::onReset().add(resetState);
        return *new State;
    }();
    return instance;
}

void resetState() {
    std::error_code ignored;
    // Has to come before the assignment, which forgets the path.
    if (state().dataFolderIsScratch) fs::remove_all(state().dataFolder, ignored);
    state() = State();
}

std::string lowerCase(std::string text) {
    // `tolower` is undefined for negative values, which a plain `char` may hold.
    for (char& letter : text) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return text;
}

bool spawnOpener(std::string url) {
    char program[] = "xdg-open";
    char* const arguments[] = {program, url.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
        Debug::logWarning("Can't open links: xdg-open is not installed.");
        return false;
    }
    // Waits for the child so that it does not stay a zombie, without holding up the caller. The
    // result therefore only tells that the opener started.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

} // namespace

ApplicationFlags& Application::flags() { return state().flags; }
ProductInfo& Application::product() { return state().product; }

bool Application::isMobilePlatform() {
    return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::persistentDataPath() {
    if (state().dataFolder.empty()) {
        std::string pattern = fs::temp_directory_path() / "kestrum-XXXXXX";
        // `mkdtemp` writes the name it chose over the X's, so `pattern` then holds the real path.
        if (!mkdtemp(pattern.data())) fail("Can't make the folder {0}.", pattern);
        state().dataFolder = pattern;
        state().dataFolderIsScratch = true;
    }
    return state().dataFolder;
}

std::string Application::temporaryCachePath() {
    const auto folder = fs::path(persistentDataPath()) / "cache";
    fs::create_directories(folder);
    return folder;
}

void Application::setDataFolder(std::string folder) {
    // True only if the folder was new: one that already existed keeps its permissions.
    if (fs::create_directories(folder)) fs::permissions(folder, fs::perms::owner_all);
    // Made absolute so that a later change of the working directory does not move it.
    state().dataFolder = fs::absolute(folder);
    state().dataFolderIsScratch = false;
    preferences() = PreferenceStore(fs::path(state().dataFolder) / "preferences");
}

std::string Application::defaultDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored. With HOME as /home/user and the product "Untitled", the
    // result is /home/user/.local/share/untitled.
    const auto base = dataHome && *dataHome == '/' ? fs::path(dataHome) : fs::path(home ? home : ".") / ".local/share";
    return base / lowerCase(product().name);
}

bool Application::isOpenableURL(std::string_view url) {
    const size_t colon = url.find(':');
    // The missing colon is tested first, so an empty text never reaches `url[0]`. A leading letter
    // rules out "-", which would read as an option, and a NUL would cut the argument short.
    if (colon == url.npos || !std::isalpha(static_cast<unsigned char>(url[0])) || url.find('\0') != url.npos)
        return false;
    // Lowered first, so "FILE:" is refused like "file:".
    const auto scheme = lowerCase(std::string(url.substr(0, colon)));
    return scheme != "file" && scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-.") == scheme.npos;
}

bool Application::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        // A server-sent link that would open a local file or run as an option is a fault worth reporting.
        Debug::logError(format("Refused to open '{0}': it is not a link.", url));
        return false;
    }
    if (!state().linkOpener) return spawnOpener(url);
    state().linkOpener(url);
    return true;
}

void Application::setLinkOpener(std::function<void(const std::string&)> opener) {
    state().linkOpener = std::move(opener);
}

void Application::quit() { state().quitRequested = true; }
bool Application::isQuitRequested() { return state().quitRequested; }
bool Application::isPaused() { return state().paused; }

void Application::setPaused(bool paused) {
    // The new value is stored before anyone is told, so listeners already see it in `isPaused`,
    // and one that sets the same value again returns here.
    if (std::exchange(state().paused, paused) == paused) return;
    Lifecycle::applicationPause(paused);
    onPause().emit(paused);
    if (paused) preferences().save();
}

void Application::notifyQuit() {
    Lifecycle::applicationQuit();
    onQuit().emit();
    preferences().save();
}

Signal<bool>& Application::onPause() { return state().onPause; }
Signal<>& Application::onQuit() { return state().onQuit; }
Signal<>& Application::onFirstSceneLoaded() { return state().onFirstSceneLoaded; }

} // namespace kestrum
