#pragma once

#include <vector>

#include "platform/engine/scene/scene.h"
#include "toolkit/base.h"

/// Steps of the work on a built scene before it shows, a share a frame, so that the frame that first shows it makes
/// none of it (`SceneManager::Finishing`).
namespace vrk::SceneSteps {

/// The steps of `finishing`, each until it says it is done, one after the other.
SceneManager::Finishing inTurn(std::vector<SceneManager::Finishing> finishing);
/// Makes the glyphs of every text of the scene, hidden ones too, `budget` seconds a step and at least one text.
SceneManager::Finishing glyphs(double budget);
/// Makes one of the programs that pictures and text are drawn with a step.
SceneManager::Finishing drawing();

} // namespace vrk::SceneSteps
