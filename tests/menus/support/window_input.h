#pragma once

// Real input for tests that run the game in a window: xdotool moves the display's pointer and types on its
// keyboard, so that what a player does passes through the window system, SDL and the engine's input as it would.
// Such tests run on the display that DISPLAY names, with xdotool; without them they skip. With
// STRAVELLE_WINDOW_TESTS=xvfb (as CI sets it) each test starts a virtual display of its own instead, so that
// they run side by side, and a missing Xvfb or xdotool fails the test rather than skipping it:
//     STRAVELLE_WINDOW_TESTS=xvfb ./test -R Window

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "menus/base.h"
#include "platform/engine/scene/scene.h"

namespace menus::testing {

/// Why real input cannot be given here (no display, or no xdotool), or empty when it can. Under
/// STRAVELLE_WINDOW_TESTS=xvfb it first starts this process's own virtual display, the window's size (WINDOW_TEST_SIZE,
/// default 1280x720), and points DISPLAY at it.
std::string windowInputMissing();

/// Whether a test that cannot have real input fails rather than skips: STRAVELLE_WINDOW_TESTS is set.
bool windowInputRequired();

/// Stops the virtual display that `windowInputMissing` started, if any.
void stopVirtualDisplay();

/// In a fixture's SetUp: skips the test where real input cannot be given, or fails it where it must be.
#define STRAVELLE_NEED_WINDOW_INPUT()                                                        \
    do {                                                                                     \
        if (const auto missing = ::menus::testing::windowInputMissing(); !missing.empty()) { \
            if (::menus::testing::windowInputRequired())                                     \
                GTEST_FAIL() << missing << " (STRAVELLE_WINDOW_TESTS is set)";               \
            GTEST_SKIP() << missing;                                                         \
        }                                                                                    \
    } while (false)

/// Runs one xdotool command against the display; a failing command fails the test.
void xdotool(const std::string& arguments);

/// Gives the game's window the keyboard; waits until the window exists.
void focusGameWindow();

/// Where the centre of a control lies in the window, in X's pixels (y down). Lays out the control's scene first.
std::pair<int, int> screenPoint(Handle<SceneNode> node);

/// Whether the control has been laid out inside the screen.
bool onScreen(Handle<SceneNode> node);

/// Moves the pointer to the centre of the control and clicks the primary button.
void clickAt(Handle<SceneNode> node);

/// Turns the mouse wheel over the centre of the control by `notches`: positive turns it down (towards the end of a
/// list; a horizontal scroll view moves to the right), negative up.
void wheelAt(Handle<SceneNode> node, int notches);

/// Types the text on the keyboard, a key every 40 ms.
void typeText(const std::string& text);

/// Presses and releases one key, named as X names it ("Return", "Escape").
void pressKey(const std::string& key);

/// One step of a scenario: `act` runs once `ready` holds.
struct WindowStep {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

/// Plays steps in order from a frame hook, each once its condition holds and a few frames after the one before, so
/// that what it clicks has been laid out and drawn. Quits the application after the last step or when time runs out.
/// A step that throws fails the test and ends the run. The screen of a run that stopped short goes to
/// `<prefix>stuck.png` in WINDOW_TEST_SHOTS, or to `<prefix>stuck-PID.png` in the temporary folder without it; with
/// WINDOW_TEST_SHOTS set to a folder, the screen after each step goes there too, as `<prefix>stepN.png`.
class WindowSteps {
public:
    explicit WindowSteps(std::vector<WindowStep> steps, std::chrono::seconds limit = std::chrono::seconds(60),
                         std::string shotPrefix = "");

    /// One frame's turn; call it from a frame hook.
    void frame();

    /// Adds a step after the ones given.
    void add(WindowStep step) { steps.push_back(std::move(step)); }

    bool finished() const { return next == steps.size(); }
    /// What the scenario waited for when it ended, and where its screen then is.
    std::string stuckAt() const {
        return finished() ? "nothing" : steps[next].what + (stuckShot.empty() ? "" : "; its screen: " + stuckShot);
    }

private:
    std::vector<WindowStep> steps;
    std::chrono::seconds limit;
    std::string shotPrefix;
    std::string stuckShot;
    std::size_t next = 0;
    int framesSinceStep = 0;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    bool quit = false;
};

} // namespace menus::testing
