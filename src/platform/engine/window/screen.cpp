/*
 * Keeps the window's size and derives from it the picture's size and place, next to display facts,
 * settings and the clipboard. All of it sits in one `State` that the functions read afresh, so a
 * resize through `setWindowSize` shows in the next call. The picture is the window, cut in height
 * by the narrowest shape, then scaled down by the resolution.
 */
#include "platform/engine/window/screen.h"

#include <algorithm>

#include <SDL.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/assets/bitmap.h"
#include "platform/engine/system/debug.h"

namespace kestrum {
namespace {

struct State {
    int windowWidth = 1280, windowHeight = 720;
    float resolutionScale = 1;
    Vector2 displaySize{1280, 720};
    float dpi = 96;
    Option<Rect> safeArea;
    Option<float> narrowestShape;
    DisplaySettings settings;
    QualitySettings quality;
    std::string clipboard;
};

State& state() {
    // The first call creates the state and registers its reset. The object is never deleted, so it
    // stays usable during program exit; a reset assigns over it, which keeps references to it
    // valid.
    static auto& instance = []() -> State& {
        FrameLoop::onReset().add([] { state() = State(); });
        return *new State;
    }();
    return instance;
}

int shownHeight() {
    const auto shape = state().narrowestShape;
    if (!shape) return state().windowHeight;
    // The shape is width over height: a window of 900 by 2000 with a shape of 0.5 shows 900 / 0.5
    // = 1800 rows, and `pictureInWindow` leaves 100 above them.
    const int tallest = math::roundToInt(static_cast<float>(state().windowWidth) / shape.get());
    return std::clamp(tallest, 1, state().windowHeight);
}

int scaled(int side) {
    // One limit from the longer side serves both sides, so a cut to `Bitmap::maxSide` keeps the
    // proportions.
    const float limit = static_cast<float>(Bitmap::maxSide) / std::max(state().windowWidth, state().windowHeight);
    return std::max(1, math::roundToInt(side * std::min(state().resolutionScale, limit)));
}

} // namespace

int Screen::width() { return scaled(state().windowWidth); }
int Screen::height() { return scaled(shownHeight()); }
Rect Screen::safeArea() { return state().safeArea.getOrElse(Rect({}, size())); }
void Screen::setSafeArea(Option<Rect> area) { state().safeArea = area; }
float Screen::dpi() { return state().dpi; }

void Screen::setResolution(int width, int height) {
    if (width < 1 || height < 1) fail<ArgumentException>("The screen can't be {0} by {1} pixels.", width, height);
    // Only the height sets the scale; the width follows the window. Asking for 720 of 1080 rows
    // gives 2/3, and a larger request stays at 1.
    state().resolutionScale = std::min(1.f, static_cast<float>(height) / shownHeight());
}

bool Screen::setResolution(int width, int height, FullScreenMode mode, int preferredRefreshRate) {
    setResolution(width, height);
    Debug::log(format("The window keeps its own mode: {0} at {1} Hz is left to a phone's screen.", mode,
                      preferredRefreshRate));
    return false;
}

int Screen::windowWidth() { return state().windowWidth; }
int Screen::windowHeight() { return state().windowHeight; }

Option<float> Screen::narrowestShape() { return state().narrowestShape; }

void Screen::setNarrowestShape(Option<float> shape) {
    // Written as a negation so that NaN is refused too.
    if (shape && !(shape.get() > 0))
        fail<ArgumentException>("A picture can't be {0} times as wide as high.", shape.get());
    state().narrowestShape = shape;
}

Rect Screen::pictureInWindow() {
    const int shown = shownHeight();
    return Rect(0, static_cast<float>((state().windowHeight - shown) / 2), static_cast<float>(state().windowWidth),
                static_cast<float>(shown));
}
Vector2 Screen::displaySize() { return state().displaySize; }
DisplaySettings& Screen::settings() { return state().settings; }
QualitySettings& Screen::quality() { return state().quality; }

void Screen::setWindowSize(int width, int height) {
    // At least 1, since other code divides by these sizes.
    state().windowWidth = std::max(width, 1);
    state().windowHeight = std::max(height, 1);
}

void Screen::setDisplay(Vector2 size, float dpi) {
    state().displaySize = size;
    state().dpi = dpi;
}

std::string Clipboard::text() {
    // Without SDL's video system the clipboard is just the string kept in the state.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return state().clipboard;
    const std::unique_ptr<char, decltype(&SDL_free)> text(SDL_GetClipboardText(), SDL_free);
    return text.get();
}

void Clipboard::setText(const std::string& text) {
    state().clipboard = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

} // namespace kestrum
