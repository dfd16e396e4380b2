#pragma once

#include <memory>
#include <string>

#include "platform/engine/loop/signal.h"

namespace kestrum {

QEL_EXCEPTION(WindowException);

struct WindowOptions {
    std::string title;
    int width = 1280, height = 720;
    /// Draws without a display.
    bool offscreen = false;
};

/// The one resizable window, with the graphics device. While it exists, frames are drawn and shown.
class Window {
public:
    /// Throws `WindowException`, with one line for the player, when there is no display or no OpenGL ES 3.
    explicit Window(const WindowOptions& options);
    Window(const Window&) = delete;
    ~Window();

    /// Hands what the desktop reported to `InputFeed`, `Screen` and `Application`; before each frame.
    void pollEvents();
    /// Frames a second.
    int refreshRate() const;

private:
    struct State;
    void applySettings();
    void present();

    std::unique_ptr<State> state_;
};

} // namespace kestrum
