#include "menus/support/window_input.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/engine/launch.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/ui/layout/layout.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "platform/engine/window/screen.h"

namespace menus::testing {

std::string windowInputMissing() {
    if (!std::getenv("DISPLAY")) return "needs a display";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) return "needs xdotool";
    return "";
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
    const auto corners = node->getComponent<RectTransform>()->worldCorners();
    const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
    // The picture may be drawn smaller than the window (a match lowers its resolution) and stretched over it.
    const float toWindowX = static_cast<float>(Screen::windowWidth()) / static_cast<float>(Screen::width());
    const float toWindowY = static_cast<float>(Screen::windowHeight()) / static_cast<float>(Screen::height());
    return {static_cast<int>(x * toWindowX), static_cast<int>((static_cast<float>(Screen::height()) - y) * toWindowY)};
}

bool onScreen(Handle<SceneNode> node) {
    const auto [x, y] = screenPoint(node);
    return x > 0 && y > 0 && x < Screen::windowWidth() && y < Screen::windowHeight();
}

void clickAt(Handle<SceneNode> node) {
    const auto [x, y] = screenPoint(node);
    std::printf("click %s at %d,%d\n", node->name().c_str(), x, y);
    xdotool(format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click 1", x, y));
}

void wheelAt(Handle<SceneNode> node, int notches) {
    if (notches == 0) return;
    const auto [x, y] = screenPoint(node);
    xdotool(format("search --name '^Stravelle$' mousemove --window %1 {0} {1} click --repeat {2} --delay 30 {3}", x, y,
                   std::abs(notches), notches > 0 ? 5 : 4));
}

void typeText(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    xdotool("type --delay 40 " + quoted + "'");
}

void pressKey(const std::string& key) { xdotool("key " + key); }

WindowSteps::WindowSteps(std::vector<WindowStep> steps, std::chrono::seconds limit, std::string shotPrefix)
    : steps(std::move(steps)), limit(limit), shotPrefix(std::move(shotPrefix)) {}

void WindowSteps::frame() {
    if (quit) return;
    const auto end = [this] {
        const char* shots = std::getenv("WINDOW_TEST_SHOTS");
        if (shots && !finished()) Graphics::captureScreenshot(format("{0}/{1}stuck.png", shots, shotPrefix));
        quit = true;
        Application::quit();
    };
    try {
        if (++framesSinceStep > 15 && next < steps.size() && steps[next].ready()) {
            std::printf("step %zu: %s\n", next, steps[next].what.c_str());
            steps[next].act();
            if (const char* shots = std::getenv("WINDOW_TEST_SHOTS"))
                Graphics::captureScreenshot(format("{0}/{1}step{2}.png", shots, shotPrefix, next));
            ++next;
            framesSinceStep = 0;
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "at step " << next << " (" << steps[next].what << "): " << error.what();
        return end();
    }
    if (finished() || std::chrono::steady_clock::now() - began > limit) end();
}

} // namespace menus::testing
