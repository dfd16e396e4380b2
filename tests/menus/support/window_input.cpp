/*
 * Feeds the game's window pointer and key input through shell commands, most of them xdotool, and
 * plays scripted steps against it. `windowInputMissing` has to come before any input: it may start
 * Xvfb and set DISPLAY, which the commands then inherit. The pid of that server is the state
 * shared across calls, kept until `stopVirtualDisplay`. A node becomes window pixels in
 * `screenPoint`, which lays out first, and `clickAt` and `wheelAt` pass these on.
 * `WindowSteps::frame` runs at most one step per call.
 */
#include "menus/support/window_input.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/launch.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/ui/tools/shown_controls.h"
#include "platform/engine/window/screen.h"

namespace menus::testing {

namespace {

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// The virtual display of this process, while one runs.
pid_t& virtualDisplay() {
    static pid_t pid = 0;
    return pid;
}

/// Starts Xvfb on a display number of its own choosing and points DISPLAY at it; why it could not, or empty.
std::string startVirtualDisplay() {
    // Asked again in the same process, the running server is kept, so a SetUp may call this before
    // each test.
    if (virtualDisplay() != 0) return "";
    if (!installed("Xvfb")) return "needs Xvfb for STRAVELLE_WINDOW_TESTS=xvfb";
    const char* size = std::getenv("WINDOW_TEST_SIZE");
    const std::string screen = std::string(size ? size : "1280x720") + "x24";
    int ready[2];
    if (pipe(ready) != 0) return "cannot start Xvfb: no pipe";
    // All made before the fork: the child of a threaded process may not allocate.
    const std::string fd = std::to_string(ready[1]);
    // The flag closes this descriptor on exec, but the copies that `dup2` puts on stdout and
    // stderr do not carry it. The pipe is made without it, so that Xvfb inherits the end named
    // after -displayfd.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Ends with the test, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died between `fork` and `prctl`, no signal would come any more; a changed
        // parent pid shows that case.
        if (getppid() != parent) _exit(1);
        close(ready[0]);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this end still open here, an Xvfb that exits early would not give the read below an end
    // of file, and the loop would wait out its timeout.
    close(ready[1]);
    close(quiet);
    if (pid < 0) {
        close(ready[0]);
        return "cannot start Xvfb: no fork";
    }
    // Xvfb writes the display's number once it takes connections; a loaded machine may take a while.
    std::string number;
    // The 30 s apply to each character rather than to the whole number. "99" and a newline give
    // display ":99"; a timeout or end of file ends the loop too.
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 30'000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return "Xvfb did not start within 30 s";
    }
    virtualDisplay() = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return "";
}

} // namespace

bool windowInputRequired() {
    const char* setting = std::getenv("STRAVELLE_WINDOW_TESTS");
    return setting && *setting;
}

std::string windowInputMissing() {
    if (windowInputRequired()) {
        if (std::string_view(std::getenv("STRAVELLE_WINDOW_TESTS")) != "xvfb")
            return "STRAVELLE_WINDOW_TESTS is set to something other than xvfb";
        // Comes before the DISPLAY check, because a successful start is what sets DISPLAY.
        if (auto failed = startVirtualDisplay(); !failed.empty()) return failed;
    }
    if (!std::getenv("DISPLAY")) return "needs a display";
    if (!installed("xdotool")) return "needs xdotool";
    return "";
}

void stopVirtualDisplay() {
    auto& pid = virtualDisplay();
    if (pid == 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
    unsetenv("DISPLAY");
}

void xdotool(const std::string& arguments) {
    if (std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) != 0)
        ADD_FAILURE() << "xdotool " << arguments;
}

void focusGameWindow() { xdotool("search --sync --name '^Stravelle$' windowfocus"); }

std::pair<int, int> screenPoint(Handle<SceneNode> node) {
    // The frame lays out what changed before it draws; the rectangles are wanted now, from the outermost rectangle
    // (a match's HUD hangs under nodes that have none).
    Handle<SceneNode> root = node;
    for (Handle<SceneNode> up = node->parent(); up; up = up->parent())
        if (up->getComponent<RectTransform>()) root = up;
    Layout::rebuildNow(*root->getComponent<RectTransform>());
    const auto shown = windowRectOf(*node->getComponent<RectTransform>());
    return {shown.centreX(), shown.centreY()};
}

bool onScreen(Handle<SceneNode> node) {
    const auto [x, y] = screenPoint(node);
    return Screen::pictureInWindow().contains(Vector2(x, y));
}

void clickAt(Handle<SceneNode> node) {
    const auto [x, y] = screenPoint(node);
    std::printf("click %s at %d,%d\n", node->name().c_str(), x, y);
    // %1 is the first window the search found, which makes the coordinates relative to that window
    // and not to the display.
    xdotool(format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click 1", x, y));
}

void wheelAt(Handle<SceneNode> node, int notches) {
    if (notches == 0) return;
    const auto [x, y] = screenPoint(node);
    // X reports the wheel as buttons, 4 for up and 5 for down: -3 notches become three clicks of
    // button 4.
    xdotool(format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click --repeat {2} --delay 30 {3}", x, y,
                   std::abs(notches), notches > 0 ? 5 : 4));
}

void typeText(const std::string& text) {
    std::string quoted = "'";
    // Between single quotes the shell leaves all but the quote itself alone, so that one closes,
    // adds an escaped quote and reopens: it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    xdotool("type --delay 40 " + quoted + "'");
}

void pressKey(const std::string& key) { xdotool("key " + key); }

WindowSteps::WindowSteps(std::vector<WindowStep> steps, std::chrono::seconds limit, std::string shotPrefix)
    : steps(std::move(steps)), limit(limit), shotPrefix(std::move(shotPrefix)) {}

void WindowSteps::frame() {
    // Frames that still come after the end do nothing, which keeps it to one stuck picture and one
    // quit.
    if (quit) return;
    const auto end = [this] {
        if (!finished()) {
            // Kept whenever a run stops short, so that a failure under CI shows what the window showed.
            const char* shots = std::getenv("WINDOW_TEST_SHOTS");
            stuckShot = shots ? format("{0}/{1}stuck.png", shots, shotPrefix)
                              : format("{0}/{1}stuck-{2}.png", std::filesystem::temp_directory_path().string(),
                                       shotPrefix, getpid());
            Graphics::captureScreenshot(stuckShot);
        }
        quit = true;
        Application::quit();
    };
    try {
        // The count grows on each frame, ready or not, and `ready` is first asked on the 16th
        // frame after a step.
        if (++framesSinceStep > 15 && next < steps.size() && steps[next].ready()) {
            std::printf("step %zu: %s\n", next, steps[next].what.c_str());
            steps[next].act();
            if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"))
                Graphics::captureScreenshot(format("{0}/{1}step{2}.png", shots, shotPrefix, next));
            // Reached only when `act` has returned: after a throw `next` still points at the
            // failing step, which `stuckAt` then names.
            ++next;
            framesSinceStep = 0;
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "at step " << next << " (" << steps[next].what << "): " << error.what();
        return end();
    }
    // Time counts from the construction of the object, not from its first frame.
    if (finished() || std::chrono::steady_clock::now() - began > limit) end();
}

} // namespace menus::testing
