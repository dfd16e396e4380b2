#pragma once

#include <memory>

#include "flow/base.h"
#include "platform/engine/scene/scene.h"

namespace flow {

/// Starts the load of the main scene, held before its activation until the caller sets `allowSceneActivation`: what
/// its file names that is not made (yet or again) a share a frame, its build in a frame of its own, then a share a
/// frame of the pictures that it shows at once, of the glyphs of all its texts and of the programs that draw pictures
/// and text, so that the frame that shows it makes none of them. Made in that frame, the glyphs and programs took the
/// main thread for some 100 ms.
std::shared_ptr<AsyncOperation> loadMainSceneHeld();

} // namespace flow
