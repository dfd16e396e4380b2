#pragma once

#include "reactive/log/log.h"
#include "toolkit/components/hud_fps.h"
#include "toolkit/console/console_settings.h"

// The console's access and its process-wide pages that need nothing of the game: the versions and the device
// preferences, logging tests, the frame rate and the screen resolution.

namespace vrk::DConsoleUtils {

/// A screen size in pixels.
struct Resolution {
    int width = 0, height = 0;
    QEL_RECORD(Resolution, width, height)
};

/// Whether the console asks for the unlock word: never in a debug build, else unless an argument equals the unlock
/// switch. A command line that cannot be read asks for it.
bool releaseMode(bool debugBuild, const std::function<std::vector<std::string>()>& commandLine,
                 std::string_view unlockSwitch);
/// Of this process.
bool releaseMode();

/// Opens the console on the settings' gestures: a phone's 11 taps, else the console's own taps, and the shortcut; with
/// the unlock word in release mode. Each opening is written to the engine's log.
Observable<Unit> registerAccess(IDisposableTracker& tracker, const DebugConsoleSettings& settings, bool mobile,
                                bool releaseMode);

/// The default logger, scoped by the product's name in brackets.
ILog& consoleLogger();

/// The engine's frame-rate overlay that "Show FPS meter" made last, if any.
Handle<HUDFPS>& rememberedFpsMeter();

/// The 13 sizes that "Change resolution" offers, after the current one.
const std::vector<Resolution>& RESOLUTIONS();
/// "{text}: {w}x{h}", which sets that full-screen resolution.
void registerResolution(DConsoleRegistrar& registrar, const std::string& text, Resolution res);

/// The page "Game" with a stored development-mode choice, whose commands read and write `devModeOverride`.
void registerGamePage(IDisposableTracker& tracker, Ref<Option<bool>> devModeOverride);
void registerLoggingPage(IDisposableTracker& tracker);
void registerFpsPage(IDisposableTracker& tracker);
/// Not in the editor, where the window is the editor's.
void registerResolutionPage(IDisposableTracker& tracker);

} // namespace vrk::DConsoleUtils
