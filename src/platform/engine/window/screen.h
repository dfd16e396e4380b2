#pragma once

#include <string>

#include "core/math/rect.h"
#include "platform/engine/base.h"

namespace kestrum {

enum class CursorLockMode { None, Locked, Confined };

/// How a screen is taken: exclusively (the display's mode changes to the game's), as a window over the whole
/// display, maximised, or as a plain window.
enum class FullScreenMode { ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed };
QEL_ENUM_NAMES(FullScreenMode, ExclusiveFullScreen, FullScreenWindow, MaximizedWindow, Windowed)

/// Wishes that the window carries out at the start of the next frame.
struct DisplaySettings {
    bool fullScreen = false;
    /// 0 turns vertical sync off.
    int vSyncCount = 1;
    bool cursorVisible = true;
    CursorLockMode cursorLock = CursorLockMode::None;
    /// Keeps the display from dimming, blanking or locking for want of input; otherwise the system's idle time-out
    /// applies.
    bool neverSleep = false;

    bool operator==(const DisplaySettings&) const = default;
    /// Every wish equal.
    bool Equals(const DisplaySettings& other) const { return *this == other; }
};

/// Kept for those who set and report them; drawing does not depend on them.
struct QualitySettings {
    int qualityLevel = 0, masterTextureLimit = 0, asyncUploadTimeSlice = 2, asyncUploadBufferSize = 4;
};

/// The picture that the game draws, in pixels from its lower left corner. It is 1280 by 720 without a window.
namespace Screen {

int width();
int height();
inline Vector2 size() { return Vector2(width(), height()); }
/// The part that no notch or rounded corner hides.
Rect safeArea();
void setSafeArea(Option<Rect> area);
float dpi();

/// Draws at that size from now on and stretches the picture over the window. The share of the window's height is
/// what is kept, so the picture follows a resize and is never distorted or larger than the window.
void setResolution(int width, int height);
/// The same, with the display mode that a phone's game asks for: how the screen is taken and the refresh rate it
/// prefers, in hertz. A desktop window is shared with the other programs, so it keeps its own mode and the display
/// its rate: that is logged, and the answer is whether the mode was taken, false here.
bool setResolution(int width, int height, FullScreenMode mode, int preferredRefreshRate);
int windowWidth();
int windowHeight();
/// Width over height of the narrowest picture, for a game laid out for landscape only; none by default.
Option<float> narrowestShape();
void setNarrowestShape(Option<float> shape);
/// Where the picture shows, in the window's pixels from its top left: the whole window, save a window narrower than
/// `narrowestShape` (a phone held upright), which shows it at its full width between black bars above and below.
Rect pictureInWindow();
/// The size of the desktop.
Vector2 displaySize();

DisplaySettings& settings();
QualitySettings& quality();

/// For the window, and for tests that stand in for it.
void setWindowSize(int width, int height);
void setDisplay(Vector2 size, float dpi);

} // namespace Screen

/// The desktop's clipboard, or one of the program's own without a window.
namespace Clipboard {

std::string text();
void setText(const std::string& text);

} // namespace Clipboard
} // namespace kestrum
