#pragma once

#include "toolkit/console/dconsole.h"

/// The gestures that open the console.
namespace vrk::DebugSequences {

/// Of raw axis values; none at rest or when both are equal.
Option<DConsole::Direction> directionOf(float h, float v);

/// Emit when the last cells, directions or key match, within 3 seconds for taps. The taps' subscription is the
/// tracker's.
Observable<Unit> taps(IDisposableTracker& tracker, const DConsole::DebugSequenceMouseData& data, CallerData caller);
Observable<Unit> directions(const DConsole::DebugSequenceDirectionData& data);
Observable<Unit> shortcut(KeyCodeWithModifiers key);

} // namespace vrk::DebugSequences
