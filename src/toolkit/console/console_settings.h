#pragma once

#include "core/data/key_code_with_modifiers.h"
#include "platform/engine/content/asset.h"
#include "toolkit/base.h"
#include "toolkit/console/dconsole.h"

namespace vrk {

/// The console's access codes and the files of its panels, from data/debug_console.
class DebugConsoleSettings final : public Asset {
public:
    static constexpr std::string_view PATH = "data/debug_console";

    /// Typed into the group filter of a release build; six lower-case letters.
    std::string unlockCode = "quolta";
    /// A command-line argument that lets a release build show the console without the unlock word.
    std::string unlockSwitch = "-devconsole";
    /// A phone's taps on the 2 × 2 grid that open the console: 11 of them.
    std::vector<int> phoneTapSequence{0, 1, 0, 1, 2, 3, 2, 3, 0, 3, 0};
    /// Cells of the 2 × 2 grid, column + 2 × row from the lower left.
    std::vector<int> mouseSequence;
    std::vector<DConsole::Direction> directionSequence;
    /// Opens the console on the desktop.
    Option<KeyCodeWithModifiers> keyboardShortcut;
    /// The resource "Debug Console Template" and the error overlay "ErrorsInYourFaceCanvas".
    std::string consoleTemplate, errorsCanvas;
    QEL_FIELDS(unlockCode, unlockSwitch, phoneTapSequence, required(mouseSequence), required(directionSequence),
               keyboardShortcut, required(consoleTemplate), required(errorsCanvas))

    /// Throws when the file is missing.
    static const DebugConsoleSettings& instance();

    /// Opens the console on the gestures of this platform; a release build without the unlock switch also asks for the
    /// unlock word.
    static Observable<Unit> registerDebugSequence(IDisposableTracker& tracker);
};

} // namespace vrk
