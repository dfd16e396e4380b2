/*
 * Opens an SDL window with an OpenGL ES 3.0 context and ties it to the frame loop. Construction
 * starts SDL, makes the window, the context and the device in that order, then registers a hook
 * that draws and swaps in the Present phase. `pollEvents` carries out changed `Screen` settings
 * before it passes events on. A failed start throws, and `State` then releases whatever had been
 * made.
 */
#include "platform/engine/window/window.h"

#include <SDL.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/window/desktop_events.h"
#include "platform/engine/window/screen.h"

namespace kestrum {
namespace {

constexpr int smallestWidth = 320, smallestHeight = 180;
constexpr int fallbackRefreshRate = 60;

void startVideo(bool offscreen) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Override priority makes "offscreen" win even over a driver named in the environment, while
    // the default priority yields to one. SDL tries a list from left to right, so under Wayland
    // X11 still comes first.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                            offscreen                       ? "offscreen"
                            : SDL_getenv("WAYLAND_DISPLAY") ? "x11,wayland"
                                                            : "x11",
                            offscreen ? SDL_HINT_OVERRIDE : SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        fail<WindowException>("There is no display to open a window on ({0}).", SDL_GetError());
    // Gamepads are welcome but not needed.
    if (!offscreen) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The attributes apply to windows and contexts created later, so they must be set before
    // `SDL_CreateWindow`.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    for (const auto channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(channel, 8);
}

void reportDisplay(SDL_Window* window) {
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode mode{};
    float dpi = 0;
    // Without a usable reading the density already held by `Screen` is passed back, so only the
    // size changes.
    if (SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || !(dpi > 0)) dpi = Screen::dpi();
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) Screen::setDisplay(Vector2(mode.w, mode.h), dpi);
}

void reportSize(SDL_Window* window) {
    int width = 0, height = 0;
    // Counts pixels, not window units: with high DPI at scale 2, a 1280 by 720 window reports 2560
    // by 1440.
    SDL_GL_GetDrawableSize(window, &width, &height);
    Screen::setWindowSize(width, height);
}

} // namespace

struct Window::State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GraphicsDevice> device;
    Option<DisplaySettings> applied;
    ListenerId presenter = 0;

    // The device goes first, while its context still exists. Left to the member's own destructor,
    // it would go only after `SDL_Quit`.
    ~State() {
        device.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

Window::Window(const WindowOptions& options) : state_(std::make_unique<State>()) {
    startVideo(options.offscreen);
    auto& state = *state_;
    state.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (state.window) state.context = SDL_GL_CreateContext(state.window);
    // One check covers both failures, since the context stays null without a window.
    if (!state.context) fail<WindowException>("OpenGL ES 3.0 is not available ({0}).", SDL_GetError());
    if (!options.offscreen) {
        SDL_SetWindowMinimumSize(state.window, smallestWidth, smallestHeight);
        reportDisplay(state.window);
    }
    reportSize(state.window);
    state.device = std::make_unique<GraphicsDevice>();
    state.presenter = FrameLoop::hooks(Phase::Present).add([this] { present(); });
}

// The hook holds `this`, so it must be gone before `state_` is destroyed.
Window::~Window() { FrameLoop::hooks(Phase::Present).remove(state_->presenter); }

void Window::pollEvents() {
    applySettings();
    // Reported before the events, so that handlers find the size left by `applySettings`, and
    // again afterwards, since polling can bring a resize.
    reportSize(state_->window);
    for (SDL_Event event; SDL_PollEvent(&event);) handleDesktopEvent(event, *state_->window);
    reportSize(state_->window);
}

void Window::applySettings() {
    const auto wanted = Screen::settings();
    // `applied` starts empty, so the first call sets everything, even the defaults; later calls
    // touch SDL only after a change.
    if (state_->applied == some(wanted)) return;
    state_->applied = some(wanted);
    SDL_SetWindowFullscreen(state_->window, wanted.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Any positive count gives an interval of 1.
    SDL_GL_SetSwapInterval(wanted.vSyncCount > 0);
    SDL_ShowCursor(wanted.cursorVisible);
    SDL_SetRelativeMouseMode(static_cast<SDL_bool>(wanted.cursorLock == CursorLockMode::Locked));
    SDL_SetWindowMouseGrab(state_->window, static_cast<SDL_bool>(wanted.cursorLock == CursorLockMode::Confined));
    // The video subsystem holds the screen saver off from its start; the setting decides instead.
    wanted.neverSleep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

void Window::present() {
    state_->device->present();
    SDL_GL_SwapWindow(state_->window);
    // Swapping does nothing without a display, and the frames would pile up undrawn.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen") state_->device->finishPreviousFrame();
}

int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    // On failure the zeroed mode stays as it is, and the fallback of 60 is returned.
    SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(state_->window), &mode);
    return mode.refresh_rate > 0 ? mode.refresh_rate : fallbackRefreshRate;
}

} // namespace kestrum
