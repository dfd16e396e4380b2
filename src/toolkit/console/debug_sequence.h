#pragma once

#include "toolkit/console/dconsole.h"

/// The gestures that open the console.
namespace vrk::DebugSequences {

/// The cell of a grid over the screen, column + `gridWidth` × row from the lower left, in whole-pixel cells; none
/// when a cell would be empty.
Option<int> cellAt(Vector2 position, int screenWidth, int screenHeight, int gridWidth, int gridHeight);
/// The first finger, or else the held primary mouse button.
Option<Vector2> pressingPosition();

/// The cells pressed, each time the press enters another one; the screen's region-click stream where one is set.
Observable<int> screenCells(int gridWidth, int gridHeight);
using RegionCells = std::function<Observable<int>(int gridWidth, int gridHeight)>;
void setRegionCells(RegionCells cells);

/// Of raw axis values; none at rest or when both are equal.
Option<DConsole::Direction> directionOf(float h, float v);

/// Emit when the last cells, directions or key match, within 3 seconds for taps.
Observable<Unit> taps(const DConsole::DebugSequenceMouseData& data);
Observable<Unit> directions(const DConsole::DebugSequenceDirectionData& data);
Observable<Unit> shortcut(KeyCodeWithModifiers key);

} // namespace vrk::DebugSequences
