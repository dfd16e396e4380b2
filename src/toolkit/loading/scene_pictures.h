#pragma once

#include "platform/engine/scene/scene.h"
#include "toolkit/base.h"

/// The pictures of a scene's images made ahead of the frames that show them, a share a frame, so that no frame
/// rasterises them all at once.
namespace vrk::ScenePictures {

/// Seconds of a frame for the pictures' steps, and for the other steps of the main scene's load: with the rest of the
/// frame and the one picture that may outlast them, under the 25 ms that a loading frame may take of the main thread.
inline constexpr double stepBudget = 0.012;

/// Queues the pictures of every image of `scene`, hidden ones too, at the size they are likely shown with, for the
/// frames to make a little at a time: those that the atlas let go since they were made, and those never made. From
/// then on the atlas keeps, however long they go undrawn, the pictures that those images are likely shown with: let go
/// after some seconds at the menu, those of a hidden screen were made again in the frame that opened it.
void prepare(const Handle<Scene>& scene);
/// For `SceneManager::loadSceneAsync`: makes, `budget` seconds a step and at least one picture, those of the images
/// that the built scene shows once it is activated, at the size they are likely shown with, so that its first frame
/// finds them made.
SceneManager::Finishing shownInSteps(double budget);

} // namespace vrk::ScenePictures
